/*
 * Walks the matching points of two landmark sets: single points first, then curves, then patches.
 * The pair lists come from own, so a indexes own's primitives and b those of atlas, and visit gets
 * the two point indices in that order.
 */
#include "landmarks/ForEachPairedPoint.h"

#include "landmarks/CLandmarkData.h"

void ForEachPairedPoint(const CLandmarkData& atlas, const CLandmarkData& own,
                        const std::function<void(int ownPoint, int atlasPoint)>& visit)
{
    std::vector<COneWayCurveCorrespondence::CPairing> singles;
    own.GetSinglePointPairs(singles);
    for (const auto& pair : singles)
        visit(own.GetSinglePoint(pair.a).GetPointIndex(), atlas.GetSinglePoint(pair.b).GetPointIndex());
    std::vector<COneWayCurveCorrespondence::CCurvePairing> curves;
    own.GetCurvePairList(curves);
    for (const auto& pair : curves)
    {
        const CCurve& mine = own.GetCurve(pair.a);
        const CCurve& theirs = atlas.GetCurve(pair.b);
        // In a reversed pair, own points 0, 1, 2 meet atlas points 2, 1, 0, so the middles still
        // match.
        for (int k = 0; k < 3; ++k)
            visit(mine.GetPointIndex(k), theirs.GetPointIndex(pair.reversed ? 2 - k : k));
    }
    std::vector<COneWayCurveCorrespondence::CPatchPairing> patches;
    own.GetPatchPairList(patches);
    for (const auto& pair : patches)
    {
        // Only own's grid is oriented; after that, equal cell numbers correspond.
        const CPatch::CIndexGrid mine =
            own.GetPatch(pair.a).GetOrientedPointIndices(pair.flip, pair.rotation);
        const CPatch::CIndexGrid& theirs = atlas.GetPatch(pair.b).GetPointIndices();
        for (std::size_t k = 0; k < mine.size(); ++k)
            visit(mine[k], theirs[k]);
    }
}
