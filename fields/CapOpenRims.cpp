#include "fields/CapOpenRims.h"

#include "fields/LooseTriangles.h"
#include "fields/SurfaceArea.h"
#include "toolbox/CVector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

namespace
{
using Vector = Toolbox::CVector<double>;

// A cap spanning this share of the mesh's area or more is not a missing part but a sheet's opening.
constexpr double kLargestCapShare = 0.6;

Vector At(const std::vector<float>& vertices, int v)
{
    return Vector(vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]);
}

Vector Cross(const Vector& a, const Vector& b)
{
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The cap's edges: each open half-edge of the mesh (one whose reverse no triangle runs) reversed, from each
// vertex to the next ones, in the order of (from, to). Each vertex's half-edges are listed in one array
// (no table of all of them), so the cost is linear in the triangles.
std::multimap<int, int> CapEdges(const std::vector<int>& triangles, std::size_t vertexCount)
{
    // Each vertex's half-edges out, by their ends: ends[first[a] .. first[a + 1]), sorted, each once.
    std::vector<int> first(vertexCount + 1, 0);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k)
            if (triangles[t + k] != triangles[t + (k + 1) % 3])
                ++first[static_cast<std::size_t>(triangles[t + k]) + 1];
    for (std::size_t v = 1; v < first.size(); ++v)
        first[v] += first[v - 1];
    std::vector<int> ends(static_cast<std::size_t>(first.back()));
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k)
        {
            const int a = triangles[t + k], b = triangles[t + (k + 1) % 3];
            if (a != b)
                ends[static_cast<std::size_t>(fill[static_cast<std::size_t>(a)]++)] = b;
        }
    std::vector<int> count(vertexCount, 0); // per vertex, its distinct ends
    for (std::size_t v = 0; v < vertexCount; ++v)
    {
        const auto from = ends.begin() + first[v], to = ends.begin() + first[v + 1];
        std::sort(from, to);
        count[v] = static_cast<int>(std::unique(from, to) - from);
    }
    const auto runs = [&](int a, int b)
    {
        const auto from = ends.begin() + first[static_cast<std::size_t>(a)];
        return std::binary_search(from, from + count[static_cast<std::size_t>(a)], b);
    };
    std::vector<std::pair<int, int>> open;
    for (std::size_t a = 0; a < vertexCount; ++a)
        for (int i = first[a]; i < first[a] + count[a]; ++i)
            if (!runs(ends[static_cast<std::size_t>(i)], static_cast<int>(a)))
                open.emplace_back(ends[static_cast<std::size_t>(i)], static_cast<int>(a));
    std::sort(open.begin(), open.end());
    return std::multimap<int, int>(open.begin(), open.end());
}


// Ear clipping of a loop projected onto the plane across normal: triangles of the loop's vertices that
// face along normal. An ear is a convex corner whose triangle holds no other corner; when none is left
// (a loop whose projection crosses itself), the most convex corner is cut.
void Triangulate(const std::vector<float>& vertices, const std::vector<int>& loop, const Vector& normal,
                 std::vector<int>& triangles)
{
    Vector u = std::fabs(normal.x) < 0.9 ? Vector(1, 0, 0) : Vector(0, 1, 0);
    u = Cross(normal, u);
    u = u * (1 / std::sqrt(u.Dot(u)));
    const Vector v = Cross(normal, u);
    struct Corner
    {
        double x, y;
        int vertex;
    };
    std::vector<Corner> polygon;
    for (const int i : loop)
    {
        const Vector p = At(vertices, i);
        polygon.push_back({p.Dot(u), p.Dot(v), i});
    }
    const auto turn = [](const Corner& a, const Corner& b, const Corner& c)
    { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    const auto holds = [&](const Corner& a, const Corner& b, const Corner& c, const Corner& p)
    { return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0; };
    while (polygon.size() > 3)
    {
        const std::size_t n = polygon.size();
        std::size_t cut = n, best = 0;
        double bestTurn = -INFINITY;
        for (std::size_t i = 0; i < n && cut == n; ++i)
        {
            const Corner &a = polygon[(i + n - 1) % n], &b = polygon[i], &c = polygon[(i + 1) % n];
            const double t = turn(a, b, c);
            if (t > bestTurn)
                bestTurn = t, best = i;
            if (!(t > 0))
                continue;
            bool ear = true;
            for (std::size_t j = 0; j < n && ear; ++j)
                if (j != i && j != (i + 1) % n && j != (i + n - 1) % n &&
                    polygon[j].vertex != a.vertex && polygon[j].vertex != c.vertex)
                    ear = !holds(a, b, c, polygon[j]);
            if (ear)
                cut = i;
        }
        if (cut == n)
            cut = best;
        triangles.insert(triangles.end(), {polygon[(cut + n - 1) % n].vertex, polygon[cut].vertex,
                                           polygon[(cut + 1) % n].vertex});
        polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(cut));
    }
    triangles.insert(triangles.end(), {polygon[0].vertex, polygon[1].vertex, polygon[2].vertex});
}

// Newell's normal: twice the loop's area along the direction the cap faces.
Vector LoopNormal(const std::vector<float>& vertices, const std::vector<int>& loop)
{
    Vector normal(0, 0, 0);
    for (std::size_t i = 0; i < loop.size(); ++i)
        normal += Cross(At(vertices, loop[i]), At(vertices, loop[(i + 1) % loop.size()]));
    return normal;
}

} // namespace

std::vector<std::vector<int>> CapLoops(const std::vector<int>& triangles, std::size_t vertexCount,
                                       bool* chains)
{
    if (chains)
        *chains = false;
    std::multimap<int, int> next = CapEdges(triangles, vertexCount);
    std::vector<std::vector<int>> loops;
    while (!next.empty())
    {
        // Walks from any cap edge until the walk comes back to a vertex it passed; that stretch is a loop.
        std::vector<int> path{next.begin()->first};
        std::unordered_map<int, std::size_t> position{{path[0], 0}};
        while (true)
        {
            const auto step = next.find(path.back());
            if (step == next.end())
            {
                if (chains)
                    *chains = true; // an open chain (a mesh that is not oriented, or a fin): not a loop
                break;
            }
            const int to = step->second;
            next.erase(step);
            const auto seen = position.find(to);
            if (seen == position.end())
            {
                position.emplace(to, path.size());
                path.push_back(to);
                continue;
            }
            std::vector<int> loop(path.begin() + static_cast<std::ptrdiff_t>(seen->second), path.end());
            for (const int v : loop)
                position.erase(v);
            path.resize(seen->second + 1);
            position.emplace(to, seen->second);
            if (loop.size() >= 3)
                loops.push_back(std::move(loop));
            if (path.size() == 1 && next.find(path[0]) == next.end())
                break;
        }
    }
    return loops;
}

int CapLoop(const std::vector<float>& vertices, const std::vector<int>& loop, std::vector<int>& triangles)
{
    const Vector normal = LoopNormal(vertices, loop);
    const double length = std::sqrt(normal.Dot(normal));
    if (loop.size() < 3 || !(length > 0) || !std::isfinite(length))
        return 0;
    const std::size_t before = triangles.size();
    Triangulate(vertices, loop, normal * (1 / length), triangles);
    return static_cast<int>((triangles.size() - before) / 3);
}

bool CapPlane::Beyond(const Toolbox::CVector<double>& p) const
{
    return p.x * normal.x + p.y * normal.y + p.z * normal.z >= offset;
}

bool CapPlane::JustBeyond(const Toolbox::CVector<double>& p) const
{
    const double beyond = p.x * normal.x + p.y * normal.y + p.z * normal.z - offset;
    return beyond >= 0 && outline && beyond <= 2 * outline->depth;
}

bool CapPlane::Over(const Toolbox::CVector<double>& p) const
{
    if (!outline)
        return false;
    const double x = p.Dot(outline->u), y = p.Dot(outline->v);
    const auto& c = outline->corners;
    bool inside = false;
    for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
        if ((c[i].second > y) != (c[j].second > y) &&
            x < (c[j].first - c[i].first) * (y - c[i].second) / (c[j].second - c[i].second) + c[i].first)
            inside = !inside;
    return inside;
}

int CapOpenRims(const std::vector<float>& vertices, std::vector<int>& triangles, std::vector<CapPlane>& planes)
{
    const std::size_t before = triangles.size();
    bool chains = false;
    std::vector<std::vector<int>> loops = CapLoops(triangles, vertices.size() / 3, &chains);
    // A fin on a non-manifold edge (as decimation leaves them) hangs by an edge or two of its own, which run
    // in a chain, and one beside a rim (where a scan was cut through a decimation's fold) breaks the rim's
    // loop there: the rims are then looked for on the surface without its fins.
    if (chains)
        loops = CapLoops(WithoutFins(triangles), vertices.size() / 3);
    if (loops.empty())
        return 0;
    const double area = SurfaceArea(vertices, triangles);
    for (const std::vector<int>& loop : loops)
    {
        const Vector normal = LoopNormal(vertices, loop);
        const double length = std::sqrt(normal.Dot(normal));
        if (!(length > 0) || !std::isfinite(length) || 0.5 * length >= kLargestCapShare * area)
            continue;
        const Vector unit = normal * (1 / length);
        const std::size_t first = triangles.size();
        Triangulate(vertices, loop, unit, triangles);
        Vector mean(0, 0, 0);
        for (const int v : loop)
            mean += At(vertices, v);
        mean = mean * (1.0 / static_cast<double>(loop.size()));
        auto outline = std::make_shared<CapPlane::Outline>();
        outline->u = std::fabs(unit.x) < 0.9 ? Vector(1, 0, 0) : Vector(0, 1, 0);
        outline->u = Cross(unit, outline->u);
        outline->u = outline->u * (1 / std::sqrt(outline->u.Dot(outline->u)));
        outline->v = Cross(unit, outline->u);
        for (const int i : loop)
        {
            outline->corners.emplace_back(At(vertices, i).Dot(outline->u), At(vertices, i).Dot(outline->v));
            outline->loop.push_back(i);
            outline->depth = std::max(outline->depth, std::fabs(unit.Dot(At(vertices, i) - mean)));
        }
        CapPlane plane;
        plane.outline = std::move(outline);
        plane.normal = Toolbox::CVector<float>(static_cast<float>(unit.x), static_cast<float>(unit.y),
                                               static_cast<float>(unit.z));
        plane.offset = static_cast<float>(unit.Dot(mean));
        planes.insert(planes.end(), (triangles.size() - first) / 3, plane);
    }
    return static_cast<int>((triangles.size() - before) / 3);
}
