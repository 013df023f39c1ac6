#pragma once

#include <cstdint>
#include <vector>

class CProgressPoll;

// Inside and outside of a closed, consistently oriented triangle mesh at the nodes of a regular lattice,
// told by the mesh's winding number about each node: the surface crossings of the lattice line through the
// node along z, counted above the node, +1 where the surface faces up (the line leaves it) and -1 where it
// faces down. Unlike the side of the nearest feature, this stays exact where the surface folds back on
// itself (a vertex whose faces turn over, as scans repaired by hole filling have): a fold's two sheets
// cancel. Each lattice line is met at a generic point (a crossing exactly on an edge or a corner is
// decided by a symbolic shift shared by the faces of that edge), so no crossing is counted twice or lost.
class LatticeWinding
{
public:
    // Collects the crossings of every lattice line along z. vertices: x, y, z per vertex; triangles: three
    // corners each (all in range); size, lower, upper: the lattice, node (i, j, k) at lower + (upper -
    // lower) * (i, j, k) / (size - 1) (lower along an axis of one node). False, nothing kept, when the mesh
    // is not closed and consistently oriented (an edge not used as often one way as the other), the lattice
    // has no node, or poll (null: never) asked to stop.
    bool Build(const std::vector<float>& vertices, const std::vector<int>& triangles, const int size[3],
               const float lower[3], const float upper[3], CProgressPoll* poll = nullptr);

    // Whether Build succeeded.
    bool IsBuilt() const { return !m_offsets.empty(); }
    // The winding number about node (x, y, z): 1 inside a mesh that faces out, 0 outside. Precondition:
    // IsBuilt() and the node lies in the lattice.
    int WindingAt(int x, int y, int z) const;

private:
    struct Crossing
    {
        double z;
        int sum; // the signs of this crossing and of every crossing above it on its line
    };

    int m_size[3] = {0, 0, 0};
    double m_lowerZ = 0, m_stepZ = 0;
    std::vector<std::uint64_t> m_offsets; // per line (x + y * nx), where its crossings start; one more at the end
    std::vector<Crossing> m_crossings;    // per line, from the lowest up
};

// Whether every edge of the triangles (three corners each) is used as often in one direction as in the
// other: a closed, consistently oriented surface (where closed sheets meet at an edge, each sheet uses it
// once each way; the crossings of a line still count every sheet once). Edges of a triangle with a
// repeated corner are not counted.
bool IsClosedAndOriented(const std::vector<int>& triangles);
