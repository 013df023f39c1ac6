#include "transfer/SurfaceNearest.h"

#include "toolbox/CMesh.h"
#include "toolbox/ClosestPointOnTriangle.h"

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
    Toolbox::CPoint<float> best = m_mesh.GetVertex(vertex);
    float bestDistance = (best - p).SquaredLength();
    for (const int t : m_mesh.GetKnot(vertex).GetTriangleList())
    {
        const TRI& tri = m_mesh.GetTriangle(t);
        if (!tri.IsSet())
            continue;
        const Toolbox::CPoint<float> q =
            ClosestPointOnTriangle(p, m_mesh.GetVertex(tri.GetVertex(0)), m_mesh.GetVertex(tri.GetVertex(1)),
                                   m_mesh.GetVertex(tri.GetVertex(2)));
        const float d = (q - p).SquaredLength();
        if (d < bestDistance)
            bestDistance = d, best = q;
    }
    return best;
}
