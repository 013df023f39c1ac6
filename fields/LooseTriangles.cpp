#include "fields/LooseTriangles.h"

#include "fields/SurfaceArea.h"

#include <algorithm>
#include <cstdint>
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
} // namespace

std::vector<int> WithoutLooseTriangles(const std::vector<int>& triangles)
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
    std::vector<bool> gone(count, false);
    std::vector<std::size_t> loose;
    for (const auto& [edge, on] : faces)
        if (on.size() == 1)
            loose.push_back(on[0]);
    // Each loose triangle leaves; its other edges' remaining triangles may then be loose in turn.
    while (!loose.empty())
    {
        const std::size_t t = loose.back();
        loose.pop_back();
        if (gone[t])
            continue;
        gone[t] = true;
        for (int k = 0; k < 3; ++k)
        {
            const std::uint64_t edge = edgeOf(t, k);
            if (!edge)
                continue;
            auto& on = faces[edge];
            on.erase(std::remove(on.begin(), on.end(), t), on.end());
            if (on.size() == 1)
                loose.push_back(on[0]);
        }
    }
    std::vector<int> kept;
    kept.reserve(triangles.size());
    for (std::size_t t = 0; t < count; ++t)
        if (!gone[t])
            kept.insert(kept.end(), triangles.begin() + 3 * t, triangles.begin() + 3 * t + 3);
    return kept;
}

std::vector<int> ClosedBeneathStrays(const std::vector<float>& vertices, const std::vector<int>& triangles)
{
    std::vector<int> closed = WithoutLooseTriangles(triangles);
    const double area = SurfaceArea(vertices, triangles);
    if (closed.empty() || area - SurfaceArea(vertices, closed) > kLooseShare * area)
        closed.clear();
    return closed;
}
