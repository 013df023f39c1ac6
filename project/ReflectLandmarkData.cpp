#include "project/ReflectLandmarkData.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMesh.h"

#include <algorithm>
#include <numeric>

const char* const kReflectRelabelQuestion =
    "Reflecting the landmark primitives will change the relative positions of the primitives with respect to "
    "the atlas. Tessorel can try to determine how the primitives were reflected and fix them, however, this "
    "does not always work correctly.\r\n\r\nDo you want Tessorel to try to fix the reflected primitives (if "
    "you're not sure, select YES)?";

namespace
{

using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

bool HasCompleteBasePlane(const CLandmarkData& data)
{
    const CBasePlane& plane = data.GetBasePlane();
    if (!plane.IsComplete())
        return false;
    for (const int index : plane.GetPointIndices())
        if (index < 0 || index >= data.GetNumberOfPoints())
            return false;
    return true;
}

CLandmarkPoint Mirror(CLandmarkPoint point)
{
    point.position.x = -point.position.x;
    point.rayOrigin.x = -point.rayOrigin.x;
    point.rayDirection.x = -point.rayDirection.x;
    point.normal.x = -point.normal.x;
    return point;
}

Point FrameCoordinates(const CReflectionFrame& f, const Point& p)
{
    const Vector d = p - f.centre;
    return Point(d.Dot(f.A) / f.A.Dot(f.A), d.Dot(f.N) / f.N.Dot(f.N), d.Dot(f.C) / f.C.Dot(f.C));
}

Point FromFrame(const CReflectionFrame& f, const Point& c)
{
    return f.centre + f.A * c.x + f.N * c.y + f.C * c.z;
}

float Distance(const Point& a, const Point& b)
{
    return (a - b).Length();
}

// Each mirrored point, nearest pairs first, takes the nearest unmirrored index not yet taken.
std::vector<int> MatchNearestFirst(const std::vector<Point>& unmirrored, const std::vector<Point>& mirrored)
{
    const std::size_t n = mirrored.size();
    std::vector<std::vector<std::pair<float, int>>> candidates(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        for (std::size_t j = 0; j < n; ++j)
            candidates[i].emplace_back(Distance(mirrored[i], unmirrored[j]), static_cast<int>(j));
        std::stable_sort(candidates[i].begin(), candidates[i].end());
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b)
                     { return candidates[a].front().first < candidates[b].front().first; });
    std::vector<bool> taken(n, false);
    std::vector<int> assigned(n, -1);
    for (const std::size_t i : order)
        for (const auto& [distance, j] : candidates[i])
            if (!taken[static_cast<std::size_t>(j)])
            {
                taken[static_cast<std::size_t>(j)] = true;
                assigned[i] = j;
                break;
            }
    return assigned;
}

} // namespace

CReflectionFrame ComputeReflectionFrame(const std::array<int, 4>& indices, const std::vector<Point>& points)
{
    const Point& c0 = points[static_cast<std::size_t>(indices[0])];
    const Point& c1 = points[static_cast<std::size_t>(indices[1])];
    const Point& c2 = points[static_cast<std::size_t>(indices[2])];
    const Point& c3 = points[static_cast<std::size_t>(indices[3])];
    CReflectionFrame frame;
    frame.A = ((c1 - c0) + (c3 - c2)) * 0.5f;
    frame.N = (CrossProduct(c1 - c0, c2 - c0) + CrossProduct(c3 - c1, c0 - c1) +
               CrossProduct(c2 - c3, c1 - c3) + CrossProduct(c0 - c2, c3 - c2)) *
              0.25f;
    frame.C = CrossProduct(frame.A, frame.N);
    frame.A.Normalize();
    frame.N.Normalize();
    frame.C.Normalize();
    Point sum = c0;
    for (const Point* c : {&c1, &c2, &c3})
    {
        sum.x += c->x;
        sum.y += c->y;
        sum.z += c->z;
    }
    frame.centre = Point(sum.x / 4, sum.y / 4, sum.z / 4);
    return frame;
}

bool ReflectLandmarkData(CLandmarkData& data, std::vector<Point>& unmirrored, std::vector<Point>& mirrored,
                         bool write, bool rebuild)
{
    if (!HasCompleteBasePlane(data))
        return false;
    const int n = data.GetNumberOfPoints();
    unmirrored.assign(static_cast<std::size_t>(n), Point());
    mirrored.assign(static_cast<std::size_t>(n), Point());
    for (int i = 0; i < n; ++i)
    {
        const CLandmarkPoint reflected = Mirror(data.GetPoint(i));
        unmirrored[static_cast<std::size_t>(i)] = data.GetPoint(i).position;
        mirrored[static_cast<std::size_t>(i)] = reflected.position;
        if (write)
            data.SetPoint(i, reflected, false);
    }
    const std::array<int, 4>& indices = data.GetBasePlane().GetPointIndices();
    const CReflectionFrame frame1 = ComputeReflectionFrame(indices, unmirrored);
    CReflectionFrame frame2 = ComputeReflectionFrame(indices, mirrored);
    frame2.A = frame2.A * -1.0f;
    frame2.N = frame2.N * -1.0f;
    for (std::size_t i = 0; i < unmirrored.size(); ++i)
    {
        unmirrored[i] = FrameCoordinates(frame1, unmirrored[i]);
        mirrored[i] = FrameCoordinates(frame2, mirrored[i]);
        if (rebuild)
        {
            unmirrored[i] = FromFrame(frame1, unmirrored[i]);
            mirrored[i] = FromFrame(frame1, mirrored[i]);
        }
    }
    return true;
}

void ReflectSpecimenLandmarks(CLandmarkData& data, const std::function<bool()>& askRelabel)
{
    std::vector<Point> unmirrored;
    std::vector<Point> mirrored;
    if (!ReflectLandmarkData(data, unmirrored, mirrored, true, false))
    {
        // Without a base plane there is no frame to relabel in: the points are only mirrored.
        for (int i = 0; i < data.GetNumberOfPoints(); ++i)
            data.SetPoint(i, Mirror(data.GetPoint(i)), false);
        return;
    }
    if (!askRelabel || !askRelabel())
        return;
    const std::vector<int> assigned = MatchNearestFirst(unmirrored, mirrored);
    const std::vector<CLandmarkPoint> copy = data.GetPoints();
    for (std::size_t i = 0; i < assigned.size(); ++i)
        if (assigned[i] != static_cast<int>(i))
            data.SetPoint(static_cast<int>(i), copy[static_cast<std::size_t>(assigned[i])], false);
}

void MirrorMesh(CMesh& mesh)
{
    static const int kReversed[3] = {0, 2, 1};
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        mesh.GetVertex(v).x = -mesh.GetVertex(v).x;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        mesh.GetTriangle(t).Permute(kReversed);
}
