/*
 * Answers whether primitives have missing points and changes the flags behind that answer. The
 * flags sit on the landmark points, not on the primitives, so primitives that share a point share
 * its state. The queries reduce to HasMissing, while curves, patches and flexible patches are
 * flagged point by point through SetPointFlag, which protects other primitives that are still
 * fully present. The plain and the symmetry flag are independent and take the same path, chosen by
 * a bool.
 */
#include "landmarks/CLandmarkData.h"

#include <algorithm>

bool CLandmarkData::HasMissing(const CLandmarkElement& primitive, bool symmetry, bool selectedOnly) const
{
    // An incomplete primitive counts as missing whatever the other arguments say, so selectedOnly
    // does not narrow this case or that of an invalid point index.
    if (!primitive.IsComplete())
        return true;
    std::vector<int> indices;
    primitive.CollectPointIndices(indices);
    return std::any_of(indices.begin(), indices.end(), [&](int p) {
        if (!IsValidPoint(p))
            return true;
        const CLandmarkPoint& point = m_points[static_cast<std::size_t>(p)];
        const bool flagged = symmetry ? point.missingSymmetry : point.missing;
        // With selectedOnly, a flagged point counts just when it is selected too; one flagged and
        // one other selected point give false.
        return flagged && (!selectedOnly || point.selected);
    });
}

bool CLandmarkData::IsSinglePointMissing(int index) const
{
    return HasMissing(GetSinglePoint(index), false, false);
}

bool CLandmarkData::CurveHasMissingPoint(int index) const
{
    return HasMissing(GetCurve(index), false, false);
}

bool CLandmarkData::PatchHasMissingPoint(int index) const
{
    return HasMissing(GetPatch(index), false, false);
}

bool CLandmarkData::FlexiblePatchHasMissingPoint(int index) const
{
    return HasMissing(GetFlexiblePatch(index), false, false);
}

bool CLandmarkData::IsSinglePointMissingSymmetry(int index) const
{
    return HasMissing(GetSinglePoint(index), true, false);
}

bool CLandmarkData::CurveHasMissingSymmetry(int index) const
{
    return HasMissing(GetCurve(index), true, false);
}

bool CLandmarkData::PatchHasMissingSymmetry(int index) const
{
    return HasMissing(GetPatch(index), true, false);
}

bool CLandmarkData::FlexiblePatchHasMissingSymmetry(int index) const
{
    return HasMissing(GetFlexiblePatch(index), true, false);
}

bool CLandmarkData::IsSinglePointSelectedMissing(int index) const
{
    return HasMissing(GetSinglePoint(index), false, true);
}

bool CLandmarkData::CurveHasSelectedMissingPoint(int index) const
{
    return HasMissing(GetCurve(index), false, true);
}

bool CLandmarkData::PatchHasSelectedMissingPoint(int index) const
{
    return HasMissing(GetPatch(index), false, true);
}

bool CLandmarkData::FlexiblePatchHasSelectedMissingPoint(int index) const
{
    return HasMissing(GetFlexiblePatch(index), false, true);
}

bool CLandmarkData::SetSinglePointMissing(int index, bool value)
{
    const CSingleLandmarkPoint& single = GetSinglePoint(index);
    if (!IsValidPoint(single.GetPointIndex()))
        return false;
    // Writes the flag directly, without the test for other primitives that SetPointFlag makes.
    // True means the point exists, not that the flag changed.
    m_points[static_cast<std::size_t>(single.GetPointIndex())].missing = value;
    return true;
}

bool CLandmarkData::SetSinglePointMissingSymmetry(int index, bool value)
{
    const CSingleLandmarkPoint& single = GetSinglePoint(index);
    if (!IsValidPoint(single.GetPointIndex()))
        return false;
    m_points[static_cast<std::size_t>(single.GetPointIndex())].missingSymmetry = value;
    return true;
}

// Sets or clears one flag of a point on behalf of the primitive given by kind and index. False
// means an invalid point or a refusal, and then nothing has changed.
bool CLandmarkData::SetPointFlag(int point, bool value, int index, int kind, bool symmetry)
{
    if (!IsValidPoint(point))
        return false;
    bool& flag = symmetry ? m_points[static_cast<std::size_t>(point)].missingSymmetry
                          : m_points[static_cast<std::size_t>(point)].missing;
    // A flag that already has the value is a success, but marks no primitive and leaves the
    // revision as it was.
    if (flag == value)
        return true;
    // Clearing a flag needs no permission; only setting one can harm another primitive.
    if (value)
    {
        // Another complete primitive on the point whose points are all present forbids it.
        const int kinds[] = {kKindSinglePoint, kKindCurve, kKindPatch, kKindFlexiblePatch};
        for (int k : kinds)
        {
            // The loop has no upper bound of its own: the null from GetPrimitive past the last
            // entry ends it.
            for (int i = 0;; ++i)
            {
                const CLandmarkElement* other = GetPrimitive(k, i);
                if (!other)
                    break;
                if ((k == kind && i == index) || !other->UsesPoint(point))
                    continue;
                // The flag is still unset here, so this looks at the other primitive as it stands.
                // A patch sharing the point forbids the change while all its points are present,
                // but not once another of its points is flagged.
                if (!HasMissing(*other, symmetry, false))
                    return false;
            }
        }
    }
    flag = value;
    MarkPrimitivesUsingPoint(point);
    ++m_revision;
    return true;
}

bool CLandmarkData::SetPointMissing(int point, bool value, int index, int kind)
{
    return SetPointFlag(point, value, index, kind, false);
}

bool CLandmarkData::SetPointMissingSymmetry(int point, bool value, int index, int kind)
{
    return SetPointFlag(point, value, index, kind, true);
}

// Applies the value to each point of the primitive and answers true when at least one accepted it.
// The result can be partial: if one of a curve's three points is shared with a fully present
// patch, that point is refused and the other two may still be flagged.
bool CLandmarkData::SetPrimitiveFlags(const CLandmarkElement* primitive, int index, int kind, bool value,
                                      bool symmetry)
{
    if (!primitive || !primitive->IsComplete())
        return false;
    std::vector<int> indices;
    primitive->CollectPointIndices(indices);
    bool any = false;
    for (int p : indices)
        any = SetPointFlag(p, value, index, kind, symmetry) || any;
    return any;
}

bool CLandmarkData::SetCurveMissing(int index, bool value)
{
    // The index goes in twice, to find the curve and to let SetPointFlag leave that curve out when
    // it looks for primitives that forbid the change.
    return SetPrimitiveFlags(GetPrimitive(kKindCurve, index), index, kKindCurve, value, false);
}

bool CLandmarkData::SetPatchMissing(int index, bool value)
{
    return SetPrimitiveFlags(GetPrimitive(kKindPatch, index), index, kKindPatch, value, false);
}

bool CLandmarkData::SetFlexiblePatchMissing(int index, bool value)
{
    return SetPrimitiveFlags(GetPrimitive(kKindFlexiblePatch, index), index, kKindFlexiblePatch, value, false);
}

bool CLandmarkData::SetCurveMissingSymmetry(int index, bool value)
{
    return SetPrimitiveFlags(GetPrimitive(kKindCurve, index), index, kKindCurve, value, true);
}

bool CLandmarkData::SetPatchMissingSymmetry(int index, bool value)
{
    return SetPrimitiveFlags(GetPrimitive(kKindPatch, index), index, kKindPatch, value, true);
}

bool CLandmarkData::SetFlexiblePatchMissingSymmetry(int index, bool value)
{
    return SetPrimitiveFlags(GetPrimitive(kKindFlexiblePatch, index), index, kKindFlexiblePatch, value, true);
}
