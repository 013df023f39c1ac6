#include "pluginhost/FindUnpairedTargetLandmarks.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveLabel.h"
#include "landmarks/CPrimitiveSelection.h"
#include "landmarks/ForEachPairedPoint.h"
#include "landmarks/PairLandmarkSets.h"
#include "pluginhost/CPluginOperationHelperImplementation.h"
#include "pluginhost/LandmarkNumber.h"
#include "pluginhost/PairsWithTemplate.h"
#include "pluginhost/TemplateEdgeOnTarget.h"
#include "project/CMeshDatabase.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{

using TessorelPlugin::MESH;
using Point = Toolbox::CPoint<float>;

enum Kind
{
    kSingle,
    kCurve,
    kPatch,
    kKinds
};
constexpr char kLetters[kKinds] = {'s', 'c', 'p'};

std::string Label(int kind, int index)
{
    return kLetters[kind] + std::to_string(index + 1);
}

// The label the panes give the atlas primitive that uses point ("s7"); its number when none does.
std::string AtlasLabel(const CLandmarkData& atlas, int point, const CPrimitiveSelection* selection, int& kind)
{
    int index = -1;
    int found = 0;
    kind = -1;
    if (!atlas.FindPrimitiveUsingPoint(point, index, found, selection) || found < 1 || found > 3)
        return std::to_string(point + 1);
    kind = found - 1;
    return Label(kind, index);
}

using CPairs = CTemplatePairs;

// The selection's list of a kind; null without a selection (every primitive counts).
const std::vector<int>* Listed(const CPrimitiveSelection* selection, int kind)
{
    if (selection == nullptr)
        return nullptr;
    return kind == kSingle  ? &selection->singlePoints
           : kind == kCurve ? &selection->curves
                            : &selection->patches;
}

bool IsSelected(const CPrimitiveSelection* selection, int kind, int atlasIndex)
{
    const std::vector<int>* list = Listed(selection, kind);
    return list == nullptr || std::find(list->begin(), list->end(), atlasIndex) != list->end();
}

// A target primitive that took no part, with the places it covers: a single point's position, a curve's
// samples through its three points, a patch's nine points.
struct SUnpaired
{
    int kind;
    int index;
    std::vector<Point> places;
};

bool IsPlaced(const CLandmarkPoint& p)
{
    return !p.missing && IsFinite(p.position);
}

std::vector<Point> CurvePlaces(const CLandmarkData& data, const CCurve& curve)
{
    std::vector<Point> places;
    const CLandmarkPoint& a = data.GetPoint(curve.GetPointIndex(0));
    const CLandmarkPoint& m = data.GetPoint(curve.GetPointIndex(1));
    const CLandmarkPoint& b = data.GetPoint(curve.GetPointIndex(2));
    if (!IsPlaced(a) || !IsPlaced(m) || !IsPlaced(b))
        return places;
    // The quadratic through the ends at 0 and 1 and the middle at 0.5.
    constexpr int kSamples = 32;
    for (int k = 0; k <= kSamples; ++k)
    {
        const float t = static_cast<float>(k) / kSamples;
        const float wa = 2 * (t - 0.5f) * (t - 1), wm = -4 * t * (t - 1), wb = 2 * t * (t - 0.5f);
        places.push_back(Point(wa * a.position.x + wm * m.position.x + wb * b.position.x,
                               wa * a.position.y + wm * m.position.y + wb * b.position.y,
                               wa * a.position.z + wm * m.position.z + wb * b.position.z));
    }
    return places;
}

// The complete target primitives of the kinds the operation took that are not paired with the template; a
// single point on a point that reached the plug-in through a paired curve or patch, or one of pairedInPlace
// (single point indices), is not one of them.
std::vector<SUnpaired> UnpairedPrimitives(const CLandmarkData& atlas, const CLandmarkData& target,
                                          const CPairs& pairs, const CPrimitiveSelection* selection,
                                          const std::set<int>& pairedInPlace)
{
    std::set<int> pairedPoints;
    CLandmarkData atlasView = atlas;
    CLandmarkData view = target;
    PairLandmarkSets(atlasView, view, nullptr, nullptr);
    ForEachPairedPoint(atlasView, view,
                       [&](int own, int atlasPoint)
                       {
                           if (own >= 0 && atlasPoint >= 0)
                               pairedPoints.insert(own);
                       });
    std::vector<SUnpaired> unpaired;
    auto taken = [&](int kind)
    { return Listed(selection, kind) == nullptr || !Listed(selection, kind)->empty(); };
    for (int i = 0; taken(kSingle) && i < target.GetNumberOfSinglePoints(); ++i)
    {
        const CSingleLandmarkPoint& single = target.GetSinglePoint(i);
        if (!single.IsComplete() || pairs[kSingle].count(i) || pairedPoints.count(single.GetPointIndex()) ||
            pairedInPlace.count(i))
            continue;
        const CLandmarkPoint& p = target.GetPoint(single.GetPointIndex());
        unpaired.push_back({kSingle, i, IsPlaced(p) ? std::vector<Point>{p.position} : std::vector<Point>{}});
    }
    for (int i = 0; taken(kCurve) && i < target.GetNumberOfCurves(); ++i)
        if (target.GetCurve(i).IsComplete() && !pairs[kCurve].count(i))
            unpaired.push_back({kCurve, i, CurvePlaces(target, target.GetCurve(i))});
    for (int i = 0; taken(kPatch) && i < target.GetNumberOfPatches(); ++i)
    {
        const CPatch& patch = target.GetPatch(i);
        if (!patch.IsComplete() || pairs[kPatch].count(i))
            continue;
        SUnpaired one{kPatch, i, {}};
        for (const int point : patch.GetPointIndices())
            if (IsPlaced(target.GetPoint(point)))
                one.places.push_back(target.GetPoint(point).position);
        unpaired.push_back(one);
    }
    return unpaired;
}

// One target as the note reads it: its landmarks as the plug-in met them; the points the plug-in stored
// for it and the single points paired in place (own, template's), when they were written back.
struct STarget
{
    int itemId = 0;
    std::string name;
    CLandmarkData data;
    CPairs pairs;
    const TessorelPlugin::LANDMARKPOINTS* stored = nullptr;
    std::vector<std::pair<int, int>> pairedInPlace;
    const MESH* mesh = nullptr;
};

// The landing of stored point p; false when no unpaired primitive lies within one template edge length.
bool FindLanding(const TessorelPlugin::POINT& p, const CLandmarkData& atlas,
                 const std::vector<SUnpaired>& unpaired, const CPrimitiveSelection* selection, float edge,
                 CUnpairedTargetNote::CLanding& landing)
{
    const Point position(p.x, p.y, p.z);
    const SUnpaired* nearest = nullptr;
    float distance = INFINITY;
    for (const SUnpaired& own : unpaired)
        for (const Point& place : own.places)
            if (const float d = (place - position).Length(); d < distance)
                distance = d, nearest = &own;
    if (nearest == nullptr || !(distance <= edge))
        return false;
    int kind = -1;
    landing.landmark = AtlasLabel(atlas, static_cast<int>(LandmarkNumber(p.name) - 1), selection, kind);
    landing.own = Label(nearest->kind, nearest->index);
    landing.edges = distance / edge;
    landing.sameKind = nearest->kind == kind;
    landing.single = kind == kSingle;
    return true;
}

// The landings of the points the write-back stored for target of template landmarks it lacked: one per
// template landmark and own primitive (a curve's or patch's points land near one another), at the nearest
// of its points. pairedAtlas: the atlas points whose single points were paired in place.
std::vector<CUnpairedTargetNote::CLanding> FindLandings(const STarget& target, const CLandmarkData& atlas,
                                                        const CPrimitiveSelection* selection,
                                                        const std::vector<SUnpaired>& unpaired, float edge,
                                                        std::set<int> pairedAtlas)
{
    std::vector<CUnpairedTargetNote::CLanding> landings;
    if (!(edge > 0) || target.stored == nullptr)
        return landings;
    // Paired atlas points are not new, and those paired in place were not copied.
    CLandmarkData atlasView = atlas;
    CLandmarkData view = target.data;
    PairLandmarkSets(atlasView, view, selection, nullptr);
    ForEachPairedPoint(atlasView, view,
                       [&](int own, int atlasPoint)
                       {
                           if (own >= 0 && atlasPoint >= 0)
                               pairedAtlas.insert(atlasPoint);
                       });
    for (std::int32_t i = 0; i < target.stored->points.count; ++i)
    {
        const TessorelPlugin::POINT& p = target.stored->points.data[i];
        const long n = LandmarkNumber(p.name);
        CUnpairedTargetNote::CLanding landing;
        if (n < 1 || n > atlas.GetNumberOfPoints() || pairedAtlas.count(static_cast<int>(n - 1)) ||
            p.missing || !FindLanding(p, atlas, unpaired, selection, edge, landing))
            continue;
        const auto said =
            std::find_if(landings.begin(), landings.end(),
                         [&](const CUnpairedTargetNote::CLanding& other)
                         { return other.landmark == landing.landmark && other.own == landing.own; });
        if (said == landings.end())
            landings.push_back(landing);
        else
            said->edges = std::min(said->edges, landing.edges);
    }
    return landings;
}

// The target's complete flexible patches, when the operation took flexible patches and hands each target
// its control points: the plug-in receives only the points of single points, curves and patches the target
// has paired, so a flexible patch of the target takes no part, paired or not (the template's is placed anew,
// and added only where the target lacks it).
std::vector<std::string> FlexiblePatchLabels(const CLandmarkData& target,
                                             const CPrimitiveSelection* selection)
{
    std::vector<std::string> labels;
    if (selection != nullptr && selection->flexiblePatches.empty())
        return labels;
    for (int i = 0; i < target.GetNumberOfFlexiblePatches(); ++i)
        if (target.GetFlexiblePatch(i).IsComplete())
            labels.push_back(CPrimitiveLabel::Format(CPrimitiveLabel::kFlexiblePatch, i));
    return labels;
}

// The note for one target. dropped: its paired primitives the plug-in did not receive because another
// target lacks their partners, and those targets. Each unpaired primitive gets one piece of advice: where a
// transferred landmark landed near it, the landing's (pairing it in Edit > Correspondences would need the
// transferred copy gone first), else to pair it.
CUnpairedTargetNote NoteTarget(const STarget& target, const CLandmarkData& atlas,
                               const CPrimitiveSelection* selection, const MESH* templateMesh,
                               const std::vector<std::string>& dropped,
                               const std::vector<std::string>& lacking, bool controlPointsOnly)
{
    std::set<int> ownPairedInPlace, atlasPairedInPlace;
    for (const auto& [own, templateSingle] : target.pairedInPlace)
    {
        ownPairedInPlace.insert(own);
        if (templateSingle >= 0 && templateSingle < atlas.GetNumberOfSinglePoints())
            atlasPairedInPlace.insert(atlas.GetSinglePoint(templateSingle).GetPointIndex());
    }
    const std::vector<SUnpaired> unpaired =
        UnpairedPrimitives(atlas, target.data, target.pairs, selection, ownPairedInPlace);
    const float edge =
        target.stored != nullptr && !unpaired.empty() && templateMesh != nullptr && target.mesh != nullptr
            ? TemplateEdgeOnTarget(*templateMesh, *target.mesh)
            : 0.0f;
    CUnpairedTargetNote note;
    note.itemId = target.itemId;
    note.name = target.name;
    note.landings = FindLandings(target, atlas, selection, unpaired, edge, atlasPairedInPlace);
    for (const SUnpaired& own : unpaired)
    {
        const std::string label = Label(own.kind, own.index);
        const bool landed =
            std::any_of(note.landings.begin(), note.landings.end(),
                        [&](const CUnpairedTargetNote::CLanding& landing) { return landing.own == label; });
        (landed ? note.landedNear : note.toPair).push_back(label);
    }
    note.dropped = dropped;
    note.lacking = lacking;
    if (controlPointsOnly)
        note.flexiblePatches = FlexiblePatchLabels(target.data, selection);
    return note;
}

// The item and its landmarks as the plug-in met them: as the write-back read them when it wrote the item.
std::unique_ptr<CMeshBlend::CMeshDatabase> ReadItem(const CPluginOperationHelperImplementation& host, int id,
                                                    CLandmarkData& data)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> item(CMeshBlend::CMeshDatabase::Create(id, host.database));
    bool newerVersion = false;
    if (!item || !item->ReadLandmarks(data, newerVersion))
        return nullptr;
    if (const auto written = host.GetLandmarksWritten().find(id); written != host.GetLandmarksWritten().end())
        data = written->second.before;
    // Correspondences are found by the other item's name.
    data.SetModelName(item->GetName());
    return item;
}

// For each target, its selected paired primitives whose template partner another target has not paired
// (labels), and the names of those other targets.
void FindDroppedByOthers(const std::vector<STarget>& targets, const CPrimitiveSelection* selection,
                         std::vector<std::vector<std::string>>& dropped,
                         std::vector<std::vector<std::string>>& lacking)
{
    dropped.assign(targets.size(), {});
    lacking.assign(targets.size(), {});
    for (std::size_t t = 0; t < targets.size(); ++t)
        for (int kind = 0; kind < kKinds; ++kind)
            for (const auto& ownAndPartner : targets[t].pairs[kind])
            {
                const auto own = ownAndPartner.first;
                const auto partner = ownAndPartner.second;
                if (!IsSelected(selection, kind, partner))
                    continue;
                bool missed = false;
                for (std::size_t u = 0; u < targets.size(); ++u)
                {
                    const auto& theirs = targets[u].pairs[kind];
                    if (u == t || std::any_of(theirs.begin(), theirs.end(),
                                              [&](const auto& pair) { return pair.second == partner; }))
                        continue;
                    missed = true;
                    if (std::find(lacking[t].begin(), lacking[t].end(), targets[u].name) == lacking[t].end())
                        lacking[t].push_back(targets[u].name);
                }
                if (missed)
                    dropped[t].push_back(Label(kind, own));
            }
}

} // namespace

std::vector<CUnpairedTargetNote>
FindUnpairedTargetLandmarks(const CPluginOperationHelperImplementation& host,
                            const TessorelPlugin::Vector<TessorelPlugin::MESH>& meshes,
                            const TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>& sets,
                            const CPrimitiveSelection* selection, bool commonPairsOnly)
{
    const std::int32_t setCount = sets.data != nullptr ? sets.count : 0;
    const std::int32_t meshCount = meshes.data != nullptr ? meshes.count : 0;
    if (host.database == nullptr || setCount < 2)
        return {};
    CLandmarkData atlas;
    if (!ReadItem(host, host.atlasId, atlas))
        return {};
    std::vector<STarget> targets;
    for (std::int32_t g = 1; g < setCount; ++g)
    {
        const int id = sets.data[g].itemId;
        if (id == 0 || id == host.atlasId)
            continue;
        STarget target;
        const auto item = ReadItem(host, id, target.data);
        if (!item)
            continue;
        target.itemId = id;
        target.name = item->GetName();
        // Paired at all, whatever the selection: a pair the user left out of the run is the user's choice.
        target.pairs = PairsWithTemplate(atlas, target.data, nullptr);
        const auto stored = host.GetStoredPointSets().find(id);
        const auto written = host.GetLandmarksWritten().find(id);
        if (stored != host.GetStoredPointSets().end() && written != host.GetLandmarksWritten().end())
        {
            target.stored = &stored->second;
            target.pairedInPlace = written->second.pairedOwn;
        }
        target.mesh = g < meshCount ? &meshes.data[g] : nullptr;
        targets.push_back(std::move(target));
    }
    std::vector<std::vector<std::string>> dropped(targets.size()), lacking(targets.size());
    if (commonPairsOnly && targets.size() > 1)
        FindDroppedByOthers(targets, selection, dropped, lacking);
    std::vector<CUnpairedTargetNote> notes;
    for (std::size_t t = 0; t < targets.size(); ++t)
    {
        CUnpairedTargetNote note =
            NoteTarget(targets[t], atlas, selection, meshCount > 0 ? &meshes.data[0] : nullptr, dropped[t],
                       lacking[t], !commonPairsOnly);
        if (!note.Describe().empty())
            notes.push_back(std::move(note));
    }
    return notes;
}
