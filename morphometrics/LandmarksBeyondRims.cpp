/*
 * Finds the landmark points that hang past the scan's open rim by narrowing a list in steps. The
 * distinct present points are gathered with their indices, those off the mesh are kept, and these
 * are tested against their nearest rim edge. The indices that pass form a set, with which the
 * landmark data is gone through a second time to name the primitives that hold them.
 */
#include "morphometrics/LandmarksBeyondRims.h"
#include "morphometrics/RimEdges.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMesh.h"
#include "toolbox/FindOffSurfacePoints.h"
#include "toolbox/PointSegmentDistance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <unordered_map>

namespace
{

using Point = Toolbox::CPoint<float>;

// The present surface points of data (those PresentSurfacePoints gives) with their point indices.
std::vector<std::pair<int, Point>> IndexedSurfacePoints(const CLandmarkData& data)
{
    // A set, since primitives may share a point: an index is kept once, so no point is measured or
    // counted twice.
    std::set<int> indices;
    const auto collect = [&](const CLandmarkElement& element)
    {
        std::vector<int> held;
        if (element.IsComplete())
            element.CollectPointIndices(held);
        for (const int i : held)
            if (i >= 0 && i < data.GetNumberOfPoints() && !data.GetPoint(i).missing)
                indices.insert(i);
    };
    for (int i = 0; i < data.GetNumberOfSinglePoints(); ++i)
        collect(data.GetSinglePoint(i));
    for (int i = 0; i < data.GetNumberOfCurves(); ++i)
        collect(data.GetCurve(i));
    for (int i = 0; i < data.GetNumberOfPatches(); ++i)
        collect(data.GetPatch(i));
    std::vector<std::pair<int, Point>> points;
    for (const int i : indices)
        points.emplace_back(i, data.GetPoint(i).position);
    return points;
}

// Appends the names of the complete primitives of data that hold a point of beyond.
void NamePrimitives(const CLandmarkData& data, const std::set<int>& beyond, std::vector<std::string>& names)
{
    // An unnamed primitive is named by its number in its list.
    const auto name = [&](const CLandmarkElement& element, const char* kind, int number)
    {
        std::vector<int> held;
        if (element.IsComplete())
            element.CollectPointIndices(held);
        // One point beyond is enough to name a primitive, and a shared point names all its
        // holders.
        if (std::any_of(held.begin(), held.end(), [&](int i) { return beyond.count(i) > 0; }))
            names.push_back(
                std::string(kind) + " " +
                (element.GetName().empty() ? std::to_string(number) : "\"" + element.GetName() + "\""));
    };
    for (int i = 0; i < data.GetNumberOfSinglePoints(); ++i)
        name(data.GetSinglePoint(i), "point", i + 1);
    for (int i = 0; i < data.GetNumberOfCurves(); ++i)
        name(data.GetCurve(i), "curve", i + 1);
    for (int i = 0; i < data.GetNumberOfPatches(); ++i)
        name(data.GetPatch(i), "patch", i + 1);
}

} // namespace

CLandmarksBeyondRims FindLandmarksBeyondRims(const CMesh& mesh, const CLandmarkData& data, float tolerance,
                                             float size)
{
    CLandmarksBeyondRims found;
    const std::vector<std::pair<int, Point>> indexed = IndexedSurfacePoints(data);
    std::vector<Point> points;
    for (const auto& [index, position] : indexed)
        points.push_back(position);
    const std::vector<COffSurfacePoint> off = FindOffSurfacePoints(mesh, points, tolerance, true);
    found.points = static_cast<int>(off.size());
    const std::vector<CRimEdge> rim = RimEdges(mesh);
    // Without a rim only points is filled; beyond stays 0, so AllBeyond is false.
    if (rim.empty())
        return found;
    std::set<int> beyond;
    for (const COffSurfacePoint& point : off)
    {
        // The rim belongs to the surface, so a point is no nearer to it than to the mesh: points
        // that would fail the size test below are spared the pass over the edges. The negated form
        // also skips a NaN distance.
        if (!(point.distance <= size))
            continue;
        const CRimEdge* nearest = nullptr;
        float least = INFINITY;
        for (const CRimEdge& edge : rim)
            if (const float d = PointSegmentDistance(point.position, edge.a, edge.b); d < least)
                least = d, nearest = &edge;
        // The sign tells the side: with nearest->a at the origin and out (1, 0, 0), a point at (2,
        // 0, 1) gives 2 and is beyond, one at (-2, 0, 1) gives -2 and is not.
        if (nearest && (point.position - nearest->a).Dot(nearest->out) > 0 && least <= size)
        {
            // point.index counts in points, which runs parallel to indexed; first turns it back
            // into the index in data.
            beyond.insert(indexed[static_cast<std::size_t>(point.index)].first);
            found.farthest = std::max(found.farthest, least);
        }
    }
    found.beyond = static_cast<int>(beyond.size());
    NamePrimitives(data, beyond, found.names);
    return found;
}
