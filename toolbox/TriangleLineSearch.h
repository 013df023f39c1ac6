#pragma once

#include "toolbox/CMeshSearchNode.h"
#include "toolbox/CRay.h"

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
    bool Meets(const Toolbox::CRay<float>& ray, int32_t triangle, float& t) const;

    const std::vector<float>& m_vertices;
    const std::vector<int>& m_triangles;
    std::vector<CMeshSearchNode> m_nodes;
    std::vector<int32_t> m_leafTriangles;
};
