#include "morphometrics/RimEdges.h"

#include "toolbox/CMesh.h"
#include "toolbox/OpenRimEdges.h"

std::vector<CRimEdge> RimEdges(const CMesh& mesh)
{
    std::vector<int> corners; // the set triangles' corners
    std::vector<int> set;     // their indices in the mesh
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        if (mesh.IsTriangleSet(t))
        {
            for (int k = 0; k < 3; ++k)
                corners.push_back(mesh.GetTriangle(t).GetVertex(k));
            set.push_back(t);
        }
    std::vector<CRimEdge> edges;
    for (const COpenRimEdge& edge : OpenRimEdgesOfTriangles(corners))
    {
        const int t = set[static_cast<std::size_t>(edge.triangle)];
        int c = edge.a;
        for (int k = 0; k < 3; ++k)
            if (const int v = mesh.GetTriangle(t).GetVertex(k); v != edge.a && v != edge.b)
                c = v;
        const Toolbox::CPoint<float>&pa = mesh.GetVertex(edge.a), &pb = mesh.GetVertex(edge.b),
              &pc = mesh.GetVertex(c);
        const auto ab = pb - pa, ac = pc - pa;
        const float length = ab.SquaredLength();
        // The part of a to c across the edge, turned around: out of the triangle.
        const auto across = length > 0 ? ac - ab * (ac.Dot(ab) / length) : ac;
        edges.push_back({pa, pb, across * -1.0f});
    }
    return edges;
}
