/*
 * Answers point and line queries on a mesh by walking a tree of boxes and testing only the
 * triangles in the leaves reached. Build lists the usable triangles, has the tree made from them
 * and links the mesh. Line queries pass through VisitLeavesAlongLine, which discards subtrees by
 * their boxes, and VisitHits, which does the exact triangle test and hands each hit to a callback;
 * CollectHits, IntersectRay and FindNearestHit differ in what that callback keeps. The tree stores
 * triangle indices only, so corners are read from the linked mesh at query time, and that mesh
 * must outlive the queries.
 */
#include "toolbox/CMeshSearch.h"

#include "toolbox/BuildMeshSearchTree.h"
#include "toolbox/CMatrix4x4.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPickingCamera.h"
#include "toolbox/IntersectLineTriangle.h"

#include <cmath>
#include <utility>

namespace
{

// Depth-first traversal keeps at most one pending sibling per level, plus the node being expanded.
constexpr int kTraversalStackSize = kMeshSearchMaxDepth + 4;

// A copy of the mesh's triangle list, and the triangles that can be hit: all corners set and finite.
void ListTriangles(const CMesh& mesh, std::vector<TRI>& triangles, std::vector<int32_t>& usable)
{
    // The copy includes unusable triangles so that its positions equal the mesh's indices. With
    // triangle 1 of four unset, triangles has four entries and usable holds 0, 2 and 3.
    const int count = mesh.GetTriangleCount();
    triangles.resize(count);
    usable.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        const TRI& triangle = mesh.GetTriangle(i);
        triangles[i] = triangle;
        // Must come before the corner test, which looks up vertices by the triangle's corner
        // indices.
        if (!mesh.IsTriangleSet(i))
            continue;
        if (IsFinite(mesh.GetVertex(triangle.GetVertex(0))) &&
            IsFinite(mesh.GetVertex(triangle.GetVertex(1))) &&
            IsFinite(mesh.GetVertex(triangle.GetVertex(2))))
            usable.push_back(i);
    }
}

} // namespace

// Starts with one default node, a leaf without triangles, because each traversal visits node 0
// without asking whether the tree is empty.
CMeshSearch::CMeshSearch() : m_nodes(1)
{
}

void CMeshSearch::Build(const CMesh& mesh)
{
    std::vector<TRI> triangles;
    std::vector<int32_t> usable;
    ListTriangles(mesh, triangles, usable);
    BuildMeshSearchTree(mesh.GetVertices(), triangles, usable, m_nodes, m_leafTriangles);
    m_mesh = &mesh;
}

void CMeshSearch::Clear()
{
    m_nodes.resize(1);
    m_nodes.shrink_to_fit();
    CMeshSearchNode& root = m_nodes[0];
    // A negative firstChild turns the root back into a leaf, and the zero count gives it an empty
    // range. Its box is left as it was, which does no harm as there is nothing in it to report.
    root.firstChild = -1;
    root.secondChild = -1;
    root.firstTriangle = 0;
    root.triangleCount = 0;
    // Swapping with an empty temporary gives the storage back, whereas clear() would keep the
    // capacity.
    std::vector<int32_t>().swap(m_leafTriangles);
}

bool CMeshSearch::FindCandidateTriangles(const Toolbox::CPoint<float>& point,
                                         std::vector<int32_t>& triangles) const
{
    triangles.clear();
    std::array<int32_t, kTraversalStackSize> stack;
    int size = 0;
    stack[size++] = 0;
    while (size > 0)
    {
        const CMeshSearchNode& node = m_nodes[stack[--size]];
        // A miss drops the node with everything below it, so a parent's box has to cover the
        // triangles of all its descendants.
        if (!node.ContainsPoint(point))
            continue;
        if (node.IsLeaf())
        {
            const auto first = m_leafTriangles.begin() + static_cast<std::ptrdiff_t>(node.firstTriangle);
            triangles.insert(triangles.end(), first, first + static_cast<std::ptrdiff_t>(node.triangleCount));
            continue;
        }
        // The second child is pushed first so that the first is popped first: with children 1 and
        // 2, node 1 and its whole subtree are finished before node 2.
        stack[size++] = node.secondChild;
        stack[size++] = node.firstChild;
    }
    return true;
}

template <typename Visit>
void CMeshSearch::VisitLeavesAlongLine(const Toolbox::CRay<float>& ray, Visit&& visit) const
{
    // Expanding a node removes one entry and adds two, so the stack grows by at most one per
    // level. This is why a fixed size tied to the maximum depth is enough and a query allocates
    // nothing for it.
    std::array<int32_t, kTraversalStackSize> stack;
    int size = 0;
    stack[size++] = 0;
    while (size > 0)
    {
        const CMeshSearchNode& node = m_nodes[stack[--size]];
        if (!node.CrossesLine(ray))
            continue;
        if (node.IsLeaf())
        {
            visit(node);
            continue;
        }
        stack[size++] = node.secondChild;
        stack[size++] = node.firstChild;
    }
}

template <typename OnHit> void CMeshSearch::VisitHits(const Toolbox::CRay<float>& ray, OnHit&& onHit) const
{
    // Covers queries before the first Build. After Clear the mesh is still linked, but the root's
    // empty range keeps the loop below from running.
    if (m_mesh == nullptr)
        return;
    VisitLeavesAlongLine(
        ray,
        [&](const CMeshSearchNode& leaf)
        {
            const int32_t* triangles = m_leafTriangles.data() + leaf.firstTriangle;
            for (std::size_t i = 0; i < leaf.triangleCount; ++i)
            {
                const TRI& triangle = m_mesh->GetTriangle(triangles[i]);
                CMeshSearchHit hit;
                hit.a = triangle.GetVertex(0);
                hit.b = triangle.GetVertex(1);
                hit.c = triangle.GetVertex(2);
                // Crossing the leaf's box does not mean that the line meets the triangle; this
                // exact test decides, and fills in the point, u, v and t.
                if (!IntersectLineTriangle(ray, m_mesh->GetVertex(hit.a), m_mesh->GetVertex(hit.b),
                                           m_mesh->GetVertex(hit.c), hit.point, hit.u, hit.v, hit.t))
                    continue;
                // Reports the index stored in the triangle itself, not the list entry triangles[i]
                // used to look it up.
                hit.triangle = triangle.GetIndex();
                onHit(hit);
            }
        });
}

bool CMeshSearch::CollectHits(const Toolbox::CRay<float>& ray, std::vector<CMeshSearchHit>& hits) const
{
    hits.clear();
    VisitHits(ray, [&](const CMeshSearchHit& hit) { hits.push_back(hit); });
    return !hits.empty();
}

// Call it only with a hit from VisitHits, which guarantees a linked mesh and valid corners. For a
// = (0,0,0), b = (2,0,0), c = (0,5,0) the unit edges are (1,0,0) and (0,1,0), giving (0,0,1);
// swapping b and c reverses the sign.
Toolbox::CVector<float> CMeshSearch::ComputeFaceNormal(const CMeshSearchHit& hit) const
{
    const Toolbox::CPoint<float>& a = m_mesh->GetVertex(hit.a);
    Toolbox::CVector<float> ab = m_mesh->GetVertex(hit.b) - a;
    Toolbox::CVector<float> ac = m_mesh->GetVertex(hit.c) - a;
    ab.Normalize();
    ac.Normalize();
    Toolbox::CVector<float> normal = Toolbox::CrossProduct(ab, ac);
    // Needed even though both edges have unit length: the length of their cross product is the
    // sine of the angle between them, which is 1 only at a right angle.
    normal.Normalize();
    return normal;
}

bool CMeshSearch::IntersectRay(const Toolbox::CRay<float>& ray, Toolbox::CPoint<float>& point,
                               Toolbox::CVector<float>* normal, bool anyFacing) const
{
    // The chosen hit is the nearest acceptable one; the farthest hit stands in when none is acceptable.
    bool foundAcceptable = false;
    // The flags are needed because a default hit has t = 0, and no real hit could be nearer than
    // that.
    bool foundAny = false;
    CMeshSearchHit nearestAcceptable;
    CMeshSearchHit farthest;
    VisitHits(ray,
              [&](const CMeshSearchHit& hit)
              {
                  const float distance = std::abs(hit.t);
                  if (!foundAny || distance > std::abs(farthest.t))
                      farthest = hit;
                  foundAny = true;
                  // Suppose hits at t = -2 and 7 face along the ray and one at 3 opposes it. The
                  // hit at 3 is chosen, although -2 is nearer; with anyFacing it is -2. Without
                  // the hit at 3 and without anyFacing, the farthest, 7, is taken.
                  const bool acceptable = anyFacing || ComputeFaceNormal(hit).CosAngle(ray.direction) <= 0.0f;
                  if (acceptable && (!foundAcceptable || distance < std::abs(nearestAcceptable.t)))
                  {
                      nearestAcceptable = hit;
                      foundAcceptable = true;
                  }
              });
    if (!foundAny)
        return false;
    const CMeshSearchHit& chosen = foundAcceptable ? nearestAcceptable : farthest;
    point = chosen.point;
    if (normal != nullptr)
        *normal = ComputeFaceNormal(chosen);
    return true;
}

bool CMeshSearch::FindNearestHit(const Toolbox::CRay<float>& ray, Toolbox::CPoint<float>& point,
                                 Toolbox::CVector<float>* normal, int32_t* triangle, float* t) const
{
    bool found = false;
    CMeshSearchHit nearest;
    VisitHits(ray,
              [&](const CMeshSearchHit& hit)
              {
                  // The strict comparison keeps the first of equally near hits, so a triangle
                  // reported again from another leaf changes nothing.
                  if (!found || std::abs(hit.t) < std::abs(nearest.t))
                      nearest = hit;
                  found = true;
              });
    if (!found)
        return false;
    point = nearest.point;
    if (normal != nullptr)
    {
        // Where the surface is flat the three unit normals agree and the sum has length 3, so a
        // caller who needs a unit vector must normalise it.
        Toolbox::CVector<float> sum;
        for (int32_t vertex : {nearest.a, nearest.b, nearest.c})
        {
            Toolbox::CVector<float> vertexNormal;
            m_mesh->ComputeVertexNormal(vertex, vertexNormal);
            sum += vertexNormal;
        }
        *normal = sum;
    }
    if (triangle != nullptr)
        *triangle = nearest.triangle;
    if (t != nullptr)
        *t = nearest.t;
    return true;
}

bool CMeshSearch::PickAtPixel(int32_t column, int32_t row, const CMatrix4x4& modelView,
                              const CMatrix4x4& projection, const std::array<int32_t, 4>& viewport,
                              Toolbox::CPoint<float>& point, Toolbox::CRay<float>* ray,
                              Toolbox::CVector<float>* normal, int32_t* triangle, float* t) const
{
    CPickingCamera camera;
    if (!camera.Compute(modelView, projection, viewport))
        return false;
    Toolbox::CRay<float> pixelRay;
    camera.GetPixelRay(column, row, pixelRay);
    // Written before the search, so the caller has the ray even when it meets no triangle.
    if (ray != nullptr)
        *ray = pixelRay;
    return FindNearestHit(pixelRay, point, normal, triangle, t);
}
