#include "toolbox/gl/RotateGLToVector.h"

#include <GL/gl.h>

#include <cmath>

namespace Toolbox
{

namespace
{

// The pi that converts radians to degrees here: 3.141592 rounded to single precision, not the exact value.
constexpr double kPi = static_cast<double>(3.141592f);

double ToDegrees(double radians)
{
    return radians * 180.0 / kPi;
}

} // namespace

void RotateGLToVector(const CVector<float>& direction)
{
    const double x = direction.x;
    const double y = direction.y;
    const double z = direction.z;
    glRotated(-ToDegrees(std::atan2(z, x)), 0.0, 1.0, 0.0);
    glRotated(ToDegrees(std::atan2(y, std::sqrt(x * x + z * z))), 0.0, 0.0, 1.0);
}

} // namespace Toolbox
