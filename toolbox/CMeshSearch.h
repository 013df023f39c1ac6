#pragma once

#include "toolbox/CMeshSearchHit.h"
#include "toolbox/CMeshSearchNode.h"
#include "toolbox/CPoint.h"
#include "toolbox/CRay.h"
#include "toolbox/CVector.h"

#include <array>
#include <cstdint>
#include <vector>

class CMatrix4x4;
class CMesh;

// Spatial search over the triangles of one mesh: casting rays along whole lines, picking the surface point
// under a pixel of a view, and listing the triangles stored near a point. It holds a binary tree of
// oriented boxes (each node's box follows the principal axes of its triangles; nodes of more than 500
// triangles are split), built once per mesh and then only read.
//
// Threads: every operation except Build and Clear is const and keeps its working state on the caller's
// stack, so any number of threads may query at once (workers casting rays while the UI thread picks).
// Build and Clear must not overlap a query. The mesh must not change its vertices or triangles while the
// tree is in use; the owner calls Build again after such a change.
class CMeshSearch
{
public:
    // An empty tree that finds nothing; GetMesh() is null.
    CMeshSearch();

    // (Re)builds the tree over the triangles of mesh and links the mesh. Triangles with an unset corner or a
    // corner that is not finite are left out: no line can meet them. Cost: O(n log n) for n triangles.
    void Build(const CMesh& mesh);

    // Deletes the tree below the root and empties the root. The mesh link stays, so GetMesh() still answers
    // the old mesh, and every query finds nothing until the next Build.
    void Clear();

    // The mesh of the last Build; null before the first. Owners test it to learn whether the tree is built.
    const CMesh* GetMesh() const { return m_mesh; }

    // Links mesh in place of the mesh of the last Build, so that a tree built over a copy answers for the
    // original. mesh must hold the same vertices and triangles as that copy.
    void Relink(const CMesh& mesh) { m_mesh = &mesh; }

    // Lists the triangles of every leaf whose box contains the point. A triangle stored in several such
    // leaves appears several times. Every triangle whose surface holds the point is listed.
    // Out: triangles - emptied, then the indices, leaves in depth-first order.
    // Returns true always.
    bool FindCandidateTriangles(const Toolbox::CPoint<float>& point, std::vector<int32_t>& triangles) const;

    // Every triangle that the whole line of the ray meets (both sides of its origin), with bounds included:
    // a line through an edge or vertex meets every triangle there. A triangle stored in several leaves the
    // line crosses is reported once per leaf.
    // In:  ray - direction not zero.
    // Out: hits - emptied, then one record per hit, in no particular order.
    // Returns false when the list is empty.
    bool CollectHits(const Toolbox::CRay<float>& ray, std::vector<CMeshSearchHit>& hits) const;

    // Projects along the whole line of the ray onto the surface. Of the hits ordered by |t|, the first whose
    // unit face normal opposes the direction (cosine <= 0) is chosen, or the first of all when anyFacing is
    // true; when no hit opposes the direction, the one with the largest |t| is chosen.
    // In:  ray - direction not zero; anyFacing - skip the facing test.
    // Out: point - the chosen hit; normal (optional) - its triangle's unit face normal. Unchanged on false.
    // Returns false when the line meets no triangle.
    bool IntersectRay(const Toolbox::CRay<float>& ray, Toolbox::CPoint<float>& point,
                      Toolbox::CVector<float>* normal, bool anyFacing) const;

    // The hit of the whole line with the smallest |t|, whichever way its triangle faces.
    // In:  ray - direction not zero.
    // Out: point - the hit; normal (optional) - the sum of the unit vertex normals of the triangle's corners
    //      (each computed afresh from the mesh), not normalised; triangle (optional) - its index; t
    //      (optional) - its line parameter. Each written only when given; all unchanged on false.
    // Returns false when the line meets no triangle.
    bool FindNearestHit(const Toolbox::CRay<float>& ray, Toolbox::CPoint<float>& point,
                        Toolbox::CVector<float>* normal = nullptr, int32_t* triangle = nullptr,
                        float* t = nullptr) const;

    // The surface point under a pixel of a 3-D view with the program's 45-degree perspective: forms the ray
    // from the eye through the pixel (CPickingCamera) and answers FindNearestHit of that ray.
    // In:  column from the viewport's left edge, row from its bottom edge (client height minus the mouse's
    //      y); modelView, projection, viewport - as glGetDoublev and glGetIntegerv give them.
    // Out: ray (optional) - the picking ray, written whenever the camera can be formed; point, normal,
    //      triangle, t - as FindNearestHit.
    // Returns false when the viewport has no pixel, the matrices cannot be inverted, or nothing is hit.
    bool PickAtPixel(int32_t column, int32_t row, const CMatrix4x4& modelView, const CMatrix4x4& projection,
                     const std::array<int32_t, 4>& viewport, Toolbox::CPoint<float>& point,
                     Toolbox::CRay<float>* ray = nullptr, Toolbox::CVector<float>* normal = nullptr,
                     int32_t* triangle = nullptr, float* t = nullptr) const;

private:
    // Calls visit(const CMeshSearchNode&) for every leaf whose box the whole line crosses, depth first.
    template <typename Visit> void VisitLeavesAlongLine(const Toolbox::CRay<float>& ray, Visit&& visit) const;
    // Calls onHit(const CMeshSearchHit&) for every triangle hit in the leaves the line crosses.
    template <typename OnHit> void VisitHits(const Toolbox::CRay<float>& ray, OnHit&& onHit) const;
    // normalise(normalise(b - a) x normalise(c - a)) of the hit's triangle.
    Toolbox::CVector<float> ComputeFaceNormal(const CMeshSearchHit& hit) const;

    // Root first; children follow their parents.
    std::vector<CMeshSearchNode> m_nodes;
    // The leaves' triangle indices, each leaf's a contiguous range.
    std::vector<int32_t> m_leafTriangles;
    const CMesh* m_mesh = nullptr;
};
