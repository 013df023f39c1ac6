#pragma once

#include "toolbox/CMeshSearchNode.h"
#include "toolbox/CRay.h"

#include <array>
#include <cstdint>
#include <vector>

// The spatial-search tree of CMeshSearch over plain arrays of vertices and triangles (no CMesh needed):
// lists the triangles that the whole line of a ray meets. Built once, then only read (any number of
// threads may query at once).
class CTriangleLineSearch
{
public:
    // vertices: x, y, z per vertex; triangles: three corners each, all in range. The triangles listed in
    // indices are sorted in (those with a corner that is not finite meet no line). Both arrays must outlive
    // the search; the vertices and the triangles' corners must not move (their order in a triangle may).
    // Cost: O(n log n) for n triangles.
    CTriangleLineSearch(const std::vector<float>& vertices, const std::vector<int>& triangles,
                        const std::vector<int32_t>& indices);
    // The same, and the triangles besides bucketed by their shadows along each of directions (their parallel
    // projections across it): a line along one of them (the very same vector) then tests only the triangles
    // whose shadows lie about its own, not every triangle of the leaves it crosses. For many lines along a
    // few directions (sides told by lines cast along fixed ways). Cost: the shadows' cells besides the tree.
    CTriangleLineSearch(const std::vector<float>& vertices, const std::vector<int>& triangles,
                        const std::vector<int32_t>& indices,
                        const std::vector<Toolbox::CVector<float>>& directions);

    // One line hit: the triangle and the line parameter (negative behind the ray's origin).
    struct Hit
    {
        int32_t triangle;
        float t;
    };
    // Every listed triangle that the whole line of the ray meets (both sides of its origin), bounds
    // included, each once, in no particular order. ray: direction not zero. hits: replaced.
    void CollectHits(const Toolbox::CRay<float>& ray, std::vector<Hit>& hits) const;

private:
    // The listed triangles bucketed by the boxes of their shadows along one direction, in square cells: the
    // shadow of p is (p[kx] - ratio[0] p[kz], p[ky] - ratio[1] p[kz]), kz the direction's largest component.
    struct ShadowCells
    {
        Toolbox::CVector<float> direction;
        int axes[3] = {0, 1, 2}; // kx, ky, kz
        float ratio[2] = {0, 0};
        float lower[2] = {0, 0};
        float cell = 1;
        float reach = 0; // a line whose origin lies farther out on an axis goes through the tree
        int size[2] = {0, 0};
        std::vector<int32_t> starts; // per cell, its first entry; one more at the end
        std::vector<int32_t> entries;
    };
    void BuildShadows(const Toolbox::CVector<float>& direction, const std::vector<int32_t>& finite);
    // The boxes of the triangles' shadows (lowest corner, then highest); sets cells' reach.
    std::vector<std::array<float, 4>> ShadowBoxes(ShadowCells& cells,
                                                  const std::vector<int32_t>& finite) const;
    // Sizes the cells to the boxes (about one a triangle) and lists each triangle in the cells its widened
    // box meets; false when the lists would hold far more entries than triangles.
    static bool FillCells(ShadowCells& cells, const std::vector<std::array<float, 4>>& boxes,
                          const std::vector<int32_t>& finite);
    std::array<float, 2> Shadow(const ShadowCells& cells, const Toolbox::CPoint<float>& p) const;
    // Whether the shadow cells along the ray's direction answered (hits then filled).
    bool CollectShadowHits(const Toolbox::CRay<float>& ray, std::vector<Hit>& hits) const;
    bool Meets(const Toolbox::CRay<float>& ray, int32_t triangle, float& t) const;

    const std::vector<float>& m_vertices;
    const std::vector<int>& m_triangles;
    std::vector<CMeshSearchNode> m_nodes;
    std::vector<int32_t> m_leafTriangles;
    std::vector<ShadowCells> m_shadows;
};
