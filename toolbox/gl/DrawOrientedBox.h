#pragma once

#include "toolbox/CRay.h"

// Draws a lit, filled box centred on a position and turned so that its first side runs along a direction:
// the state of DrawBox; a translation to the position; the x axis turned onto the direction
// (Toolbox::RotateGLToVector); the unit cube (DrawUnitCube with sign) moved by (-a/2, -b/2, -c/2) and scaled
// by (a, b, c). The caller sets the material. Attributes and the model-view matrix are pushed and restored.
// Needs a current GL context in model-view matrix mode.
// In:  at - origin: the box's centre; direction: where its first side points (any length).
//      a, b, c - edge lengths along the turned x, y and z axes; sign - 1 outward normals, -1 inward.
void DrawOrientedBox(const Toolbox::CRay<float>& at, float a, float b, float c, float sign);
