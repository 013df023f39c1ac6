/*
 * Turns a point about any axis by swinging that axis onto z, turning about z and swinging back.
 */
#include "toolbox/RotatePointAboutAxis.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/RotateMatrix.h"

#include <cmath>

void RotatePointAboutAxis(const Toolbox::CVector<float>& axis, float angle, Toolbox::CVector<float>& point)
{
    // The axis (0, 1, 0) gives a1 = 0 and a2 = pi/2; (0, 0, 0) gives 0 for both, so the turn is
    // about z.
    const float a1 = std::atan2(axis.x, axis.z);
    const float a2 = std::atan2(axis.y, std::sqrt(axis.z * axis.z + axis.x * axis.x));
    CMatrix4x4 matrix;
    RotateMatrixY(-a1, matrix);
    RotateMatrixX(a2, matrix);
    RotateMatrixZ(angle, matrix);
    RotateMatrixX(-a2, matrix);
    RotateMatrixY(a1, matrix);
    CMatrix4x4::Vector4 v{point.x, point.y, point.z, 1.0};
    matrix.Transform(v);
    point = Toolbox::CVector<float>(static_cast<float>(v[0] / v[3]), static_cast<float>(v[1] / v[3]),
                                    static_cast<float>(v[2] / v[3]));
}
