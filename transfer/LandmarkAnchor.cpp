#include "transfer/LandmarkAnchor.h"

#include "transfer/BarycentricWeights.h"
#include "transfer/KdTree.h"
#include "transfer/VertexOneRing.h"

#include "toolbox/CMesh.h"
#include "toolbox/ClosestPointOnTriangle.h"

#include <algorithm>
#include <cmath>

namespace
{

// The longest edge of any set triangle of mesh (0 for a mesh without one).
float LongestEdge(const CMesh& mesh)
{
    float longest = 0;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        if (!tri.IsSet())
            continue;
        for (int c = 0; c < 3; ++c)
            longest = std::max(longest, (mesh.GetVertex(tri.GetVertex(c)) -
                                         mesh.GetVertex(tri.GetVertex((c + 1) % 3)))
                                            .Length());
    }
    return longest;
}

// Replaces closest and triangle by a strictly nearer point of any triangle of mesh. Every point of a
// triangle lies within its longest edge of each corner, so a triangle nearer than the current closest
// point has its corners within that distance plus the mesh's longest edge: only the triangles around
// those vertices are tried.
void FindNearerTriangle(const CMesh& mesh, const KdTree& tree, float longestEdge,
                        const Toolbox::CPoint<float>& point, Toolbox::CPoint<float>& closest, int& triangle)
{
    float best = (closest - point).SquaredLength();
    const float reach = std::sqrt(best) + longestEdge;
    std::vector<KdTree::Found> found;
    tree.FindWithinRadiusUnordered(point, reach * reach * 1.0001f, found);
    std::vector<int> near;
    for (const KdTree::Found& vertex : found)
        for (const int t : mesh.GetKnot(vertex.index).GetTriangleList())
            near.push_back(t);
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    for (const int t : near)
        {
            if (t == triangle)
                continue;
            const TRI& tri = mesh.GetTriangle(t);
            if (!tri.IsSet())
                continue;
            const Toolbox::CPoint<float> candidate =
                ClosestPointOnTriangle(point, mesh.GetVertex(tri.GetVertex(0)), mesh.GetVertex(tri.GetVertex(1)),
                                       mesh.GetVertex(tri.GetVertex(2)));
            const float distance = (candidate - point).SquaredLength();
            if (distance < best)
            {
                best = distance;
                closest = candidate;
                triangle = t;
            }
        }
}

} // namespace

void AnchorTransferPoints(const CMesh& mesh, const std::vector<Toolbox::CPoint<float>>& points,
                          std::vector<LandmarkAnchor>& anchors)
{
    anchors.clear();
    KdTree tree;
    if (tree.Build(mesh) == 0)
        return;
    const float longestEdge = points.empty() ? 0 : LongestEdge(mesh);
    anchors.reserve(points.size());
    for (const Toolbox::CPoint<float>& point : points)
    {
        LandmarkAnchor anchor;
        anchor.nearestVertex = tree.FindNearestIndex(point);
        anchor.position = mesh.GetVertex(anchor.nearestVertex);
        anchor.weights[0] = 1;
        int triangle = -1;
        Toolbox::CPoint<float> closest;
        VertexOneRing(mesh, anchor.nearestVertex, point).FindClosestPoint(closest, triangle);
        if (triangle < 0)
            closest = anchor.position;
        FindNearerTriangle(mesh, tree, longestEdge, point, closest, triangle);
        if (triangle >= 0)
        {
            const TRI& tri = mesh.GetTriangle(triangle);
            anchor.position = closest;
            anchor.triangle = triangle;
            BarycentricWeights(closest, mesh.GetVertex(tri.GetVertex(0)), mesh.GetVertex(tri.GetVertex(1)),
                               mesh.GetVertex(tri.GetVertex(2)), anchor.weights[0], anchor.weights[1],
                               anchor.weights[2]);
        }
        anchors.push_back(anchor);
    }
}
