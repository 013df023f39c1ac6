/*
 * Selects the points that may slide and works out the directions in which each can move. The
 * constructor collects their indices in ascending order, and BuildTangentMatrix returns one entry
 * per collected index in that order, so position k of its result belongs to point slidIndices[k],
 * not to point k. It also normalises the stored normals in place, which a later CopyPoints then
 * hands out.
 */
#include "toolbox/CSlidingSpec.h"

#include "toolbox/CSimplePointSet.h"

#include <cmath>

namespace
{

using VectorD = Toolbox::CVector<double>;

// Divides v by its length when |length| / 10^15 < |length| (a zero vector stays zero).
VectorD Normalised(VectorD v)
{
    const double length = v.Length();
    // Also false for an infinite or NaN length, so such a vector is returned undivided.
    if (std::abs(length / 1e15) < std::abs(length))
        v /= length;
    return v;
}

// The tangent plane of the unit normal d.
CSlidingTangents SurfaceTangents(const VectorD& d)
{
    VectorD first;
    // Each branch divides by a component known to be nonzero; the last relies on d not being the
    // zero vector. For d = (0.6, 0.8, 0), first is (-1.333, 1, 0), whose dot product with d is
    // -0.8 + 0.8 = 0, and it normalises to (-0.8, 0.6, 0).
    if (d.x != 0)
        first = VectorD(-d.y / d.x, 1, 0);
    else if (d.y != 0)
        first = VectorD(1, -d.x / d.y, 0);
    else
        first = VectorD(1, 0, -d.x / d.z);
    const VectorD second = CrossProduct(d, first);
    return {Normalised(first), Normalised(second)};
}

} // namespace

CSlidingSpec::CSlidingSpec(const CSimplePointSet& stationarySet, CSimplePointSet& slidSet,
                           const std::vector<Toolbox::CVector<float>>& normals_,
                           const std::vector<CUsePoint>& jiggleable,
                           const std::vector<std::vector<Toolbox::CPoint<float>>>& curves,
                           const CHornAlignment& alignment_, const CMeshSearch& meshSearch_,
                           float stepFactor_, int label0, int label1, int label2)
    : Jiggleable(jiggleable), normals(normals_), Curves(curves), projectionFailed(jiggleable.size(), 0),
      alignment(alignment_), meshSearch(meshSearch_), labels{label0, label1, label2}, stepFactor(stepFactor_),
      StationarySet(stationarySet), SlidSet(slidSet)
{
    for (std::size_t i = 0; i < jiggleable.size(); ++i)
    {
        if (jiggleable[i].Slides != 0 && jiggleable[i].Missing == 0)
            slidIndices.push_back(static_cast<int>(i));
    }
}

void CSlidingSpec::CopyPoints(CSimplePointSet& target) const
{
    target.Clear();
    target.Reserve(static_cast<int>(normals.size()));
    for (std::size_t i = 0; i < normals.size(); ++i)
    {
        // A normal beyond the end of Jiggleable counts as present.
        const bool missing = i < Jiggleable.size() && Jiggleable[i].Missing != 0;
        target.AddPoint(Toolbox::CPoint<float>(normals[i]), missing, 0);
    }
}

bool CSlidingSpec::HasUsableNormal(int i) const
{
    const float squaredLength = normals[i].SquaredLength();
    return std::isfinite(squaredLength) && squaredLength > 0.0f;
}

std::vector<CSlidingTangents> CSlidingSpec::BuildTangentMatrix()
{
    std::vector<CSlidingTangents> tangents;
    tangents.reserve(slidIndices.size());
    for (int i : slidIndices)
    {
        normals[i].Normalize();
        CSlidingTangents t;
        if (HasUsableNormal(i))
        {
            const VectorD d(normals[i].x, normals[i].y, normals[i].z);
            if (IsSurfacePoint(i))
                t = SurfaceTangents(d);
            else
                t.first = d;
        }
        // Pushed even when the normal is unusable; skipping it would shift all later entries
        // against slidIndices.
        tangents.push_back(t);
    }
    return tangents;
}
