/*
 * Answers nearest-surface queries in two stages: the kd-tree picks the nearest vertex, then that
 * vertex's triangles refine the point.
 */
#include "transfer/SurfaceNearest.h"

#include "transfer/VertexOneRing.h"

#include "toolbox/CMesh.h"

SurfaceNearest::SurfaceNearest(const CMesh& mesh) : m_mesh(mesh)
{
    m_tree.Build(mesh);
    if (mesh.GetVertexCount() > 0)
        (void)mesh.GetKnot(0); // builds the triangle lists now, not in a query on another thread
}

Toolbox::CPoint<float> SurfaceNearest::Closest(const Toolbox::CPoint<float>& p) const
{
    const int vertex = m_tree.FindNearestIndex(p);
    if (vertex < 0)
        return p;
    Toolbox::CPoint<float> closest = m_mesh.GetVertex(vertex);
    int triangle = -1;
    VertexOneRing(m_mesh, vertex, p).FindClosestPoint(closest, triangle);
    // triangle stays -1 when no triangle gave a point, so the vertex itself is the answer.
    return triangle < 0 ? m_mesh.GetVertex(vertex) : closest;
}
