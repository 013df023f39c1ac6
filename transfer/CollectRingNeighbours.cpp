/*
 * Flattens a mesh's triangles into per-vertex neighbour lists once, then answers breadth-first
 * walks from those lists without reading the mesh again. Copied collectors share the lists, which
 * no longer change, while the visit marks, generation and queue belong to one collector and change
 * with each walk. One collector therefore serves one thread at a time.
 */
#include "transfer/CollectRingNeighbours.h"

#include "toolbox/CMesh.h"

#include <algorithm>

RingNeighbourCollector::RingNeighbourCollector(const CMesh& mesh)
    : m_visited(static_cast<std::size_t>(mesh.GetVertexCount()), 0u)
{
    // A walk visits the corners of a vertex's triangles in order and skips those it has seen: the vertex
    // itself and repeated corners are dropped here once, which leaves every walk the same.
    auto neighbours = std::make_shared<Neighbours>();
    const int count = mesh.GetVertexCount();
    neighbours->offsets.reserve(static_cast<std::size_t>(count) + 1);
    neighbours->offsets.push_back(0);
    neighbours->vertices.reserve(7 * static_cast<std::size_t>(count));
    for (int u = 0; u < count; ++u)
    {
        const std::size_t first = neighbours->vertices.size();
        for (const int t : mesh.GetKnot(u).GetTriangleList())
            for (int c = 0; c < 3; ++c)
            {
                const int w = mesh.GetTriangle(t).GetVertex(c);
                // Out-of-range corners are dropped here, so Collect can index its marks by any
                // listed neighbour unchecked. The search starts at first, so duplicates are looked
                // for in this vertex's own list only.
                if (w < 0 || w >= count || w == u ||
                    std::find(neighbours->vertices.begin() + static_cast<std::ptrdiff_t>(first),
                              neighbours->vertices.end(), w) != neighbours->vertices.end())
                    continue;
                neighbours->vertices.push_back(w);
            }
        neighbours->offsets.push_back(static_cast<int>(neighbours->vertices.size()));
    }
    m_neighbours = std::move(neighbours);
}

// Marks and generation both start at 0; the first walk raises the generation to 1, so no vertex
// counts as visited.
RingNeighbourCollector::RingNeighbourCollector(const RingNeighbourCollector& other)
    : m_neighbours(other.m_neighbours), m_visited(other.m_visited.size(), 0u)
{
}

void RingNeighbourCollector::Collect(int rings, int vertex, std::vector<int>& neighbours)
{
    neighbours.clear();
    if (vertex < 0 || vertex >= static_cast<int>(m_visited.size()))
        return;
    if (++m_generation == 0) // wrapped: clear the marks once
    {
        std::fill(m_visited.begin(), m_visited.end(), 0u);
        m_generation = 1;
    }
    const int* offsets = m_neighbours->offsets.data();
    const int* adjacent = m_neighbours->vertices.data();
    m_queue.clear();
    m_queue.emplace_back(vertex, 0);
    m_visited[static_cast<std::size_t>(vertex)] = m_generation;
    for (std::size_t head = 0; head < m_queue.size(); ++head)
    {
        // Copied rather than referenced, because emplace_back below may reallocate the queue.
        const auto [u, depth] = m_queue[head];
        // Depths never decrease along the queue, so the first one past rings ends the walk; with
        // rings 0 only the start vertex is expanded.
        if (depth > rings)
            break;
        for (int k = offsets[u]; k < offsets[u + 1]; ++k)
        {
            const int w = adjacent[k];
            if (m_visited[static_cast<std::size_t>(w)] == m_generation)
                continue;
            // Marked when queued, so a vertex reached from two others is listed once.
            m_visited[static_cast<std::size_t>(w)] = m_generation;
            m_queue.emplace_back(w, depth + 1);
            neighbours.push_back(w);
        }
    }
}

void CollectRingNeighbours(int rings, int vertex, const CMesh& mesh, std::vector<int>& neighbours)
{
    RingNeighbourCollector(mesh).Collect(rings, vertex, neighbours);
}
