#include "transfer/CollectRingNeighbours.h"

#include "toolbox/CMesh.h"

#include <algorithm>

RingNeighbourCollector::RingNeighbourCollector(const CMesh& mesh)
    : m_mesh(mesh), m_visited(static_cast<std::size_t>(mesh.GetVertexCount()), 0u)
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
    m_queue.clear();
    m_queue.emplace_back(vertex, 0);
    m_visited[static_cast<std::size_t>(vertex)] = m_generation;
    for (std::size_t head = 0; head < m_queue.size(); ++head)
    {
        const auto [u, depth] = m_queue[head];
        if (depth > rings)
            break;
        for (const int t : m_mesh.GetKnot(u).GetTriangleList())
            for (int c = 0; c < 3; ++c)
            {
                const int w = m_mesh.GetTriangle(t).GetVertex(c);
                if (w < 0 || w >= static_cast<int>(m_visited.size()) ||
                    m_visited[static_cast<std::size_t>(w)] == m_generation)
                    continue;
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
