#pragma once

#include <memory>
#include <vector>

class CMesh;

// Breadth-first walks over a mesh's triangles from one vertex. Reads the mesh's triangles once into
// per-vertex neighbour lists (each vertex's triangles in order, their corners in order, each neighbour at
// its first appearance) and keeps one visit mark per vertex between walks (cleared by a generation count),
// so walking from every vertex costs only the rings' size.
class RingNeighbourCollector
{
public:
    // Walks the mesh as its triangles are now.
    explicit RingNeighbourCollector(const CMesh& mesh);

    // A collector of the same mesh that shares other's neighbour lists and has its own visit marks: one per
    // thread, walking at once.
    RingNeighbourCollector(const RingNeighbourCollector& other);
    RingNeighbourCollector& operator=(const RingNeighbourCollector&) = delete;

    // Every vertex at edge distance 1 to rings + 1 from vertex, in discovery order (the corners of each
    // incident triangle in order), without vertex itself. rings 0 gives the one-ring.
    // Out: neighbours - replaced; empty for a vertex outside the mesh.
    void Collect(int rings, int vertex, std::vector<int>& neighbours);

private:
    struct Neighbours
    {
        std::vector<int> offsets; // vertex v's neighbours are vertices[offsets[v] .. offsets[v + 1])
        std::vector<int> vertices;
    };
    std::shared_ptr<const Neighbours> m_neighbours;
    std::vector<unsigned> m_visited; // == m_generation when visited in the current walk
    unsigned m_generation = 0;
    std::vector<std::pair<int, int>> m_queue; // (vertex, depth)
};

// One walk of RingNeighbourCollector (for a single query; use the collector for many).
void CollectRingNeighbours(int rings, int vertex, const CMesh& mesh, std::vector<int>& neighbours);
