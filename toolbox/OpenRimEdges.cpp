/*
 * Finds the border edges of a triangle list by sorting every triangle's edges, so that uses of the
 * same edge become neighbours, and keeping the runs of length one.
 */
#include "toolbox/OpenRimEdges.h"

#include <algorithm>
#include <cstdint>

std::vector<COpenRimEdge> OpenRimEdgesOfTriangles(const std::vector<int>& triangles)
{
    // Each edge as one number, its lesser corner in the high half, so that the sort orders them as pairs;
    // beside it the triangle using it.
    std::vector<std::pair<std::uint64_t, int>> edges;
    // Dividing first drops an incomplete triple at the end, as the loop does: 8 corners make 2
    // triangles and 6 edges.
    edges.reserve(triangles.size() / 3 * 3);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (std::size_t k = 0; k < 3; ++k)
        {
            const int a = triangles[t + k], b = triangles[t + (k + 1) % 3];
            // The lesser corner goes first, so edges 5-2 and 2-5 from neighbouring triangles get
            // the same key, with 2 in the high half and 5 in the low.
            edges.emplace_back(static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(a, b))) << 32 |
                                   static_cast<std::uint32_t>(std::max(a, b)),
                               static_cast<int>(t / 3));
        }
    std::sort(edges.begin(), edges.end());
    std::vector<COpenRimEdge> rim;
    for (std::size_t e = 0; e < edges.size();)
    {
        std::size_t next = e + 1;
        while (next < edges.size() && edges[next].first == edges[e].first)
            ++next;
        if (next - e == 1)
            rim.push_back({static_cast<int>(edges[e].first >> 32),
                           static_cast<int>(edges[e].first & 0xffffffffu), edges[e].second});
        e = next;
    }
    return rim;
}

std::vector<std::pair<int, int>> OpenRimEdges(const std::vector<int>& triangles)
{
    std::vector<std::pair<int, int>> rim;
    for (const COpenRimEdge& edge : OpenRimEdgesOfTriangles(triangles))
        rim.emplace_back(edge.a, edge.b);
    return rim;
}
