/*
 * Checks a whole landmark set without changing it and explains the first broken rule in words.
 * IsValid starts with the points, since their count bounds the indices tested after them, and ends
 * in IsAtlasValid, which runs IsValid again on the linked atlas set. A check stops at its first
 * failure, so the text describes one problem even when the set has several.
 */
#include "landmarks/CLandmarkData.h"

#include <set>

namespace
{
// Always answers false, so a check can store its reason and leave in one return statement. A null
// why drops the text.
bool Fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

// Every index held by the list's primitives is -1 or a point.
template <typename T>
bool CheckIndices(const std::vector<T>& list, const char* kind, int pointCount, std::string* why)
{
    // One buffer serves all primitives. It must be cleared for each, because CollectPointIndices
    // appends and would otherwise carry over the indices of the primitive before.
    std::vector<int> indices;
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        indices.clear();
        list[i].CollectPointIndices(indices);
        for (int index : indices)
        {
            // With 10 points, -1 (no point) and 0 to 9 pass, while -2 and 10 fail. Incomplete
            // primitives are therefore valid here.
            if (index < -1 || index >= pointCount)
                return Fail(why, std::string(kind) + " " + std::to_string(i) + " uses point " + std::to_string(index) +
                                     ", but the set has " + std::to_string(pointCount) + " points");
        }
    }
    return true;
}

bool CheckAtlasPairs(const std::vector<CLandmarkAtlasLink::CAtlasPair>& pairs, int ownPoints, int atlasPoints,
                     std::string* why)
{
    for (const CLandmarkAtlasLink::CAtlasPair& pair : pairs)
    {
        // Unlike a primitive's index, a pair's own point may not be -1: both ends of a pair must
        // name a point.
        if (pair.ownPoint < 0 || pair.ownPoint >= ownPoints)
            return Fail(why, "atlas pair names own point " + std::to_string(pair.ownPoint));
        // A negative atlasPoints means there is no atlas set to compare with, so just the own side
        // is checked.
        if (atlasPoints >= 0 && (pair.atlasPoint < 0 || pair.atlasPoint >= atlasPoints))
            return Fail(why, "atlas pair names atlas point " + std::to_string(pair.atlasPoint));
    }
    return true;
}
} // namespace

bool CLandmarkData::IsValid(std::string* why) const
{
    const int n = GetNumberOfPoints();
    for (int i = 0; i < n; ++i)
    {
        if (!m_points[static_cast<std::size_t>(i)].IsFinite())
            return Fail(why, "point " + std::to_string(i) + " has a coordinate that is not finite");
    }
    if (!CheckIndices(m_singlePoints, "single point", n, why) || !CheckIndices(m_curves, "curve", n, why) ||
        !CheckIndices(m_patches, "patch", n, why) || !CheckIndices(m_flexiblePatches, "flexible patch", n, why) ||
        !CheckIndices(m_dimensions, "dimension", n, why))
        return false;
    for (int k = 0; k < 4; ++k)
    {
        const int index = m_basePlane.GetPointIndex(k);
        if (index < -1 || index >= n)
            return Fail(why, "base-plane corner " + std::to_string(k) + " names point " + std::to_string(index));
    }
    for (std::size_t i = 0; i < m_flexiblePatches.size(); ++i)
    {
        const CFlexiblePatch& patch = m_flexiblePatches[i];
        // Columns and rows are compared separately: a 3 by 4 flag grid beside a 4 by 3 patch
        // fails, although both have 12 cells.
        if (patch.GetSetFlags().GetColumns() != patch.GetColumns() || patch.GetSetFlags().GetRows() != patch.GetRows())
            return Fail(why, "flexible patch " + std::to_string(i) + " has grids of different sizes");
    }
    for (const CCurve& curve : m_curves)
    {
        if (curve.GetSemiLandmarkCount() < CCurve::kMinSemiLandmarks ||
            curve.GetSemiLandmarkCount() > CCurve::kMaxSemiLandmarks)
            return Fail(why, "a curve has a semi-landmark count outside 3..41");
    }
    // -1 stands for no active correspondence and is the one value that passes when the list is
    // empty.
    if (m_active < -1 || m_active >= GetNumberOfCorrespondences())
        return Fail(why, "the active correspondence index " + std::to_string(m_active) + " names no correspondence");
    std::set<int> ids;
    for (const CLandmarkGroup& group : m_groups)
    {
        if (!ids.insert(group.id).second)
            return Fail(why, "group id " + std::to_string(group.id) + " is used twice");
    }
    return IsAtlasValid(why);
}

bool CLandmarkData::IsAtlasValid(std::string* why) const
{
    const CLandmarkData* atlas = m_atlas.GetAtlasData();
    if (m_atlas.HasAtlas() && !atlas)
        return Fail(why, "the atlas link has no atlas set");
    // -1 tells CheckAtlasPairs that the atlas point count is unknown.
    const int atlasPoints = atlas ? atlas->GetNumberOfPoints() : -1;
    if (!CheckAtlasPairs(m_atlas.GetPlacedPairs(), GetNumberOfPoints(), atlasPoints, why) ||
        !CheckAtlasPairs(m_atlas.GetFloatingPairs(), GetNumberOfPoints(), atlasPoints, why))
        return false;
    if (!atlas)
        return true;
    // An atlas set may not have an atlas itself. The test stands before the recursive IsValid
    // call, so such a set is refused without being descended into.
    if (atlas->GetAtlasLink().HasAtlas() || atlas->GetAtlas())
        return Fail(why, "the atlas set has an atlas of its own");
    // The inner reason gets its own string so that it can be prefixed, and so that the call works
    // when why is null.
    std::string nested;
    if (!atlas->IsValid(&nested))
        return Fail(why, "atlas set: " + nested);
    return true;
}
