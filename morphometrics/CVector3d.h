#pragma once

class CMatrix3x3;

// A double-precision 3-vector of the single-axis retrodeformation. Operations that produce a vector or a
// matrix write it into their first argument and return that argument; out may be this.
class CVector3d
{
public:
    double x = 0;
    double y = 0;
    double z = 0;

    CVector3d() = default;
    CVector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    void SetZero() { x = y = z = 0; }
    void Set(double x_, double y_, double z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }

    // Component k (0 x, 1 y, 2 z). In: k in 0..2.
    double& operator[](int k) { return k == 0 ? x : (k == 1 ? y : z); }
    double operator[](int k) const { return k == 0 ? x : (k == 1 ? y : z); }

    CVector3d& Add(CVector3d& out, const CVector3d& v) const { return out = {x + v.x, y + v.y, z + v.z}; }
    CVector3d& Subtract(CVector3d& out, const CVector3d& v) const
    {
        return out = {x - v.x, y - v.y, z - v.z};
    }
    CVector3d& Scale(CVector3d& out, double s) const { return out = {x * s, y * s, z * s}; }
    CVector3d& Divide(CVector3d& out, double s) const { return out = {x / s, y / s, z / s}; }
    CVector3d& SubtractInPlace(const CVector3d& v) { return Subtract(*this, v); }
    CVector3d& ScaleInPlace(double s) { return Scale(*this, s); }
    CVector3d& DivideInPlace(double s) { return Divide(*this, s); }

    // out = this * v^T: element (r, c) = this[r] * v[c].
    CMatrix3x3& Outer(CMatrix3x3& out, const CVector3d& v) const;

    // u . v, summed as u.y v.y + u.x v.x + u.z v.z.
    static double Dot(const CVector3d& u, const CVector3d& v) { return u.y * v.y + u.x * v.x + u.z * v.z; }

    // out = u x v.
    static CVector3d& Cross(CVector3d& out, const CVector3d& u, const CVector3d& v)
    {
        return out = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    }
};
