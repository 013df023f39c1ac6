#include "morphometrics/ExtractLandmarkPoints.h"

#include "morphometrics/AddExportPoint.h"
#include "morphometrics/LoadExportSpecimens.h"

#include "project/CMeshData.h"
#include "project/CMeshList.h"

#include "landmarks/ForEachPairedPoint.h"
#include "landmarks/PairLandmarkSets.h"

#include <set>

namespace
{

const char* const kCornerLabels[4] = {" FR", " FL", " BR", " BL"};

// The label of an atlas point: its base-plane corner's, tested from the fourth corner down; else empty.
std::string CornerLabel(const CBasePlane& plane, int point)
{
    for (int k = 3; k >= 0; --k)
        if (plane.GetPointIndex(k) == point)
            return kCornerLabels[k];
    return "";
}

// Lists the atlas's points and fills allowed with them.
void ListAtlas(const CLandmarkData& atlas, const CPrimitiveSelection* selection, CSpecimenPoints& target,
               std::set<int>& allowed)
{
    std::set<int> added;
    auto add = [&](int point, const std::string& label)
    {
        if (point < 0)
            return;
        allowed.insert(point);
        AddExportPoint(point, point, atlas, target, allowed, added, label);
    };
    const CBasePlane& plane = atlas.GetBasePlane();
    for (int p = 0; p < atlas.GetNumberOfPoints(); ++p)
    {
        int index = -1;
        int kind = 0;
        if (atlas.FindPrimitiveUsingPoint(p, index, kind, selection))
            add(p, CornerLabel(plane, p));
    }
    for (int d = 0; d < atlas.GetNumberOfDimensions(); ++d)
    {
        add(atlas.GetDimension(d).GetPointA(), "");
        add(atlas.GetDimension(d).GetPointB(), "");
    }
    for (int k = 3; k >= 0; --k)
        add(plane.GetPointIndex(k), kCornerLabels[k]);
}

// Lists a further specimen's points paired with listed atlas points, in its correspondence's pair order.
void ListSpecimen(const CLandmarkData& atlas, const CLandmarkData& own, CSpecimenPoints& target,
                  const std::set<int>& allowed)
{
    std::set<int> added;
    ForEachPairedPoint(atlas, own,
                       [&](int point, int atlasPoint)
                       { AddExportPoint(point, atlasPoint, own, target, allowed, added, ""); });
}

} // namespace

bool ExtractLandmarkPoints(const CMeshBlend::CMeshInterface& atlas, const CMeshBlend::CMeshList& others,
                           const CPrimitiveSelection* selection, std::vector<CSpecimenPoints>& out,
                           const CProgressManager& /*progress*/, CMeshBlend::CMeshList* sources,
                           const ReportFunction& report)
{
    out.clear();
    std::vector<CMeshBlend::CMeshData> specimens;
    std::vector<int> repeats;
    if (!LoadExportSpecimens(atlas, others, nullptr, specimens, sources, repeats, report))
        return false;
    out.resize(specimens.size());
    CLandmarkData& atlasData = specimens[0].GetLandmarks();
    std::set<int> allowed;
    ListAtlas(atlasData, selection, out[0], allowed);
    for (std::size_t i = 1; i < specimens.size(); ++i)
    {
        CLandmarkData& own = specimens[i].GetLandmarks();
        PairLandmarkSets(atlasData, own, selection, nullptr);
        ListSpecimen(atlasData, own, out[i], allowed);
    }
    RemoveRepeats(repeats, out);
    if (sources)
    {
        for (auto it = repeats.rbegin(); it != repeats.rend(); ++it)
            sources->Remove(*it);
    }
    return true;
}
