#pragma once

#include <vector>

class CMesh;

// Breadth-first walks over a mesh's triangles from one vertex. Keeps one visit mark per vertex of the mesh
// between walks (cleared by a generation count), so walking from every vertex costs only the rings' size.
class RingNeighbourCollector
{
public:
    // mesh must outlive the collector and keep its vertex count.
    explicit RingNeighbourCollector(const CMesh& mesh);

    // Every vertex at edge distance 1 to rings + 1 from vertex, in discovery order (the corners of each
    // incident triangle in order), without vertex itself. rings 0 gives the one-ring.
    // Out: neighbours - replaced; empty for a vertex outside the mesh.
    void Collect(int rings, int vertex, std::vector<int>& neighbours);

private:
    const CMesh& m_mesh;
    std::vector<unsigned> m_visited; // == m_generation when visited in the current walk
    unsigned m_generation = 0;
    std::vector<std::pair<int, int>> m_queue; // (vertex, depth)
};

// One walk of RingNeighbourCollector (for a single query; use the collector for many).
void CollectRingNeighbours(int rings, int vertex, const CMesh& mesh, std::vector<int>& neighbours);
