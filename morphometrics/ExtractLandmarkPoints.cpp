#include "morphometrics/ExtractLandmarkPoints.h"

#include "morphometrics/AddExportPoint.h"
#include "morphometrics/LoadExportSpecimens.h"

#include "project/CMeshData.h"
#include "project/CMeshList.h"

#include "landmarks/CPrimitiveLabel.h"
#include "landmarks/ForEachPairedPoint.h"
#include "landmarks/ResolveOldPatchTurns.h"
#include "landmarks/PairLandmarkSets.h"

#include <map>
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

// The label of an atlas point used by a primitive of the selection: its base-plane corner's, else the label
// of the first primitive using it (" s3", " p1", " f1"), so that a plug-in can name what the user placed
// by the labels the panes show; empty for a point only a dimension uses.
std::string PointLabel(const CLandmarkData& atlas, int point, int index, int kind)
{
    const std::string corner = CornerLabel(atlas.GetBasePlane(), point);
    if (!corner.empty() || CPrimitiveLabel::LetterOfKind(kind) == 0)
        return corner;
    return " " + CPrimitiveLabel::Format(kind, index);
}

// Lists the atlas's points and fills allowed with them; labels receives the label of each listed point
// that has one.
void ListAtlas(const CLandmarkData& atlas, const CPrimitiveSelection* selection, CSpecimenPoints& target,
               std::set<int>& allowed, std::map<int, std::string>& labels)
{
    std::set<int> added;
    auto add = [&](int point, const std::string& label)
    {
        if (point < 0)
            return;
        allowed.insert(point);
        if (!added.count(point) && !label.empty())
            labels[point] = label;
        AddExportPoint(point, point, atlas, target, allowed, added, label);
    };
    const CBasePlane& plane = atlas.GetBasePlane();
    for (int p = 0; p < atlas.GetNumberOfPoints(); ++p)
    {
        int index = -1;
        int kind = 0;
        if (atlas.FindPrimitiveUsingPoint(p, index, kind, selection))
            add(p, PointLabel(atlas, p, index, kind));
    }
    for (int d = 0; d < atlas.GetNumberOfDimensions(); ++d)
    {
        add(atlas.GetDimension(d).GetPointA(), "");
        add(atlas.GetDimension(d).GetPointB(), "");
    }
    for (int k = 3; k >= 0; --k)
        add(plane.GetPointIndex(k), kCornerLabels[k]);
}

// Lists a further specimen's points paired with listed atlas points, in its correspondence's pair order,
// each named as the atlas's row of its atlas point.
void ListSpecimen(const CLandmarkData& atlas, const CLandmarkData& own, CSpecimenPoints& target,
                  const std::set<int>& allowed, const std::map<int, std::string>& labels)
{
    std::set<int> added;
    ForEachPairedPoint(atlas, own,
                       [&](int point, int atlasPoint)
                       {
                           const auto label = labels.find(atlasPoint);
                           AddExportPoint(point, atlasPoint, own, target, allowed, added,
                                          label != labels.end() ? label->second : std::string());
                       });
}

} // namespace

bool ExtractLandmarkPoints(const CMeshBlend::CMeshInterface& atlas, const CMeshBlend::CMeshList& others,
                           const CPrimitiveSelection* selection, std::vector<CSpecimenPoints>& out,
                           const CProgressManager& progress, CMeshBlend::CMeshList* sources,
                           const ReportFunction& report)
{
    out.clear();
    std::vector<CMeshBlend::CMeshData> specimens;
    std::vector<int> repeats;
    if (!LoadExportSpecimens(atlas, others, nullptr, specimens, sources, repeats, report, progress))
        return false;
    out.resize(specimens.size());
    CLandmarkData& atlasData = specimens[0].GetLandmarks();
    std::set<int> allowed;
    std::map<int, std::string> labels;
    ListAtlas(atlasData, selection, out[0], allowed, labels);
    for (std::size_t i = 1; i < specimens.size(); ++i)
    {
        CLandmarkData& own = specimens[i].GetLandmarks();
        const std::string turns = DescribeOldPatchTurns(atlasData.GetModelName(), own.GetModelName(),
                                                        ResolveOldPatchTurns(atlasData, own), "export");
        if (!turns.empty())
        {
            ReportMessage(report, turns);
            out.clear();
            return false;
        }
        PairLandmarkSets(atlasData, own, selection, nullptr);
        ListSpecimen(atlasData, own, out[i], allowed, labels);
    }
    RemoveRepeats(repeats, out);
    if (sources)
    {
        for (auto it = repeats.rbegin(); it != repeats.rend(); ++it)
            sources->Remove(*it);
    }
    return true;
}
