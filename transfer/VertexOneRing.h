#pragma once

#include "toolbox/CPoint.h"

#include <vector>

class CMesh;

// The triangles around one mesh vertex, for the closest point of a query point on them.
class VertexOneRing
{
public:
    // One triangle of the ring: its corners (1 and 2 exchanged when the triangle faces against its
    // corner 0's vertex normal) and its index in the mesh.
    struct Triangle
    {
        Toolbox::CPoint<float> p0, p1, p2;
        int index;
    };

    // Gathers the triangles incident to vertex (from its adjacency) around query.
    // In: vertex - below the mesh's vertex count; the mesh's vertex normals must be current.
    VertexOneRing(const CMesh& mesh, int vertex, const Toolbox::CPoint<float>& query);

    // The closest point to the query over the ring, the first triangle winning ties.
    // Out: point - (0, 0, 0) and triangle untouched when the ring is empty; triangle - its mesh index.
    void FindClosestPoint(Toolbox::CPoint<float>& point, int& triangle) const;

    // The closest point on triangle record i (below GetTriangleCount()).
    Toolbox::CPoint<float> ClosestPointOnTriangle(int i) const;

    int GetTriangleCount() const { return static_cast<int>(m_triangles.size()); }
    const Triangle& GetTriangle(int i) const { return m_triangles[i]; }

private:
    Toolbox::CPoint<float> m_vertex;
    Toolbox::CPoint<float> m_query;
    std::vector<Triangle> m_triangles;
};
