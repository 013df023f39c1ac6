#include "transfer/LandmarkAnchor.h"

#include "transfer/BarycentricWeights.h"
#include "transfer/KdTree.h"
#include "transfer/VertexOneRing.h"

#include "toolbox/CMesh.h"

void AnchorTransferPoints(const CMesh& mesh, const std::vector<Toolbox::CPoint<float>>& points,
                          std::vector<LandmarkAnchor>& anchors)
{
    anchors.clear();
    KdTree tree;
    if (tree.Build(mesh) == 0)
        return;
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
