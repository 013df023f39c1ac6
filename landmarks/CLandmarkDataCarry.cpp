// CLandmarkData: carrying an atlas's points and unpaired primitives onto another specimen.

#include "landmarks/CLandmarkData.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/CThinPlateSpline.h"

#include <algorithm>
#include <map>

namespace
{
using CAtlasPair = CLandmarkAtlasLink::CAtlasPair;

void AddLandmark(CSimplePointSet& set, const CLandmarkPoint& point, const Toolbox::CPoint<float>& position)
{
    set.AddPoint(position, point.missing, point.missingSymmetry ? 1 : 0);
}

// The record of the new point for atlas point i: at carried entry 2i with the handle 2i + 1 - 2i as its
// normal, or all zero and missing when an entry is missing; selected; missing symmetry from either
// entry's second flag.
CLandmarkPoint CarriedRecord(const CSimplePointSet& carried, int i)
{
    CLandmarkPoint record;
    const int position = 2 * i, handle = 2 * i + 1;
    const int count = carried.GetCount();
    if (i < 0 || handle >= count)
        record.missing = true;
    else
    {
        record.missing = carried.IsMissing(position) || carried.IsMissing(handle);
        record.missingSymmetry = carried.GetFlag(position) != 0 || carried.GetFlag(handle) != 0;
        if (!record.missing)
        {
            record.position = *carried.GetPoint(position);
            record.normal = *carried.GetPoint(handle) - record.position;
        }
    }
    record.selected = true;
    return record;
}

bool PairLess(const CAtlasPair& a, const CAtlasPair& b)
{
    return a.atlasPoint != b.atlasPoint ? a.atlasPoint < b.atlasPoint : a.ownPoint < b.ownPoint;
}
} // namespace

bool CLandmarkData::CarryAtlasPoints(const CLandmarkData& target, const std::vector<CAtlasPair>& pairs,
                                     float scale, CSimplePointSet& carried) const
{
    if (m_points.empty() || target.m_points.empty())
        return false;
    CSimplePointSet atlasSide, targetSide;
    for (const CAtlasPair& pair : pairs)
    {
        if (!IsValidPoint(pair.atlasPoint) || !target.IsValidPoint(pair.ownPoint))
            return false;
        const CLandmarkPoint& a = m_points[static_cast<std::size_t>(pair.atlasPoint)];
        const CLandmarkPoint& t = target.m_points[static_cast<std::size_t>(pair.ownPoint)];
        AddLandmark(atlasSide, a, a.position);
        AddLandmark(targetSide, t, t.position);
    }
    CSimplePointSet full;
    for (const CLandmarkPoint& point : m_points)
    {
        Toolbox::CVector<float> normal = point.normal;
        normal.Normalize();
        AddLandmark(full, point, point.position);
        AddLandmark(full, point, point.position + normal * scale);
    }
    CHornAlignment rigid;
    rigid.Compute(atlasSide, targetSide);
    CSimplePointSet movedSide, movedFull;
    rigid.Transform(atlasSide, movedSide);
    rigid.Transform(full, movedFull);
    CThinPlateSpline spline;
    if (!spline.Compute(movedSide, targetSide))
        return false;
    CSimplePointSet result;
    spline.Transform(movedFull, result);
    // The warp keeps no second flags; every entry takes its point's flags again.
    for (int i = 0; i < result.GetCount() && i < full.GetCount(); ++i)
    {
        result.SetMissing(i, full.IsMissing(i));
        result.SetFlag(i, full.GetFlag(i));
    }
    carried = result;
    return true;
}

void CLandmarkData::CarryUnpairedPrimitives(CLandmarkData& target, const CSimplePointSet& carried,
                                            std::vector<CAtlasPair>& pairs)
{
    std::set<int> singles, curves, patches, flexibles;
    GetUnpairedPrimitives(singles, curves, patches, flexibles);
    std::vector<CAtlasPair> result;
    auto newPoint = [&](int atlasPoint)
    {
        const int point = target.FindOrAddPoint(CarriedRecord(carried, atlasPoint), 0.0f);
        result.push_back({atlasPoint, point});
        return point;
    };
    // Cells of a flexible patch: distinct atlas points stay distinct points even where their carried
    // positions coincide (unset cells often do), else the cells would share points and the patch's
    // relaxation would sum their pulls without bound. Points the specimen had before are still found.
    const int firstNew = target.GetNumberOfPoints();
    std::map<int, int> cellPoints; // new point of a flexible cell -> its atlas point
    std::map<int, int> atlasCells; // atlas point -> the new point of its cells
    auto newCellPoint = [&](int atlasPoint)
    {
        if (const auto known = atlasCells.find(atlasPoint); known != atlasCells.end())
            return known->second;
        int point = target.FindOrAddPoint(CarriedRecord(carried, atlasPoint), 0.0f);
        if (const auto made = cellPoints.find(point);
            point >= firstNew && made != cellPoints.end() && made->second != atlasPoint)
            point = target.FindOrAddPoint(CarriedRecord(carried, atlasPoint), -1.0f);
        cellPoints.emplace(point, atlasPoint);
        atlasCells.emplace(atlasPoint, point);
        result.push_back({atlasPoint, point});
        return point;
    };
    COneWayCurveCorrespondence* atlasSide = GetActiveCorrespondence();
    COneWayCurveCorrespondence* targetSide = target.GetActiveCorrespondence();
    for (int i : singles)
    {
        const int k =
            target.AddSinglePoint(newPoint(m_singlePoints[static_cast<std::size_t>(i)].GetPointIndex()));
        target.SelectSinglePoint(k);
        if (atlasSide)
            atlasSide->SetSinglePointPair(i, k);
        if (targetSide)
            targetSide->SetSinglePointPair(k, i);
    }
    for (int i : curves)
    {
        const CCurve& curve = m_curves[static_cast<std::size_t>(i)];
        const int endA = newPoint(curve.GetPointIndex(0));
        const int middle = newPoint(curve.GetPointIndex(1));
        const int endB = newPoint(curve.GetPointIndex(2));
        const int k = target.AddCurve(endA, middle, endB);
        target.SelectCurve(k);
        if (atlasSide)
            atlasSide->SetCurvePair(i, k, false);
        if (targetSide)
            targetSide->SetCurvePair(k, i, false);
    }
    for (int i : patches)
    {
        CPatch::CIndexGrid grid = m_patches[static_cast<std::size_t>(i)].GetPointIndices();
        for (int& point : grid)
            point = newPoint(point);
        const int k = target.AddPatch(grid);
        target.SelectPatch(k);
        if (atlasSide)
            atlasSide->SetPatchPair(i, k, false, 0);
        if (targetSide)
            targetSide->SetPatchPair(k, i, false, 0);
    }
    for (int i : flexibles)
    {
        const CFlexiblePatch& source = m_flexiblePatches[static_cast<std::size_t>(i)];
        const int k = target.AddEmptyFlexiblePatch();
        CFlexiblePatch& patch = target.m_flexiblePatches[static_cast<std::size_t>(k)];
        patch.SetSelected(true);
        if (atlasSide)
            atlasSide->SetFlexiblePatchPair(i, k);
        if (targetSide)
            targetSide->SetFlexiblePatchPair(k, i);
        // The new grid takes the atlas patch's size, so that every atlas cell has its place.
        patch.SetSize(source.GetColumns(), source.GetRows());
        for (int r = 0; r < source.GetRows(); ++r)
        {
            for (int c = 0; c < source.GetColumns(); ++c)
                patch.SetPointIndex(r, c, newCellPoint(source.GetPointIndex(r, c)));
        }
    }
    std::sort(result.begin(), result.end(), PairLess);
    result.erase(std::unique(result.begin(), result.end()), result.end());
    pairs = std::move(result);
}
