#include "toolbox/RotateMatrix.h"

#include "toolbox/CMatrix4x4.h"

#include <cmath>

namespace
{

// matrix := matrix * R, R the identity but for the plane of axes a and b: cos at (a,a) and (b,b), sin at
// (a,b) and -sin at (b,a).
void RotateInPlane(int a, int b, double angle, CMatrix4x4& matrix)
{
    CMatrix4x4 rotation;
    rotation.At(a, a) = std::cos(angle);
    rotation.At(b, b) = std::cos(angle);
    rotation.At(a, b) = std::sin(angle);
    rotation.At(b, a) = -std::sin(angle);
    CMatrix4x4::Multiply(matrix, rotation, matrix);
}

} // namespace

void RotateMatrixX(double angle, CMatrix4x4& matrix)
{
    RotateInPlane(1, 2, angle, matrix);
}

void RotateMatrixY(double angle, CMatrix4x4& matrix)
{
    RotateInPlane(2, 0, angle, matrix);
}

void RotateMatrixZ(double angle, CMatrix4x4& matrix)
{
    RotateInPlane(0, 1, angle, matrix);
}
