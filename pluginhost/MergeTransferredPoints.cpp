#include "pluginhost/MergeTransferredPoints.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveSelection.h"
#include "landmarks/ForEachPairedPoint.h"
#include "landmarks/PairLandmarkSets.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

namespace MergeTransferredPoints
{
namespace
{

bool IsUsable(const CLandmarkPoint& point)
{
    return point.missing || (IsFinite(point.position) && std::isfinite(point.normal.x) &&
                             std::isfinite(point.normal.y) && std::isfinite(point.normal.z));
}

// How far a placed point may lie from the specimen's own and still be the same: a ten-thousandth of the
// extent of the points involved (the transfer hands shared points back through a normalised frame).
float SameTolerance(const CLandmarkData& specimen, const CPlacedPoints& placed)
{
    Toolbox::CPoint<float> lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
    auto extend = [&](const CLandmarkPoint& p)
    {
        if (p.missing || !IsFinite(p.position))
            return;
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = std::min(lo[k], p.position[k]);
            hi[k] = std::max(hi[k], p.position[k]);
        }
    };
    for (const CLandmarkPoint& p : specimen.GetPoints())
        extend(p);
    for (const auto& entry : placed)
        extend(entry.second);
    const float extent = lo.x <= hi.x ? (hi - lo).Length() : 0.0f;
    return std::max(1e-4f * extent, 1e-6f);
}

bool Differs(const CLandmarkPoint& own, const CLandmarkPoint& placed, float tolerance)
{
    if (own.missing != placed.missing || own.missingSymmetry != placed.missingSymmetry)
        return true;
    return !own.missing && (own.position - placed.position).Length() > tolerance;
}

bool IsSelected(const std::vector<int>* list, int index)
{
    return list == nullptr || std::find(list->begin(), list->end(), index) != list->end();
}

using CCorrespondence = COneWayCurveCorrespondence;

// Removes from c each pair of one kind that holds a on its A side or b on its B side with another partner.
template <typename Pair>
void DropOtherPartners(CCorrespondence& c, int (CCorrespondence::*count)() const,
                       const Pair& (CCorrespondence::*get)(int) const, void (CCorrespondence::*remove)(int),
                       int a, int b)
{
    for (int i = (c.*count)() - 1; i >= 0; --i)
        if (const Pair& pair = (c.*get)(i); (pair.a == a) != (pair.b == b))
            (c.*remove)(i);
}

// The merge of one specimen: the specimen point of each atlas point, made on demand from placed points.
class CMerge
{
public:
    CMerge(CLandmarkData& atlas, CLandmarkData& specimen, const CPlacedPoints& placed,
           const CPrimitiveSelection* selection)
        : m_atlas(atlas), m_specimen(specimen), m_placed(placed), m_selection(selection), m_atlasView(atlas),
          m_specimenView(specimen)
    {
        // The pairs the export read: both sides reconciled, restricted to the exported primitives.
        PairLandmarkSets(m_atlasView, m_specimenView, selection, nullptr);
        ForEachPairedPoint(m_atlasView, m_specimenView,
                           [this](int own, int atlasPoint)
                           {
                               if (own >= 0 && own < m_specimen.GetNumberOfPoints() && atlasPoint >= 0)
                                   m_points.emplace(atlasPoint, own);
                           });
    }

    void CompareShared(bool replace, CCounts& counts)
    {
        const float tolerance = SameTolerance(m_specimen, m_placed);
        for (const auto& [atlasPoint, record] : m_placed)
        {
            const auto own = m_points.find(atlasPoint);
            if (own == m_points.end() || !IsUsable(record))
                continue;
            const CLandmarkPoint& mine = m_specimen.GetPoint(own->second);
            if (!Differs(mine, record, tolerance))
                continue;
            ++counts.differing;
            if (!replace)
                continue;
            CLandmarkPoint replaced = mine;
            replaced.position = record.position;
            replaced.normal = record.normal;
            replaced.missing = record.missing;
            replaced.missingSymmetry = record.missingSymmetry;
            m_specimen.SetPoint(own->second, replaced, false);
            ++counts.replaced;
        }
    }

    void AddPrimitives(CCounts& counts)
    {
        m_specimen.SelectCorrespondence(m_atlas.GetModelName());
        m_atlas.SelectCorrespondence(m_specimen.GetModelName());
        m_mine = m_specimen.GetActiveCorrespondence();
        m_theirs = m_atlas.GetActiveCorrespondence();
        const COneWayCurveCorrespondence* seen = m_specimenView.GetActiveCorrespondence();
        if (m_mine == nullptr || m_theirs == nullptr || seen == nullptr)
            return;
        const auto* selection = m_selection;
        for (int b = 0; b < m_atlas.GetNumberOfSinglePoints(); ++b)
        {
            const CSingleLandmarkPoint& single = m_atlas.GetSinglePoint(b);
            int a = -1;
            if (!single.IsComplete() || !IsSelected(selection ? &selection->singlePoints : nullptr, b) ||
                seen->FindA(b, a) || !Available({single.GetPointIndex()}))
                continue;
            if (const int mine = NearestUnpairedSingle(single.GetPointIndex()); mine >= 0)
            {
                // The specimen already marks the place: its landmark is paired, not copied.
                m_points.emplace(single.GetPointIndex(), m_specimen.GetSinglePoint(mine).GetPointIndex());
                PairBothSides(CLandmarkData::kKindSinglePoint, mine, b);
                counts.pairedOwn.emplace_back(mine, b);
                ++counts.primitives;
                continue;
            }
            const int own = m_specimen.AddSinglePoint(PointFor(single.GetPointIndex(), counts));
            if (IsSinglePaired(own))
                continue; // the specimen's single point there is paired with another atlas point
            m_specimen.SetSinglePointName(own, single.GetName());
            PairBothSides(CLandmarkData::kKindSinglePoint, own, b);
            ++counts.primitives;
        }
        for (int b = 0; b < m_atlas.GetNumberOfCurves(); ++b)
        {
            const CCurve& curve = m_atlas.GetCurve(b);
            int a = -1;
            bool reversed = false;
            const std::vector<int> points = {curve.GetPointIndex(0), curve.GetPointIndex(1),
                                             curve.GetPointIndex(2)};
            if (!curve.IsComplete() || !IsSelected(selection ? &selection->curves : nullptr, b) ||
                seen->FindCurveA(b, a, reversed) || !Available(points))
                continue;
            const int endA = PointFor(points[0], counts);
            const int middle = PointFor(points[1], counts);
            const int own = m_specimen.AddCurve(endA, middle, PointFor(points[2], counts));
            m_specimen.SetCurveName(own, curve.GetName());
            PairBothSides(CLandmarkData::kKindCurve, own, b);
            ++counts.primitives;
        }
        for (int b = 0; b < m_atlas.GetNumberOfPatches(); ++b)
        {
            const CPatch& patch = m_atlas.GetPatch(b);
            int a = -1, rotation = 0;
            bool flip = false;
            const CPatch::CIndexGrid& grid = patch.GetPointIndices();
            if (!patch.IsComplete() || !IsSelected(selection ? &selection->patches : nullptr, b) ||
                seen->FindPatchA(b, a, flip, rotation) || !Available({grid.begin(), grid.end()}))
                continue;
            CPatch::CIndexGrid own = grid;
            for (int& point : own)
                point = PointFor(point, counts);
            const int index = m_specimen.AddPatch(own);
            m_specimen.SetPatchName(index, patch.GetName());
            PairBothSides(CLandmarkData::kKindPatch, index, b);
            ++counts.primitives;
        }
        AddFlexiblePatches(counts);
    }

    void AddDimensionsAndBasePlane(CCounts& counts)
    {
        for (int d = 0; d < m_atlas.GetNumberOfDimensions(); ++d)
        {
            const CDimension& dimension = m_atlas.GetDimension(d);
            if (!dimension.IsComplete() || !Available({dimension.GetPointA(), dimension.GetPointB()}))
                continue;
            const int a = PointFor(dimension.GetPointA(), counts);
            const int b = PointFor(dimension.GetPointB(), counts);
            bool known = false;
            for (int k = 0; k < m_specimen.GetNumberOfDimensions() && !known; ++k)
            {
                const CDimension& mine = m_specimen.GetDimension(k);
                known = (mine.GetPointA() == a && mine.GetPointB() == b) ||
                        (mine.GetPointA() == b && mine.GetPointB() == a);
            }
            if (!known)
                m_specimen.AddDimension(a, b);
        }
        const CBasePlane& plane = m_atlas.GetBasePlane();
        const auto& corners = plane.GetPointIndices();
        const auto& mine = m_specimen.GetBasePlane().GetPointIndices();
        if (!plane.IsComplete() || std::any_of(mine.begin(), mine.end(), [](int p) { return p >= 0; }) ||
            !Available({corners.begin(), corners.end()}))
            return;
        for (int k = 0; k < 4; ++k)
            m_specimen.SetBasePlanePoint(k, PointFor(corners[static_cast<std::size_t>(k)], counts));
    }

    // The atlas points whose placed points became new points of the specimen, ascending; the specimen held
    // firstNew points before the merge.
    std::vector<int> AddedAtlasPoints(int firstNew) const
    {
        std::vector<int> added;
        for (const auto& [atlasPoint, own] : m_points)
            if (own >= firstNew)
                added.push_back(atlasPoint);
        return added;
    }

    // Adds the placed points of atlasPoints to the specimen in the order given.
    void AddPoints(const std::vector<int>& atlasPoints, CCounts& counts)
    {
        for (const int atlasPoint : atlasPoints)
            PointFor(atlasPoint, counts);
    }

    float sameDistance = 0.0f;

private:
    // Each complete atlas flexible patch (in the selection) that the two sides do not pair yet, and whose
    // cells' points the specimen has or was given, joins the specimen with the atlas patch's size and set
    // cells, paired on both sides: its unset cells then follow the specimen's surface as the user's own do.
    void AddFlexiblePatches(CCounts& counts)
    {
        const auto* selection = m_selection;
        const CCorrespondence& seen = *m_specimenView.GetActiveCorrespondence();
        for (int b = 0; b < m_atlas.GetNumberOfFlexiblePatches(); ++b)
        {
            const CFlexiblePatch& patch = m_atlas.GetFlexiblePatch(b);
            std::vector<int> points;
            patch.CollectPointIndices(points);
            if (!patch.IsComplete() || points.empty() ||
                !IsSelected(selection ? &selection->flexiblePatches : nullptr, b) ||
                PairsFlexiblePatch(seen, b) || !Available(points))
                continue;
            CFlexiblePatch cells = patch;
            for (int row = 0; row < patch.GetRows(); ++row)
                for (int column = 0; column < patch.GetColumns(); ++column)
                    cells.SetPointIndex(row, column, PointFor(patch.GetPointIndex(row, column), counts));
            const int index = m_specimen.AddFlexiblePatchCells(cells);
            if (index < 0)
                continue;
            PairBothSides(CLandmarkData::kKindFlexiblePatch, index, b);
            ++counts.primitives;
        }
    }

    // Pairs the specimen's primitive own of kind with the atlas's b on both sides. A pair either record
    // holds for one of the two with another partner goes first: the merge pairs only primitives the two
    // sides' records do not pair together, so such a pair is one side's alone (a record kept from another
    // project, say) and pairs nothing, but would be read before the new one.
    void PairBothSides(int kind, int own, int b)
    {
        using C = CCorrespondence;
        for (auto [record, a, partner] : {std::tuple(m_mine, own, b), std::tuple(m_theirs, b, own)})
        {
            switch (kind)
            {
            case CLandmarkData::kKindSinglePoint:
                DropOtherPartners(*record, &C::GetNumberOfSinglePointPairs, &C::GetSinglePointPair,
                                  &C::RemoveSinglePointPair, a, partner);
                record->SetSinglePointPair(a, partner);
                break;
            case CLandmarkData::kKindCurve:
                DropOtherPartners(*record, &C::GetNumberOfCurvePairs, &C::GetCurvePair, &C::RemoveCurvePair,
                                  a, partner);
                record->SetCurvePair(a, partner, false);
                break;
            case CLandmarkData::kKindPatch:
                DropOtherPartners(*record, &C::GetNumberOfPatchPairs, &C::GetPatchPair, &C::RemovePatchPair,
                                  a, partner);
                record->SetPatchPair(a, partner, false, 0);
                break;
            default:
                DropOtherPartners(*record, &C::GetNumberOfFlexiblePatchPairs, &C::GetFlexiblePatchPair,
                                  &C::RemoveFlexiblePatchPair, a, partner);
                record->SetFlexiblePatchPair(a, partner);
            }
        }
    }

    // Whether the specimen's single point own is paired with an atlas single point that both records hold.
    bool IsSinglePaired(int own) const
    {
        int b = -1, back = -1;
        return m_mine->FindB(own, b) && m_theirs->FindB(b, back) && back == own;
    }

    static bool PairsFlexiblePatch(const COneWayCurveCorrespondence& pairs, int b)
    {
        for (int i = 0; i < pairs.GetNumberOfFlexiblePatchPairs(); ++i)
            if (pairs.GetFlexiblePatchPair(i).b == b)
                return true;
        return false;
    }

    // The complete single point of the specimen, paired with nothing, nearest to the placed point of
    // atlasPoint within sameDistance; -1 when none is (or the atlas point is the specimen's already).
    int NearestUnpairedSingle(int atlasPoint) const
    {
        const auto placed = m_placed.find(atlasPoint);
        if (!(sameDistance > 0) || m_points.count(atlasPoint) || placed == m_placed.end() ||
            placed->second.missing || !IsUsable(placed->second))
            return -1;
        int nearest = -1;
        float best = sameDistance;
        for (int i = 0; i < m_specimen.GetNumberOfSinglePoints(); ++i)
        {
            const CSingleLandmarkPoint& single = m_specimen.GetSinglePoint(i);
            int partner = -1;
            const COneWayCurveCorrespondence* seen = m_specimenView.GetActiveCorrespondence();
            if (!single.IsComplete() || IsSinglePaired(i) || (seen != nullptr && seen->FindB(i, partner)) ||
                IsPairedPoint(single.GetPointIndex()))
                continue;
            const CLandmarkPoint& own = m_specimen.GetPoint(single.GetPointIndex());
            if (own.missing || !IsFinite(own.position))
                continue;
            if (const float d = (own.position - placed->second.position).Length(); d <= best)
                best = d, nearest = i;
        }
        return nearest;
    }

    // Whether a point of the specimen already stands for an atlas point.
    bool IsPairedPoint(int point) const
    {
        return std::any_of(m_points.begin(), m_points.end(),
                           [&](const auto& pair) { return pair.second == point; });
    }

    // Whether the specimen has, or can be given, the point of every listed atlas point.
    bool Available(const std::vector<int>& atlasPoints) const
    {
        for (const int p : atlasPoints)
        {
            if (m_points.count(p))
                continue;
            const auto placed = m_placed.find(p);
            if (placed == m_placed.end() || !IsUsable(placed->second))
                return false;
        }
        return true;
    }

    // The specimen's point for an available atlas point; a placed one is added on first use.
    int PointFor(int atlasPoint, CCounts& counts)
    {
        if (const auto own = m_points.find(atlasPoint); own != m_points.end())
            return own->second;
        const CLandmarkPoint& placed = m_placed.at(atlasPoint);
        CLandmarkPoint record;
        record.position =
            placed.missing && !IsFinite(placed.position) ? Toolbox::CPoint<float>() : placed.position;
        record.normal = placed.normal;
        record.missing = placed.missing;
        record.missingSymmetry = placed.missingSymmetry;
        const int index = m_specimen.FindOrAddPoint(record, -1.0f);
        m_points.emplace(atlasPoint, index);
        ++counts.added;
        return index;
    }

    CLandmarkData& m_atlas;
    CLandmarkData& m_specimen;
    const CPlacedPoints& m_placed;
    const CPrimitiveSelection* m_selection;
    CLandmarkData m_atlasView;
    CLandmarkData m_specimenView;
    std::map<int, int> m_points; // atlas point -> specimen point
    COneWayCurveCorrespondence* m_mine = nullptr;
    COneWayCurveCorrespondence* m_theirs = nullptr;
};

} // namespace

CCounts Merge(CLandmarkData& atlas, CLandmarkData& specimen, const CPlacedPoints& placed,
              const CPrimitiveSelection* selection, bool replaceDiffering, float sameDistance)
{
    auto run = [&](CLandmarkData& atlasSide, CLandmarkData& specimenSide, const std::vector<int>& first,
                   std::vector<int>* added)
    {
        CCounts counts;
        CMerge merge(atlasSide, specimenSide, placed, selection);
        merge.sameDistance = sameDistance;
        const int firstNew = specimenSide.GetNumberOfPoints();
        merge.CompareShared(replaceDiffering, counts);
        merge.AddPoints(first, counts);
        merge.AddPrimitives(counts);
        merge.AddDimensionsAndBasePlane(counts);
        if (added != nullptr)
            *added = merge.AddedAtlasPoints(firstNew);
        return counts;
    };
    // New points join the specimen in the atlas's order, whatever order its primitives name them in (a patch
    // lists its grid row by row): a trial on copies learns which atlas points become new points, and the
    // merge adds those first, ascending.
    CLandmarkData atlasTrial = atlas;
    CLandmarkData specimenTrial = specimen;
    std::vector<int> added;
    run(atlasTrial, specimenTrial, {}, &added);
    return run(atlas, specimen, added, nullptr);
}

} // namespace MergeTransferredPoints
