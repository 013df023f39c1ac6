#include "fields/LooseTriangles.h"

#include "fields/SurfaceArea.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace
{
// The largest share of a mesh's area that may hang loose off a closed surface for that surface to stand for
// the mesh: a few strays, not an open sheet.
constexpr double kLooseShare = 0.01;

std::uint64_t EdgeKey(int a, int b)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(a, b))) << 32) |
           static_cast<std::uint32_t>(std::max(a, b));
}

// The triangles less those hanging: a triangle with an edge that no other triangle uses, for which hangs
// answers true (given how many triangles use each of its edges, 0 for the edge of a repeated corner), is
// taken away, and again for the triangles around its edges, until none is left.
template <typename Hangs> std::vector<int> Peel(const std::vector<int>& triangles, Hangs hangs)
{
    const std::size_t count = triangles.size() / 3;
    const auto edgeOf = [&](std::size_t t, int k)
    {
        const int a = triangles[3 * t + k], b = triangles[3 * t + (k + 1) % 3];
        return a == b ? std::uint64_t(0) : EdgeKey(a, b) + 1; // 0: no edge; keys shifted past it
    };
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> faces; // per edge, the triangles on it
    faces.reserve(3 * count);
    for (std::size_t t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k)
            if (const std::uint64_t edge = edgeOf(t, k))
                faces[edge].push_back(t);
    const auto uses = [&](std::size_t t, int k)
    {
        const std::uint64_t edge = edgeOf(t, k);
        return edge ? faces[edge].size() : std::size_t(0);
    };
    const auto hanging = [&](std::size_t t)
    {
        const std::size_t u[3] = {uses(t, 0), uses(t, 1), uses(t, 2)};
        return (u[0] == 1 || u[1] == 1 || u[2] == 1) && hangs(u);
    };
    std::vector<bool> gone(count, false);
    // The triangles on an edge of their own, the first in the file looked at first.
    std::vector<std::size_t> candidates;
    for (const auto& [edge, on] : faces)
        if (on.size() == 1)
            candidates.push_back(on[0]);
    std::sort(candidates.begin(), candidates.end(), std::greater<>());
    // Each hanging triangle leaves; the triangles around its edges may then hang in turn.
    while (!candidates.empty())
    {
        const std::size_t t = candidates.back();
        candidates.pop_back();
        if (gone[t] || !hanging(t))
            continue;
        gone[t] = true;
        for (int k = 0; k < 3; ++k)
        {
            const std::uint64_t edge = edgeOf(t, k);
            if (!edge)
                continue;
            auto& on = faces[edge];
            on.erase(std::remove(on.begin(), on.end(), t), on.end());
            candidates.insert(candidates.end(), on.begin(), on.end());
        }
    }
    std::vector<int> kept;
    kept.reserve(triangles.size());
    for (std::size_t t = 0; t < count; ++t)
        if (!gone[t])
            kept.insert(kept.end(), triangles.begin() + 3 * t, triangles.begin() + 3 * t + 3);
    return kept;
}
} // namespace

std::vector<int> WithoutLooseTriangles(const std::vector<int>& triangles)
{
    return Peel(triangles, [](const std::size_t*) { return true; });
}

std::vector<int> WithoutFins(const std::vector<int>& triangles)
{
    // Most scans have no edge of three triangles: nothing to look for.
    std::vector<std::uint64_t> edges;
    edges.reserve(triangles.size());
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k)
            if (triangles[t + k] != triangles[t + (k + 1) % 3])
                edges.push_back(EdgeKey(triangles[t + k], triangles[t + (k + 1) % 3]));
    std::sort(edges.begin(), edges.end());
    bool nonManifold = false;
    for (std::size_t i = 2; i < edges.size() && !nonManifold; ++i)
        nonManifold = edges[i] == edges[i - 2];
    if (!nonManifold)
        return triangles;
    return Peel(triangles, [](const std::size_t* u) { return u[0] >= 3 || u[1] >= 3 || u[2] >= 3; });
}

std::vector<int> ClosedBeneathStrays(const std::vector<float>& vertices, const std::vector<int>& triangles)
{
    std::vector<int> closed = WithoutLooseTriangles(triangles);
    const double area = SurfaceArea(vertices, triangles);
    if (closed.empty() || area - SurfaceArea(vertices, closed) > kLooseShare * area)
        closed.clear();
    return closed;
}
