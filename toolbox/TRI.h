#pragma once

#include <type_traits>

class CKnot;

// A mesh triangle: its own index in the mesh's triangle array and the vertex indices of its corners 0, 1
// and 2, each -1 while unset. The corner order gives the orientation of the face normal.
class TRI
{
public:
    // Index and corners -1.
    TRI() = default;

    // Index and corners as given; no knot is told (a builder that fills the knots itself uses it).
    TRI(int index, int corner0, int corner1, int corner2)
        : m_index(index), m_corners{corner0, corner1, corner2}
    {
    }

    // Corners -1; the index is kept.
    void ResetCorners()
    {
        m_corners[0] = -1;
        m_corners[1] = -1;
        m_corners[2] = -1;
    }

    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }

    // Always 3.
    int GetCornerCount() const { return 3; }

    // The vertex index of corner 0, 1 or 2 (-1 when unset).
    int GetVertex(int corner) const { return m_corners[corner]; }

    // True when all three corners hold a vertex index (none is negative). Consumers of the geometry skip
    // triangles that are not set; CMesh::IsTriangleSet also checks the indices against the vertex count.
    bool IsSet() const { return m_corners[0] >= 0 && m_corners[1] >= 0 && m_corners[2] >= 0; }

    // Finds the first corner that holds vertex.
    // Out: corner - 0, then the corner found; untouched when null.
    // Returns false when corner is null or no corner holds vertex.
    bool FindCorner(int vertex, int* corner) const;

    // New corners = old corners at positions order[0], order[1], order[2] (each 0..2).
    void Permute(const int order[3]);

    // Sets corner (0..2) to the knot's vertex index and appends this triangle's index to the knot's list.
    // Returns false, changing nothing, when knot is null.
    bool SetCorner(int corner, CKnot* knot);

    // Unsets corner (0..2) and removes this triangle's index from the knot's list.
    // Returns false, changing nothing, when knot is null or the corner does not hold the knot's index.
    bool ClearCorner(int corner, CKnot* knot);

private:
    int m_index = -1;
    int m_corners[3] = {-1, -1, -1};
};

static_assert(sizeof(TRI) == 4 * sizeof(int));
static_assert(std::is_trivially_copyable_v<TRI>);
