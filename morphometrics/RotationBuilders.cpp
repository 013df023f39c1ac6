/*
 * Fills small matrices by formula; the functions stand alone except that
 * BasisFromDirectionTransposed builds on BasisFromDirection. Input that fixes no rotation or basis
 * is refused by returning false, so that result has to be checked before out is used.
 */
#include "morphometrics/RotationBuilders.h"

#include "toolbox/CRigidTransform.h"
#include "toolbox/MathMatrixBase.h"

#include <cmath>

void RotationAboutX(float angle, MathMatrixBase<float>& out)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float values[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    for (int i = 0; i < 9; ++i)
        out.SetValue(i / 3, i % 3, values[i]);
}

bool RotationFromDirection(const float v[3], MathMatrixBase<float>& out)
{
    const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The negated test also catches a NaN length. The squares are taken in float, so finite
    // components near 1e20 overflow to an infinite length and are refused too.
    if (!(r > 0) || !std::isfinite(r))
        return false;
    const float theta = std::acos(v[2] / r);
    // For v = (0, 0, 1), theta is 0 and f about pi/2, so the first row becomes about (0, 0, 1) and
    // v lands on +x.
    const float f = 1.570796f - theta;
    const float phi = std::atan2(v[1], v[0]);
    const double cf = std::cos(double(f));
    const double sf = std::sin(double(f));
    const double cp = std::cos(double(phi));
    const double sp = std::sin(double(phi));
    // Ry(f) = [[cf, 0, sf], [0, 1, 0], [-sf, 0, cf]] times Rz(-phi) = [[cp, sp, 0], [-sp, cp, 0], [0, 0, 1]].
    const double m[3][3] = {{cf * cp, cf * sp, sf}, {-sp, cp, 0}, {-sf * cp, -sf * sp, cf}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.SetValue(i, j, i < 3 && j < 3 ? static_cast<float>(m[i][j]) : (i == j ? 1.0f : 0.0f));
    return true;
}

void RotationOfRigidTransform(const CRigidTransform& t, MathMatrixBase<float>& out)
{
    MathMatrixBase<float> rotation(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation.SetValue(r, c, t.GetRotation()[r][c]);
    out = rotation;
}

bool BasisFromDirection(float x, float y, float z, MathMatrixBase<float>& out)
{
    out.SetValue(0, 0, x);
    out.SetValue(1, 0, y);
    out.SetValue(2, 0, z);
    const float w[3] = {0, -z, y};
    // This is w cross d written out: d = (0, 1, 0) gives w = (0, 0, 1) and u = (-1, 0, 0).
    const float u[3] = {-(y * y + z * z), x * y, x * z};
    const float wLength = std::sqrt(w[1] * w[1] + w[2] * w[2]);
    const float uLength = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (wLength == 0 || uLength == 0)
        return false;
    for (int r = 0; r < 3; ++r)
    {
        out.SetValue(r, 1, u[r] / uLength);
        out.SetValue(r, 2, w[r] / wLength);
    }
    return true;
}

bool BasisFromDirectionTransposed(float x, float y, float z, MathMatrixBase<float>& out)
{
    // On failure out stays untransposed, with d in column 0.
    if (!BasisFromDirection(x, y, z, out))
        return false;
    out.Transpose();
    return true;
}
