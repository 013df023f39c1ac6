#pragma once

#include "toolbox/CVector.h"

// Turns a point about an axis through the origin by minus the angle (right-hand rule about the axis).
// The matrix is built as the identity times RotateMatrixY(-a1), RotateMatrixX(a2), RotateMatrixZ(angle),
// RotateMatrixX(-a2), RotateMatrixY(a1), with a1 = atan2(axis.x, axis.z) and
// a2 = atan2(axis.y, sqrt(axis.z^2 + axis.x^2)) in single precision; the point (x, y, z, 1) is
// transformed by it and divided by w.
// In:  axis - the axis direction, any length; angle - radians.
// In/Out: point - the point, as a vector from the origin.
void RotatePointAboutAxis(const Toolbox::CVector<float>& axis, float angle, Toolbox::CVector<float>& point);
