#pragma once

// The real scan of the transfer tests: tests/data/bunny.ply (the Stanford bunny, 1,839 vertices,
// closed; a copy with holes in its base as scans come), a rigid motion of it, and landmarks on its vertices.

#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

namespace TransferTestBunny
{

using Point = Toolbox::CPoint<float>;

// The scan as read from the test data; empty when the file cannot be read.
inline CMesh Load()
{
    CMesh mesh;
    std::string error;
    CPlyFile file;
    if (!file.Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", mesh, CProgressManager(), error))
        return CMesh();
    mesh.ComputeVertexNormals();
    return mesh;
}

// A turn of 0.7 rad about (1, 2, 2) / 3, then a move by (4, -3, 1.5).
inline Point Move(const Point& p)
{
    const double ax = 1.0 / 3, ay = 2.0 / 3, az = 2.0 / 3, angle = 0.7;
    const double c = std::cos(angle), s = std::sin(angle), dot = ax * p.x + ay * p.y + az * p.z;
    const double x = p.x * c + (ay * p.z - az * p.y) * s + ax * dot * (1 - c);
    const double y = p.y * c + (az * p.x - ax * p.z) * s + ay * dot * (1 - c);
    const double z = p.z * c + (ax * p.y - ay * p.x) * s + az * dot * (1 - c);
    return Point(static_cast<float>(x + 4), static_cast<float>(y - 3), static_cast<float>(z + 1.5));
}

inline CMesh Moved(const CMesh& mesh)
{
    CMesh moved = mesh;
    for (int i = 0; i < moved.GetVertexCount(); ++i)
        moved.GetVertex(i) = Move(mesh.GetVertex(i));
    moved.ComputeVertexNormals();
    return moved;
}

// Vertices spread over the scan: the extremes along each axis and along the four body diagonals.
inline std::vector<int> LandmarkVertices(const CMesh& mesh)
{
    const float directions[7][3] = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1}, {1, 1, 1},
                                    {1, -1, 1}, {-1, 1, 1}, {1, 1, -1}};
    std::vector<int> vertices;
    for (const auto& d : directions)
        for (const float sign : {1.0f, -1.0f})
        {
            int best = 0;
            float bestValue = -INFINITY;
            for (int i = 0; i < mesh.GetVertexCount(); ++i)
            {
                const Point& p = mesh.GetVertex(i);
                const float value = sign * (d[0] * p.x + d[1] * p.y + d[2] * p.z);
                if (value > bestValue)
                    bestValue = value, best = i;
            }
            bool known = false;
            for (const int v : vertices)
                known = known || v == best;
            if (!known)
                vertices.push_back(best);
        }
    return vertices;
}

// The same surface with every fifth triangle split into three at its centroid: another tessellation
// (more vertices and triangles) of exactly the same shape.
inline CMesh Resplit(const CMesh& mesh)
{
    std::vector<Point> points(mesh.GetVertices().begin(), mesh.GetVertices().end());
    std::vector<std::array<int, 3>> triangles;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        const int a = tri.GetVertex(0), b = tri.GetVertex(1), c = tri.GetVertex(2);
        if (t % 5 != 0)
        {
            triangles.push_back({a, b, c});
            continue;
        }
        const Point& pa = points[a];
        const Point& pb = points[b];
        const Point& pc = points[c];
        points.emplace_back((pa.x + pb.x + pc.x) / 3, (pa.y + pb.y + pc.y) / 3, (pa.z + pb.z + pc.z) / 3);
        const int m = static_cast<int>(points.size()) - 1;
        triangles.push_back({a, b, m});
        triangles.push_back({b, c, m});
        triangles.push_back({c, a, m});
    }
    CMesh split;
    split.Allocate(static_cast<int>(points.size()), static_cast<int>(triangles.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        split.GetVertex(static_cast<int>(i)) = points[i];
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int c = 0; c < 3; ++c)
            split.GetTriangle(static_cast<int>(t)).SetCorner(c, &split.GetKnot(triangles[t][c]));
    split.ComputeVertexNormals();
    return split;
}

// The scan with five round holes in its base (y near 0, the scan's lowest), as a scanner leaves them where
// it could not see: the triangles with a corner within 0.5 of one of five base vertices spread over the
// base, each hole its own. Vertices of no triangle any more are dropped.
inline CMesh WithBaseHoles(const CMesh& mesh)
{
    std::vector<int> base;
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        if (mesh.GetVertex(i).y < 0.3f)
            base.push_back(i);
    std::vector<Point> centres;
    if (base.empty())
        return mesh;
    centres.push_back(mesh.GetVertex(base[0]));
    while (centres.size() < 5) // the base vertex farthest from the centres chosen so far
    {
        float farthest = -1;
        Point next;
        for (const int v : base)
        {
            float nearest = INFINITY;
            for (const Point& c : centres)
                nearest = std::min(nearest, (mesh.GetVertex(v) - c).Length());
            if (nearest > farthest)
                farthest = nearest, next = mesh.GetVertex(v);
        }
        centres.push_back(next);
    }
    std::vector<std::array<int, 3>> kept;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        bool inHole = false;
        for (int c = 0; c < 3; ++c)
            for (const Point& centre : centres)
                inHole = inHole || (mesh.GetVertex(tri.GetVertex(c)) - centre).Length() < 0.5f;
        if (!inHole)
            kept.push_back({tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2)});
    }
    std::vector<int> renumbered(static_cast<std::size_t>(mesh.GetVertexCount()), -1);
    int used = 0;
    for (auto& tri : kept)
        for (int& v : tri)
            v = renumbered[static_cast<std::size_t>(v)] < 0 ? (renumbered[static_cast<std::size_t>(v)] = used++)
                                                            : renumbered[static_cast<std::size_t>(v)];
    CMesh open;
    open.Allocate(used, static_cast<int>(kept.size()));
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        if (renumbered[static_cast<std::size_t>(i)] >= 0)
            open.GetVertex(renumbered[static_cast<std::size_t>(i)]) = mesh.GetVertex(i);
    for (std::size_t t = 0; t < kept.size(); ++t)
        for (int c = 0; c < 3; ++c)
            open.GetTriangle(static_cast<int>(t)).SetCorner(c, &open.GetKnot(kept[t][c]));
    open.ComputeVertexNormals();
    return open;
}

// The mesh with each hole (a loop of edges used by one triangle) capped by a fan from the loop's first
// vertex, as a careless repair caps it: long thin triangles across the hole, facing as the rest.
// Out: holes - the number of holes capped.
inline CMesh CappedByFans(const CMesh& mesh, int& holes)
{
    const auto key = [](int a, int b) { return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b); };
    std::unordered_set<std::uint64_t> edges;
    std::vector<std::array<int, 3>> triangles;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        triangles.push_back({tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2)});
        for (int c = 0; c < 3; ++c)
            edges.insert(key(tri.GetVertex(c), tri.GetVertex((c + 1) % 3)));
    }
    std::unordered_map<int, int> next; // along each rim edge, as its one triangle lists it
    for (const std::uint64_t edge : edges)
    {
        const int a = int(edge >> 32), b = int(edge & 0xffffffffu);
        if (!edges.count(key(b, a)))
            next[a] = b;
    }
    holes = 0;
    while (!next.empty())
    {
        std::vector<int> loop{next.begin()->first};
        for (int v = next[loop[0]]; v != loop[0] && next.count(v); v = next[v])
            loop.push_back(v);
        for (const int v : loop)
            next.erase(v);
        ++holes;
        for (std::size_t i = 1; i + 1 < loop.size(); ++i)
            triangles.push_back({loop[0], loop[i + 1], loop[i]});
    }
    CMesh capped;
    capped.Allocate(mesh.GetVertexCount(), static_cast<int>(triangles.size()));
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        capped.GetVertex(i) = mesh.GetVertex(i);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int c = 0; c < 3; ++c)
            capped.GetTriangle(static_cast<int>(t)).SetCorner(c, &capped.GetKnot(triangles[t][c]));
    capped.ComputeVertexNormals();
    return capped;
}

// Seven landmarks on the scan, each on a triangle of an extreme vertex (a quarter of the way from the
// vertex to the triangle's other corners), as a click puts them; the third and the sixth are on the ears.
// Out: beside - per landmark, the vertex it lies beside.
inline std::vector<Point> ScanLandmarks(const CMesh& scan, std::vector<int>& beside)
{
    beside = LandmarkVertices(scan);
    beside.resize(7);
    std::vector<Point> points;
    for (const int v : beside)
        for (int t = 0; t < scan.GetTriangleCount(); ++t)
        {
            const TRI& tri = scan.GetTriangle(t);
            const int c = tri.GetVertex(0) == v   ? 0
                          : tri.GetVertex(1) == v ? 1
                          : tri.GetVertex(2) == v ? 2
                                                  : -1;
            if (c < 0)
                continue;
            const Point& a = scan.GetVertex(tri.GetVertex((c + 1) % 3));
            const Point& b = scan.GetVertex(tri.GetVertex((c + 2) % 3));
            const Point& p = scan.GetVertex(v);
            points.emplace_back(0.5f * p.x + 0.25f * (a.x + b.x), 0.5f * p.y + 0.25f * (a.y + b.y),
                                0.5f * p.z + 0.25f * (a.z + b.z));
            break;
        }
    return points;
}

} // namespace TransferTestBunny
