#include "transfer/LandmarkAnchor.h"

#include "transfer/BarycentricWeights.h"
#include "transfer/KdTree.h"
#include "transfer/VertexOneRing.h"

#include "toolbox/CMesh.h"
#include "toolbox/ClosestPointOnTriangle.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{

// The triangles of a mesh in classes by size, each with a kd-tree over its triangles' centroids. A
// triangle's size is the largest distance of a corner from its centroid, so every point of it lies within
// that of the centroid, and a triangle nearer than d to a point has its centroid within d plus its size.
// Classes double in size, so each is searched only as far as its own triangles reach: a few long ones
// (a hole capped by a fan) do not widen the search among the many small ones.
class TrianglesBySize
{
public:
    explicit TrianglesBySize(const CMesh& mesh) : m_mesh(mesh)
    {
        std::map<int, SizeClass> classes;
        std::map<int, std::vector<Toolbox::CPoint<float>>> centroids;
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        {
            const TRI& tri = mesh.GetTriangle(t);
            if (!tri.IsSet())
                continue;
            const Toolbox::CPoint<float>& a = mesh.GetVertex(tri.GetVertex(0));
            const Toolbox::CPoint<float>& b = mesh.GetVertex(tri.GetVertex(1));
            const Toolbox::CPoint<float>& c = mesh.GetVertex(tri.GetVertex(2));
            const Toolbox::CPoint<float> centre((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3,
                                                (a.z + b.z + c.z) / 3);
            const float size = std::max({(a - centre).Length(), (b - centre).Length(), (c - centre).Length()});
            if (!std::isfinite(size))
                continue; // a corner that is no number is nearest to no point
            int exponent = 0;
            std::frexp(size, &exponent);
            SizeClass& sizeClass = classes[exponent];
            sizeClass.size = std::max(sizeClass.size, size);
            sizeClass.triangles.push_back(t);
            centroids[exponent].push_back(centre);
        }
        for (auto& [exponent, sizeClass] : classes)
        {
            sizeClass.tree.Build(centroids[exponent]);
            m_classes.push_back(std::move(sizeClass));
        }
    }

    // Replaces closest and triangle by the nearest point of the triangles strictly nearer to point than
    // closest (of equally near ones the triangle of smallest index); unchanged when there is none.
    void FindNearer(const Toolbox::CPoint<float>& point, Toolbox::CPoint<float>& closest, int& triangle) const
    {
        const float bound = (closest - point).SquaredLength();
        const int start = triangle;
        float best = bound;
        std::vector<KdTree::Found> found;
        for (const SizeClass& sizeClass : m_classes)
        {
            const float reach = std::sqrt(best) + sizeClass.size;
            sizeClass.tree.FindWithinRadiusUnordered(point, reach * reach * 1.0001f, found);
            for (const KdTree::Found& centre : found)
            {
                const int t = sizeClass.triangles[static_cast<std::size_t>(centre.index)];
                if (t == start)
                    continue;
                const TRI& tri = m_mesh.GetTriangle(t);
                const Toolbox::CPoint<float> candidate =
                    ClosestPointOnTriangle(point, m_mesh.GetVertex(tri.GetVertex(0)),
                                           m_mesh.GetVertex(tri.GetVertex(1)), m_mesh.GetVertex(tri.GetVertex(2)));
                const float distance = (candidate - point).SquaredLength();
                if (distance < best || (distance == best && distance < bound && t < triangle))
                {
                    best = distance;
                    closest = candidate;
                    triangle = t;
                }
            }
        }
    }

private:
    struct SizeClass
    {
        float size = 0; // the largest size of its triangles
        std::vector<int> triangles;
        KdTree tree; // over the centroids, in the order of triangles
    };

    const CMesh& m_mesh;
    std::vector<SizeClass> m_classes;
};

} // namespace

void AnchorTransferPoints(const CMesh& mesh, const std::vector<Toolbox::CPoint<float>>& points,
                          std::vector<LandmarkAnchor>& anchors)
{
    anchors.clear();
    KdTree tree;
    if (tree.Build(mesh) == 0 || points.empty())
        return;
    const TrianglesBySize triangles(mesh);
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
        triangles.FindNearer(point, closest, triangle);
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
