/*
 * Builds a text with one line for each target that holds landmarks not paired with the template.
 * The entry function reads the atlas once, then reads each target, and hands both to
 * DescribeTarget with the points the plug-in stored for that target. DescribeTarget pairs copies
 * of the two landmark sets, names the primitives left over, and then looks for stored points that
 * landed close to one of them. Closeness is measured against the template's mean edge length
 * scaled to the target's size; where that length is 0, the search is skipped and only the unpaired
 * landmarks are named.
 */
#include "pluginhost/DescribeUnpairedTargetLandmarks.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/ForEachPairedPoint.h"
#include "landmarks/PairLandmarkSets.h"
#include "pluginhost/CPluginOperationHelperImplementation.h"
#include "pluginhost/LandmarkNumber.h"
#include "project/CMeshDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{

using TessorelPlugin::MESH;

// The label the panes give the selected single point, curve or patch that uses point ("s4", "c2",
// "p1"); "" for a point of none.
std::string PrimitiveLabel(const CLandmarkData& data, int point, const CPrimitiveSelection* selection)
{
    int index = -1;
    int kind = 0;
    if (!data.FindPrimitiveUsingPoint(point, index, kind, selection))
        return "";
    // Labels count from 1 while indices count from 0, so index 3 of kind 1 is "s4". Any other kind
    // yields "", which callers treat as no label.
    const char* letter = kind == 1 ? "s" : kind == 2 ? "c" : kind == 3 ? "p" : nullptr;
    return letter != nullptr ? letter + std::to_string(index + 1) : std::string();
}

Toolbox::CPoint<float> PositionOf(const TessorelPlugin::MESHPOINT& p)
{
    return Toolbox::CPoint<float>(p.x, p.y, p.z);
}

// The mean squared distance of the mesh's points from their centroid (0 without points).
double Spread(const MESH& mesh)
{
    const std::int32_t count = mesh.points.data != nullptr ? mesh.points.count : 0;
    if (count <= 0)
        return 0;
    // The first pass leaves plain sums in c, which the second divides by count. Doubles keep the
    // float coordinates of a large mesh from losing digits as they add up. Points at x = 0 and x =
    // 2 have their centroid at 1 and a spread of 1.
    double c[3] = {0, 0, 0};
    for (std::int32_t i = 0; i < count; ++i)
        c[0] += mesh.points.data[i].x, c[1] += mesh.points.data[i].y, c[2] += mesh.points.data[i].z;
    double sum = 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const double dx = mesh.points.data[i].x - c[0] / count, dy = mesh.points.data[i].y - c[1] / count,
                     dz = mesh.points.data[i].z - c[2] / count;
        sum += dx * dx + dy * dy + dz * dz;
    }
    return sum / count;
}

// The mean length of the triangles' edges (0 without a triangle whose corners are points of the mesh).
double MeanEdgeLength(const MESH& mesh)
{
    const std::int32_t points = mesh.points.data != nullptr ? mesh.points.count : 0;
    const std::int32_t triangles = mesh.triangles.data != nullptr ? mesh.triangles.count : 0;
    double sum = 0;
    long edges = 0;
    for (std::int32_t t = 0; t < triangles; ++t)
    {
        const auto& index = mesh.triangles.data[t].index;
        bool inside = true;
        // A triangle with even one corner outside the point array is left out whole, since its
        // indices are used to read the points below.
        for (const std::int32_t v : index)
            inside = inside && v >= 0 && v < points;
        if (!inside)
            continue;
        // The modulo closes the triangle: corners 0-1, 1-2, 2-0. An edge shared by two triangles
        // is counted once for each, in both the sum and the count.
        for (int c = 0; c < 3; ++c)
            sum += (PositionOf(mesh.points.data[index[c]]) - PositionOf(mesh.points.data[index[(c + 1) % 3]]))
                       .Length();
        edges += 3;
    }
    return edges > 0 ? sum / static_cast<double>(edges) : 0;
}

// The template's mean edge length in the target's units: the transfer measures both in frames where
// each mesh has unit spread.
float TemplateEdgeOnTarget(const MESH& templateMesh, const MESH& target)
{
    const double templateSpread = Spread(templateMesh);
    // Spread is a squared length, hence the root. With spreads 4 and 9 the scale is 1.5, so a mean
    // edge of 2 on the template becomes 3 on the target. A template without spread gives 0 instead
    // of a division by zero.
    return templateSpread > 0 ? static_cast<float>(MeanEdgeLength(templateMesh) *
                                                   std::sqrt(Spread(target) / templateSpread))
                              : 0.0f;
}

std::string EdgeLengths(float value)
{
    if (value < 0.001f)
        return "less than 0.001 edge lengths";
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", static_cast<double>(value));
    return std::string(text) + " edge lengths";
}

std::string Listed(const std::vector<std::string>& labels)
{
    std::string text;
    for (std::size_t i = 0; i < labels.size(); ++i)
        text += (i == 0 ? "" : i + 1 == labels.size() ? " and " : ", ") + labels[i];
    return text;
}

// One unpaired point with its primitive's label. A curve with three positioned points has three
// entries with the same label, so a landing near any of them counts.
struct SUnpaired
{
    int point;
    std::string label;
};

// The line for one target; "" when every landmark of it was received.
std::string DescribeTarget(const std::string& name, const CLandmarkData& atlas, const CLandmarkData& target,
                           const CPrimitiveSelection* selection, const TessorelPlugin::LANDMARKPOINTS* stored,
                           const MESH* templateMesh, const MESH* targetMesh)
{
    // The pairs the export read: both sides reconciled, restricted to the exported primitives.
    CLandmarkData atlasView = atlas;
    // Pairing works on copies, so the caller's atlas serves the next target unchanged. The point
    // indices found in the copies are used below on the originals, which relies on pairing keeping
    // the point numbering.
    CLandmarkData view = target;
    PairLandmarkSets(atlasView, view, selection, nullptr);
    std::set<int> pairedOwn, pairedAtlas;
    ForEachPairedPoint(atlasView, view,
                       [&](int own, int atlasPoint)
                       {
                           // A pair counts only with a point on both sides; a negative index means
                           // there is none.
                           if (own >= 0 && atlasPoint >= 0)
                               pairedOwn.insert(own), pairedAtlas.insert(atlasPoint);
                       });
    std::vector<std::string> labels;
    std::vector<SUnpaired> placed; // unpaired landmarks with a position
    for (int p = 0; p < target.GetNumberOfPoints(); ++p)
    {
        const std::string label = pairedOwn.count(p) ? std::string() : PrimitiveLabel(target, p, selection);
        if (label.empty())
            continue;
        // The points of one primitive share a label, which is listed once, in order of first
        // appearance. Every usable position still goes into placed.
        if (std::find(labels.begin(), labels.end(), label) == labels.end())
            labels.push_back(label);
        if (!target.GetPoint(p).missing && IsFinite(target.GetPoint(p).position))
            placed.push_back({p, label});
    }
    if (labels.empty())
        return "";
    const bool one = labels.size() == 1;
    std::string line = "\"" + name + "\": landmark" + (one ? " " : "s ") + Listed(labels) +
                       " took no part (not paired with the template: pair " + (one ? "it" : "them") +
                       " in Edit > Correspondences to use " + (one ? "it" : "them") + ")";
    // Both meshes are walked in full to get this length, so it is worked out only when there are
    // stored points and positions to compare.
    const float edge =
        stored != nullptr && !placed.empty() && templateMesh != nullptr && targetMesh != nullptr
            ? TemplateEdgeOnTarget(*templateMesh, *targetMesh)
            : 0.0f;
    // A positive edge implies that stored is not null, so this condition also guards the access to
    // its points.
    for (std::int32_t i = 0; edge > 0 && i < stored->points.count; ++i)
    {
        const TessorelPlugin::POINT& p = stored->points.data[i];
        const long n = LandmarkNumber(p.name);
        // The number in a stored point's name counts the atlas points from 1. The range check
        // comes before n - 1 is used as an index, and points the target already had paired are
        // skipped because they are not new to it.
        if (n < 1 || n > atlas.GetNumberOfPoints() || pairedAtlas.count(static_cast<int>(n - 1)) || p.missing)
            continue;
        const Toolbox::CPoint<float> position(p.x, p.y, p.z);
        const SUnpaired* nearest = nullptr;
        float distance = INFINITY;
        for (const SUnpaired& own : placed)
            if (const float d = (target.GetPoint(own.point).position - position).Length(); d < distance)
                distance = d, nearest = &own;
        // A distance that is not a number never passes d < distance, so nearest stays null and the
        // point is dropped.
        if (nearest == nullptr || !(distance <= edge))
            continue;
        std::string landmark = PrimitiveLabel(atlas, static_cast<int>(n - 1), selection);
        // An atlas point outside the selected primitives has no label and is named by its number
        // instead.
        if (landmark.empty())
            landmark = std::to_string(n);
        // Dividing by edge gives a value from 0 to 1: a distance of 0.5 with an edge of 2 reads
        // "0.25 edge lengths".
        line += "; landmark " + landmark + " was placed " + EdgeLengths(distance / edge) +
                " from the target's own " + nearest->label + ", which is not paired: pair " + nearest->label +
                " with the template's " + landmark + " and run again, or delete one of them";
    }
    return line + ".";
}

std::unique_ptr<CMeshBlend::CMeshDatabase> ReadItem(const CPluginOperationHelperImplementation& host, int id,
                                                    CLandmarkData& data)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> item(CMeshBlend::CMeshDatabase::Create(id, host.database));
    bool newerVersion = false;
    // Null covers both an item that could not be opened and landmarks that could not be read, so
    // callers need a single test.
    if (!item || !item->ReadLandmarks(data, newerVersion))
        return nullptr;
    // Correspondences are found by the other item's name.
    data.SetModelName(item->GetName());
    return item;
}

} // namespace

std::string DescribeUnpairedTargetLandmarks(const CPluginOperationHelperImplementation& host,
                                            const TessorelPlugin::Vector<TessorelPlugin::MESH>& meshes,
                                            const TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>& sets,
                                            const CPrimitiveSelection* selection)
{
    // A null array counts as empty whatever its count says. Set 0 is the template, so fewer than
    // two sets means there is no target.
    const std::int32_t setCount = sets.data != nullptr ? sets.count : 0;
    const std::int32_t meshCount = meshes.data != nullptr ? meshes.count : 0;
    if (host.database == nullptr || setCount < 2)
        return "";
    CLandmarkData atlas;
    if (!ReadItem(host, host.atlasId, atlas))
        return "";
    std::string text;
    for (std::int32_t g = 1; g < setCount; ++g)
    {
        const int id = sets.data[g].itemId;
        CLandmarkData target;
        if (id == 0 || id == host.atlasId)
            continue;
        // An unreadable target is passed over and the others are still described.
        const auto item = ReadItem(host, id, target);
        if (!item)
            continue;
        const auto stored = host.GetStoredPointSets().find(id);
        // Sets and meshes share the index g. A target without stored points or without a mesh
        // passes null, which costs it only the landing clauses. The pointer into the stored sets
        // is borrowed for this call.
        const std::string line = DescribeTarget(
            item->GetName(), atlas, target, selection,
            stored != host.GetStoredPointSets().end() ? &stored->second : nullptr,
            meshCount > 0 ? &meshes.data[0] : nullptr, g < meshCount ? &meshes.data[g] : nullptr);
        // The line break goes between lines only, so targets with nothing to say leave no blank
        // line.
        if (!line.empty())
            text += (text.empty() ? "" : "\r\n") + line;
    }
    return text;
}
