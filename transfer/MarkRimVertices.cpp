/*
 * Gives each triangle side a 64-bit key made of its two place numbers, sorts the keys, and takes a
 * key that occurs just once as an open edge. Flags are gathered per place and then copied to every
 * vertex at that place, so coincident vertices agree.
 */
#include "transfer/MarkRimVertices.h"

#include "toolbox/CMesh.h"
#include "toolbox/CoincidentVertices.h"

#include <algorithm>
#include <cstdint>

int MarkRimVertices(const CMesh& mesh, std::vector<char>& rim)
{
    const int n = mesh.GetVertexCount();
    rim.assign(static_cast<std::size_t>(n), 0);
    std::vector<int> place;
    FindCoincidentVertices(mesh.GetVertices(), place);
    std::vector<std::uint64_t> edges;
    edges.reserve(static_cast<std::size_t>(3 * mesh.GetTriangleCount()));
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        for (int c = 0; c < 3; ++c)
        {
            const int a = tri.GetVertex(c), b = tri.GetVertex((c + 1) % 3);
            if (a < 0 || b < 0 || a >= n || b >= n)
                continue;
            // Sorting the two places makes both directions of an edge give one key: 7 to 3 and 3
            // to 7 both become 3 << 32 | 7.
            const auto low = static_cast<std::uint64_t>(std::min(place[a], place[b]));
            const auto high = static_cast<std::uint64_t>(std::max(place[a], place[b]));
            if (low != high)
                edges.push_back(low << 32 | high);
        }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<char> rimPlace(static_cast<std::size_t>(n), 0);
    for (std::size_t i = 0; i < edges.size();)
    {
        std::size_t j = i + 1;
        while (j < edges.size() && edges[j] == edges[i])
            ++j;
        // An edge used by three or more triangles has a longer run and so does not count as rim.
        if (j - i == 1)
            rimPlace[edges[i] >> 32] = rimPlace[edges[i] & 0xffffffffu] = 1;
        i = j;
    }
    int count = 0;
    for (int v = 0; v < n; ++v)
        count += rim[static_cast<std::size_t>(v)] = rimPlace[static_cast<std::size_t>(place[v])];
    return count;
}
