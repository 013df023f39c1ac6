// CLandmarkData: a set in between two paired sets, for the morph between two specimens.

#include "landmarks/CLandmarkData.h"

#include "landmarks/CLandmarkCombineInput.h"
#include "landmarks/LerpLandmarkPoint.h"
#include "landmarks/TransformLandmarkPoint.h"

#include <cstdio>

namespace
{
// One side of the blend: a set's points scaled and moved into the morph's frame, and the map from its
// point indices to the combined set's.
struct CSide
{
    // Held by reference, so the set must outlive the side; CombineFrom() keeps its copies in scope
    // for that.
    const CLandmarkData& set;
    std::vector<CLandmarkPoint> points;
    // An entry stays -1 until blend() places that point, which is how later steps tell that a
    // point has no counterpart in the combined set.
    std::vector<int> map;

    bool IsPoint(int p) const { return p >= 0 && p < static_cast<int>(points.size()); }
};

CSide PrepareSide(const CLandmarkData& set, const CHornAlignment* alignment, float scale,
                  const Toolbox::CPoint<float>& centre)
{
    CSide side{set, {}, std::vector<int>(static_cast<std::size_t>(set.GetNumberOfPoints()), -1)};
    side.points.reserve(static_cast<std::size_t>(set.GetNumberOfPoints()));
    for (CLandmarkPoint point : set.GetPoints())
    {
        if (scale != 1)
        {
            // Scaling is about centre and comes before the alignment: with centre x 10 and scale
            // 0.5, x 14 becomes 12. The loop works on copies, so the input set keeps its points.
            point.position = centre + (point.position - centre) * scale;
            point.rayOrigin = centre + (point.rayOrigin - centre) * scale;
        }
        side.points.push_back(TransformLandmarkPoint(point, alignment));
    }
    return side;
}

// "%s%s%1.4f" of both model names and t.
std::string CombinedName(const CLandmarkData& a, const CLandmarkData& b, float t)
{
    char number[64];
    std::snprintf(number, sizeof number, "%1.4f", static_cast<double>(t));
    return a.GetModelName() + b.GetModelName() + number;
}
} // namespace

// Works from the pairs that set A lists: blend() makes the points and fills the index maps, and
// the base plane and dimensions are translated through those maps. Unless both inputs are given,
// the set is left as it was.
void CLandmarkData::CombineFrom(const CLandmarkCombineInput& input)
{
    if (!input.setA || !input.setB)
        return;
    // Either input may be this set, which is cleared below: blend from copies then.
    const CLandmarkData copyA = input.setA == this ? *this : CLandmarkData();
    const CLandmarkData copyB = input.setB == this ? *this : CLandmarkData();
    const CLandmarkData& a = input.setA == this ? copyA : *input.setA;
    const CLandmarkData& b = input.setB == this ? copyB : *input.setB;
    CSide sideA = PrepareSide(a, input.alignmentA, input.scaleA, input.centreA);
    CSide sideB = PrepareSide(b, input.alignmentB, input.scaleB, input.centreB);
    const float t = input.t;

    Clear();
    SetModelName(CombinedName(a, b, t));

    // The combined point of A's point pa and B's point pb; -1 when either names no point.
    auto blend = [&](int pa, int pb)
    {
        if (!sideA.IsPoint(pa) || !sideB.IsPoint(pb))
            return -1;
        const CLandmarkPoint point = LerpLandmarkPoint(sideA.points[static_cast<std::size_t>(pa)],
                                                       sideB.points[static_cast<std::size_t>(pb)], t);
        // With zero tolerance a point reached again, say an end shared by two curves, gives the
        // same record and so the same index instead of a second point.
        const int index = FindOrAddPoint(point, 0.0f);
        sideA.map[static_cast<std::size_t>(pa)] = index;
        sideB.map[static_cast<std::size_t>(pb)] = index;
        return index;
    };

    std::vector<COneWayCurveCorrespondence::CPairing> singles;
    a.GetSinglePointPairs(singles);
    for (const auto& pair : singles)
    {
        if (pair.a < 0 || pair.a >= a.GetNumberOfSinglePoints() || pair.b < 0 ||
            pair.b >= b.GetNumberOfSinglePoints())
            continue;
        const int index =
            blend(a.GetSinglePoint(pair.a).GetPointIndex(), b.GetSinglePoint(pair.b).GetPointIndex());
        if (index >= 0)
            AddSinglePoint(index);
    }

    // Comes after the single points and before the curves, so a corner is set only when a single
    // point pair has placed A's point. UsesPoint() keeps two corners off one combined point.
    for (int k = 0; k < 4; ++k)
    {
        const int point = a.GetBasePlane().GetPointIndex(k);
        const int mapped = sideA.IsPoint(point) ? sideA.map[static_cast<std::size_t>(point)] : -1;
        if (mapped >= 0 && !m_basePlane.UsesPoint(mapped))
            SetBasePlanePoint(k, mapped);
    }

    std::vector<COneWayCurveCorrespondence::CCurvePairing> curves;
    a.GetCurvePairList(curves);
    for (const auto& pair : curves)
    {
        const CCurve& curveA = a.GetCurve(pair.a);
        const CCurve& curveB = b.GetCurve(pair.b);
        if (!curveA.IsComplete() || !curveB.IsComplete())
            continue;
        int points[3];
        // For a reversed pair, k = 0, 1, 2 takes A's points 2, 1, 0 against B's 0, 1, 2, so the
        // new curve runs in B's direction.
        for (int k = 0; k < 3; ++k)
            points[k] = blend(curveA.GetPointIndex(pair.reversed ? 2 - k : k), curveB.GetPointIndex(k));
        if (points[0] >= 0 && points[1] >= 0 && points[2] >= 0)
            AddCurve(points[0], points[1], points[2]);
    }

    std::vector<COneWayCurveCorrespondence::CPatchPairing> patches;
    a.GetPatchPairList(patches);
    for (const auto& pair : patches)
    {
        const CPatch& patchA = a.GetPatch(pair.a);
        const CPatch& patchB = b.GetPatch(pair.b);
        if (!patchA.IsComplete() || !patchB.IsComplete())
            continue;
        const CPatch::CIndexGrid oriented = patchA.GetOrientedPointIndices(pair.flip, pair.rotation);
        CPatch::CIndexGrid grid;
        bool complete = true;
        for (std::size_t k = 0; k < 9; ++k)
        {
            // Cells are blended even after one has failed, so a patch that is not added can still
            // leave its valid points and their map entries behind.
            grid[k] = blend(oriented[k], patchB.GetPointIndices()[k]);
            complete = complete && grid[k] >= 0;
        }
        if (complete)
            AddPatch(grid);
    }

    // Dimensions come from one set alone, the one with more of them; on a tie that is A. With 3 in
    // A and 5 in B, B's 5 are tried.
    const bool fromA = a.GetNumberOfDimensions() >= b.GetNumberOfDimensions();
    const CSide& larger = fromA ? sideA : sideB;
    for (int i = 0; i < larger.set.GetNumberOfDimensions(); ++i)
    {
        const CDimension& dimension = larger.set.GetDimension(i);
        const int pa = dimension.GetPointA(), pb = dimension.GetPointB();
        if (!larger.IsPoint(pa) || !larger.IsPoint(pb))
            continue;
        // Needs the finished maps, hence its place at the end. A dimension with an end that was
        // never blended finds -1 there and is dropped.
        const int ma = larger.map[static_cast<std::size_t>(pa)],
                  mb = larger.map[static_cast<std::size_t>(pb)];
        if (ma >= 0 && mb >= 0)
            AddDimension(ma, mb);
    }
}
