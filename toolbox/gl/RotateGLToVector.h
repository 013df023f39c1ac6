#pragma once

#include "toolbox/CVector.h"

namespace Toolbox
{

// Rotates the current OpenGL matrix so that its x axis points along direction: glRotated by
// -atan2(z, x) degrees about y, then by atan2(y, sqrt(x^2 + z^2)) degrees about z. A zero direction
// rotates by nothing. Needs a current GL context; acts on the current matrix mode.
void RotateGLToVector(const CVector<float>& direction);

} // namespace Toolbox
