#include "landmarks/ComputeTripleForces.h"

#include "landmarks/ProjectOntoPlane.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
using Vec = Toolbox::CVector<float>;

// True when a squared length is too small to divide by (zero or subnormal).
bool IsDegenerate(float squaredLength)
{
    return !(squaredLength >= std::numeric_limits<float>::min());
}

// v normalised (unless zero) and scaled to length.
Vec ScaledTo(Vec v, float length)
{
    v.Normalize();
    return v * length;
}
} // namespace

void ComputeTripleForces(const Toolbox::CRay<float>& previous, const Toolbox::CRay<float>& middle,
                         const Toolbox::CRay<float>& next, bool previousPlaced, bool middlePlaced,
                         bool nextPlaced, Toolbox::CVector<float>& forcePrevious,
                         Toolbox::CVector<float>& forceMiddle, Toolbox::CVector<float>& forceNext)
{
    forcePrevious = Vec();
    forceMiddle = Vec();
    forceNext = Vec();
    const Toolbox::CPoint<float>& p = previous.origin;
    const Toolbox::CPoint<float>& m = middle.origin;
    const Toolbox::CPoint<float>& q = next.origin;
    const Vec& n = middle.direction;

    const Vec c = q - p;
    const float chord = c.Length();
    const Vec s = Toolbox::CrossProduct(c, n);
    const Vec t = ScaledTo(Toolbox::CrossProduct(n, s), chord);
    if (IsDegenerate(s.SquaredLength()) || IsDegenerate(t.SquaredLength()))
        return;
    const Vec g = ProjectOntoPlane(p - m, t, s);
    const Vec l = ProjectOntoPlane(q - m, t, s);
    if (IsDegenerate(g.SquaredLength()) || IsDegenerate(l.SquaredLength()))
        return;
    const Vec d = ScaledTo((g + l) * 0.5f, chord);
    // The angle between G and L, from its sine and cosine: arccos of the cosine loses all precision near a
    // straight triple (G and L opposite), where float rounding alone would give a spurious bend.
    const float angle = std::atan2(Toolbox::CrossProduct(g, l).Length(), g.Dot(l));
    const float w = (1 - angle / std::numbers::pi_v<float>) * 0.25f;

    if (middlePlaced)
    {
        if (!previousPlaced && !nextPlaced)
        {
            forcePrevious = d * w;
            forceNext = d * -w;
        }
        return;
    }
    forceMiddle = d * w + (Vec(p) + Vec(q) - Vec(m) * 2.0f) * 0.2f;
}
