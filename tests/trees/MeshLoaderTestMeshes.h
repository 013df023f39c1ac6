/*
 * Builds the small quads and point sets that the mesh tests use as input, with coordinates simple
 * enough to work out results by hand.
 */
#pragma once

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

#include <vector>

// A flat quad of four vertices (two triangles) at the given corners.
inline void FillQuadMesh(CMesh& mesh, const std::vector<Toolbox::CPoint<float>>& corners)
{
    // The corners are read without a bounds check, so the list must hold at least four.
    mesh.Allocate(4, 2);
    for (int v = 0; v < 4; ++v)
        mesh.GetVertex(v) = corners[static_cast<std::size_t>(v)];
    const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t)
    {
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(triangles[t][c]));
    }
}

inline CSimplePointSet MakePointSet(const std::vector<Toolbox::CPoint<float>>& points)
{
    CSimplePointSet set;
    for (const auto& p : points)
        set.AddPoint(p, false, 0);
    return set;
}
