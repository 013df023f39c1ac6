#include "morphometrics/CStretchPlane.h"

#include "morphometrics/CMatrix3x3.h"
#include "morphometrics/ComputeSymmetricEigen.h"
#include "morphometrics/SVD3x3.h"
#include "toolbox/MathMatrixBase.h"

#include <cmath>

namespace
{

constexpr double kQuarterPi = 0.7853981633974483;
// Below this length (of a unit vector's remainder) the third axis counts as lying along a.
constexpr double kNoShearLength = 1e-12;
// Singular values of the self sum closer than this fraction of the largest count as equal.
constexpr double kIsotropicSpread = 1e-12;

// Normalises v; false when its length is zero or not finite.
bool Normalise(CVector3d& v)
{
    const double length = std::sqrt(CVector3d::Dot(v, v));
    if (!(length > 0) || !std::isfinite(length))
        return false;
    v.DivideInPlace(length);
    return true;
}

// A unit vector perpendicular to the unit vector a.
CVector3d AnyPerpendicular(const CVector3d& a)
{
    const CVector3d axis = std::abs(a.x) < 0.5 ? CVector3d(1, 0, 0) : CVector3d(0, 1, 0);
    CVector3d p;
    CVector3d::Cross(p, a, axis);
    Normalise(p);
    return p;
}

// m = U diag(values) V.
CMatrix3x3 Compose(const CMatrix3x3& u, const CVector3d& values, const CMatrix3x3& v)
{
    CMatrix3x3 diagonal;
    diagonal.SetDiagonal(values);
    CMatrix3x3 left;
    CMatrix3x3 result;
    u.Multiply(left, diagonal);
    return left.Multiply(result, v);
}

} // namespace

bool CStretchPlane::Compute(const CMatrix3x3& selfSum, const CMatrix3x3& crossSum)
{
    CMatrix3x3 u;
    CMatrix3x3 v;
    CVector3d s;
    if (!SVD3x3(selfSum, u, s, v))
        return false;
    // A multiple of the identity makes the axes below orthogonal whatever the pairs: no information.
    if (!(s[2] > 0) || s[0] - s[2] <= kIsotropicSpread * s[0])
        return false;
    CVector3d root;
    CVector3d inverseRoot;
    for (int k = 0; k < 3; ++k)
    {
        root[k] = std::sqrt(s[k]);
        inverseRoot[k] = 1 / root[k];
    }
    const CMatrix3x3 x = Compose(u, root, v);
    const CMatrix3x3 y = Compose(u, inverseRoot, v);

    CMatrix3x3 yt;
    CMatrix3x3 yb;
    CMatrix3x3 z;
    y.Transpose(yt);
    y.Multiply(yb, crossSum).Multiply(z, yt);
    // Z is symmetric and, for pairs that a linear map made asymmetric, a reflection: its eigenvalues are
    // 1, 1 and -1. Its singular values are then all equal and do not tell the eigenvectors apart, so the
    // axes come from its eigen-decomposition, largest eigenvalue first.
    MathMatrixBase<double> zMatrix(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            zMatrix.SetValue(r, c, (z.At(r, c) + z.At(c, r)) / 2);
    MathMatrixBase<double> values;
    MathMatrixBase<double> vectors;
    if (!ComputeSymmetricEigen(zMatrix, values, vectors))
        return false;

    CVector3d e[3];
    for (int c = 0; c < 3; ++c)
    {
        x.Apply(e[c], CVector3d(vectors.GetValue(0, c), vectors.GetValue(1, c), vectors.GetValue(2, c)));
        if (!Normalise(e[c]))
            return false;
    }
    CVector3d a;
    CVector3d::Cross(a, e[0], e[1]);
    if (!Normalise(a))
        return false;
    if (CVector3d::Dot(e[2], a) < 0)
        a.ScaleInPlace(-1);
    CVector3d along;
    CVector3d b;
    e[2].Subtract(b, a.Scale(along, CVector3d::Dot(a, e[2])));
    // The third axis along a means no shear (pairs already mirror images): theta 0, and any b in the plane
    // perpendicular to a gives the same answer.
    if (std::sqrt(CVector3d::Dot(b, b)) <= kNoShearLength)
        b = AnyPerpendicular(a);
    else if (!Normalise(b))
        return false;
    double c2 = CVector3d::Dot(e[2], b);
    if (c2 < 0)
    {
        b.ScaleInPlace(-1);
        c2 = -c2;
    }
    m_a = a;
    m_b = b;
    m_theta = std::atan2(c2, CVector3d::Dot(e[2], a));
    return true;
}

double CStretchPlane::Ratio(double x) const
{
    const double sinTheta = std::sin(m_theta);
    return 1 - 2 * sinTheta / (sinTheta + std::cos(m_theta) * std::sin(2 * x) - std::cos(2 * x) * sinTheta);
}

double CStretchPlane::BestAngle() const
{
    const double x1 = m_theta / 2 - kQuarterPi;
    const double x2 = m_theta / 2 + kQuarterPi;
    return Ratio(x2) < Ratio(x1) ? x1 : x2;
}

double CStretchPlane::OtherAngle() const
{
    const double x1 = m_theta / 2 - kQuarterPi;
    return BestAngle() == x1 ? m_theta / 2 + kQuarterPi : x1;
}

double CStretchPlane::StretchFactor(double x) const
{
    return std::sqrt(Ratio(x));
}

CVector3d& CStretchPlane::Direction(CVector3d& out, double x) const
{
    CVector3d alongA;
    CVector3d alongB;
    return m_a.Scale(alongA, std::cos(x)).Add(out, m_b.Scale(alongB, std::sin(x)));
}
