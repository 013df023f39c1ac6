/*
 * Copies the corner positions of the set triangles around one vertex into a flat list, then
 * answers closest-point queries by a linear scan of that list. The positions are taken in the
 * constructor, so later changes to the mesh do not reach an existing ring.
 */
#include "transfer/VertexOneRing.h"

#include "toolbox/ClosestPointOnTriangle.h"

#include "toolbox/CMesh.h"

#include <limits>

VertexOneRing::VertexOneRing(const CMesh& mesh, int vertex, const Toolbox::CPoint<float>& query)
    : m_vertex(mesh.GetVertex(vertex)), m_query(query)
{
    const CKnot::TriangleList incident = mesh.GetKnot(vertex).GetTriangleList();
    m_triangles.reserve(incident.size());
    for (int t : incident)
    {
        const TRI& tri = mesh.GetTriangle(t);
        if (!tri.IsSet())
            continue;
        Triangle record{mesh.GetVertex(tri.GetVertex(0)), mesh.GetVertex(tri.GetVertex(1)),
                        mesh.GetVertex(tri.GetVertex(2)), t};
        Toolbox::CVector<float> normal;
        normal.Cross(record.p1 - record.p0, record.p2 - record.p0);
        const int corner0 = tri.GetVertex(0);
        // A negative dot product means the corner order faces against the vertex normal;
        // exchanging corners 1 and 2 reverses the cross product. A corner without a stored normal
        // keeps the mesh's order.
        if (corner0 < mesh.GetVertexNormalCount() && normal.Dot(mesh.GetVertexNormal(corner0)) < 0)
            std::swap(record.p1, record.p2);
        m_triangles.push_back(record);
    }
}

Toolbox::CPoint<float> VertexOneRing::ClosestPointOnTriangle(int i) const
{
    const Triangle& t = m_triangles[i];
    return ::ClosestPointOnTriangle(m_query, t.p0, t.p1, t.p2);
}

void VertexOneRing::FindClosestPoint(Toolbox::CPoint<float>& point, int& triangle) const
{
    point = Toolbox::CPoint<float>();
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < GetTriangleCount(); ++i)
    {
        const Toolbox::CPoint<float> candidate = ClosestPointOnTriangle(i);
        const float distance = (candidate - m_query).SquaredLength();
        // Squared lengths order the candidates as lengths would, without a square root.
        if (distance < best)
        {
            best = distance;
            point = candidate;
            triangle = m_triangles[i].index;
        }
    }
}
