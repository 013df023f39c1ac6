/*
 * Fits a rigid motion in closed form. The centroids of the present pairs are taken first, then the
 * centred pairs are summed into a 4 x 4 matrix whose dominant eigenvector is the rotation
 * quaternion, and the translation follows from the rotation and both centroids. Compute works in
 * locals and writes the members only once the eigen-solver has succeeded; the transforming methods
 * just forward to the kept CRigidTransform.
 */
#include "toolbox/CHornAlignment.h"

#include "toolbox/CSimplePointSet.h"
#include "toolbox/MathMatrixBase.h"
#include "toolbox/SymmetricEigen.h"

namespace
{

using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

// Centroids of the points of a and b at the indices where both are present; the origin when there is no
// such pair.
void PairCentroids(const CSimplePointSet& a, const CSimplePointSet& b, Point& centroidA, Point& centroidB)
{
    Vector sumA;
    Vector sumB;
    int pairs = 0;
    const int count = a.GetCount();
    for (int i = 0; i < count; ++i)
    {
        // HornMatrix must skip by this same test, or its differences would be taken from centroids
        // of other pairs.
        if (a.IsMissing(i) || b.IsMissing(i))
            continue;
        sumA += Vector(*a.GetPoint(i));
        sumB += Vector(*b.GetPoint(i));
        ++pairs;
    }
    centroidA = pairs > 0 ? Point(sumA / float(pairs)) : Point();
    centroidB = pairs > 0 ? Point(sumB / float(pairs)) : Point();
}

// Horn's symmetric 4 x 4 matrix of the cross-covariance sums S[u][v] = sum a[u] b[v] of the centred pairs.
MathMatrixBase<float> HornMatrix(const CSimplePointSet& a, const CSimplePointSet& b, const Point& centroidA,
                                 const Point& centroidB)
{
    float s[3][3] = {};
    const int count = a.GetCount();
    for (int i = 0; i < count; ++i)
    {
        if (a.IsMissing(i) || b.IsMissing(i))
            continue;
        // Centring both sides takes the translation out of the problem, so the sums depend on the
        // rotation alone.
        const Vector da = *a.GetPoint(i) - centroidA;
        const Vector db = *b.GetPoint(i) - centroidB;
        for (int u = 0; u < 3; ++u)
            for (int v = 0; v < 3; ++v)
                s[u][v] += da[u] * db[v];
    }
    // For points at +1 and -1 on each axis matched with themselves, xx = yy = zz = 2 and the rest
    // are 0: the diagonal becomes 6, -2, -2, -2, and the largest eigenvalue, 6, belongs to (1, 0,
    // 0, 0), the identity.
    const float xx = s[0][0], xy = s[0][1], xz = s[0][2];
    const float yx = s[1][0], yy = s[1][1], yz = s[1][2];
    const float zx = s[2][0], zy = s[2][1], zz = s[2][2];
    // clang-format off
    const float values[16] = {
        xx + yy + zz, yz - zy,      zx - xz,       xy - yx,
        yz - zy,      xx - yy - zz, xy + yx,       zx + xz,
        zx - xz,      xy + yx,      -xx + yy - zz, yz + zy,
        xy - yx,      zx + xz,      yz + zy,       -xx - yy + zz};
    // clang-format on
    return MathMatrixBase<float>(4, 4, values);
}

} // namespace

bool CHornAlignment::Compute(const CSimplePointSet& source, const CSimplePointSet& target)
{
    if (source.GetCount() != target.GetCount() || source.GetCount() == 0)
        return false;

    Point centroidA;
    Point centroidB;
    PairCentroids(source, target, centroidA, centroidB);
    MathMatrixBase<float> eigenvectors;
    MathMatrixBase<float> eigenvalues;
    if (!SymmetricEigen(HornMatrix(source, target, centroidA, centroidB), eigenvectors, eigenvalues))
        return false;

    // The first of equal largest eigenvalues wins.
    int best = 0;
    for (int k = 1; k < 4; ++k)
    {
        if (eigenvalues.GetValue(k, 0) > eigenvalues.GetValue(best, 0))
            best = k;
    }
    // Eigenvectors are columns, their rows in the order w, x, y, z. Either sign of the vector
    // gives the same rotation.
    const std::array<float, 4> quaternion = {eigenvectors.GetValue(0, best), eigenvectors.GetValue(1, best),
                                             eigenvectors.GetValue(2, best), eigenvectors.GetValue(3, best)};

    // The rotation is applied alone first, because t = centroidB - R centroidA needs the turned
    // source centroid. With no turn, centroids (1, 0, 0) and (4, 0, 0) give t = (3, 0, 0).
    CRigidTransform rotation;
    rotation.SetFromQuaternion({0, 0, 0}, quaternion);
    const Point rotated = rotation.Apply(centroidA);
    m_translation = {centroidB.x - rotated.x, centroidB.y - rotated.y, centroidB.z - rotated.z};
    m_quaternion = quaternion;
    // Rebuilt from the two members just stored, so that the getters and the applied transform
    // describe the same fit.
    m_transform.SetFromQuaternion(m_translation, m_quaternion);
    return true;
}

void CHornAlignment::Transform(const CSimplePointSet& source, CSimplePointSet& target) const
{
    m_transform.Transform(source, target);
}

void CHornAlignment::InverseTransform(const CSimplePointSet& source, CSimplePointSet& target) const
{
    m_transform.InverseTransform(source, target);
}

void CHornAlignment::TransformPoints(const std::vector<Point>& source, std::vector<Point>& target) const
{
    m_transform.TransformPoints(source, target);
}
