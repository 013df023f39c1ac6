#include "toolbox/OpenRimEdges.h"

#include <algorithm>
#include <cstdint>

std::vector<std::pair<int, int>> OpenRimEdges(const std::vector<int>& triangles)
{
    // Each edge as one number, its lesser corner in the high half, so that the sort orders them as pairs.
    std::vector<std::uint64_t> edges;
    edges.reserve(triangles.size() / 3 * 3);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (std::size_t k = 0; k < 3; ++k)
        {
            const int a = triangles[t + k], b = triangles[t + (k + 1) % 3];
            edges.push_back(static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(a, b))) << 32 |
                            static_cast<std::uint32_t>(std::max(a, b)));
        }
    std::sort(edges.begin(), edges.end());
    std::vector<std::pair<int, int>> rim;
    for (std::size_t e = 0; e < edges.size();)
    {
        std::size_t next = e + 1;
        while (next < edges.size() && edges[next] == edges[e])
            ++next;
        if (next - e == 1)
            rim.emplace_back(static_cast<int>(edges[e] >> 32), static_cast<int>(edges[e] & 0xffffffffu));
        e = next;
    }
    return rim;
}
