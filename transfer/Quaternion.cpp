/*
 * Builds, normalises and applies rotation quaternions. Results made through Set or the four-value
 * constructor come out at unit length, whereas Rotate uses the components as they are stored, so a
 * sum formed with Add has to be normalised before it rotates anything.
 */
#include "transfer/Quaternion.h"

#include <cmath>

void Quaternion::Set(float w_, float x_, float y_, float z_)
{
    if (w_ == 0 && x_ == 0 && y_ == 0 && z_ == 0)
        w_ = 1;
    const float length = std::sqrt(w_ * w_ + x_ * x_ + y_ * y_ + z_ * z_);
    w = w_ / length;
    x = x_ / length;
    y = y_ / length;
    z = z_ / length;
}

// Since the constructor normalises, a positive s does not change the length of the result, a
// negative s flips all four signs, and s = 0 gives the identity.
Quaternion Quaternion::Scale(float s) const
{
    return Quaternion(s * w, s * x, s * y, s * z);
}

Quaternion Quaternion::Divide(float s) const
{
    return Quaternion(w / s, x / s, y / s, z / s);
}

Quaternion Quaternion::Normalised() const
{
    const float length = std::sqrt(w * w + x * x + y * y + z * z);
    // Written as a negated test so that a NaN length also ends in the identity.
    if (!(length > 0))
        return Quaternion();
    return Quaternion(w / length, x / length, y / length, z / length);
}

void Quaternion::FromAxisAngle(const Toolbox::CVector<float>& axis, float angle)
{
    if (axis.x == 0 && axis.y == 0 && axis.z == 0)
    {
        Set(1, 0, 0, 0);
        return;
    }
    Toolbox::CVector<float> unit = axis;
    unit.Normalize();
    // A quaternion stores the half angle: a turn of pi about z gives h = pi/2 and, up to rounding,
    // (0, 0, 0, 1).
    const float h = angle * 0.5f;
    const float s = std::sin(h);
    Set(std::cos(h), s * unit.x, s * unit.y, s * unit.z);
}

void Quaternion::ToAxisAngle(Toolbox::CVector<float>& axis, float& angle) const
{
    const Quaternion n = Normalised();
    // Rounding can push w slightly past 1, where acos would return NaN.
    const float cw = std::fmax(-1.0f, std::fmin(1.0f, n.w));
    angle = 2 * std::acos(cw);
    float s = std::sqrt(std::fmax(0.0f, 1 - cw * cw));
    // Near angle 0 or 2 pi the sine is too small to divide by; the tiny vector part is then
    // returned undivided, so the axis is not of unit length.
    if (std::fabs(s) < 0.0005f)
        s = 1;
    axis = Toolbox::CVector<float>(n.x / s, n.y / s, n.z / s);
}

Toolbox::CVector<float> Quaternion::Rotate(const Toolbox::CVector<float>& v) const
{
    // v' = v + 2 w (q x v) + 2 q x (q x v), with q the vector part.
    const Toolbox::CVector<float> q(x, y, z);
    Toolbox::CVector<float> t;
    t.Cross(q, v);
    t *= 2.0f;
    Toolbox::CVector<float> u;
    u.Cross(q, t);
    return v + t * w + u;
}
