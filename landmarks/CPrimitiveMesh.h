#pragma once

#include "landmarks/CPatchControlGrid.h"

#include "toolbox/CMesh.h"
#include "toolbox/CRay.h"

#include <vector>

// The glyph drawn over the surface for a curve, patch or flexible patch: a triangle mesh (updating its
// vertex normals) and an outline loop of vertex indices. It is built by the drawing code, copied with its
// primitive and never stored.
class CPrimitiveMesh : public CMesh
{
public:
    CPrimitiveMesh() : CMesh(kUpdateVertexNormals) {}

    // Rebuilds the glyph as the direction arrow of a curve: a ribbon 6 size to 9 size above the quadratic
    // Bezier curve from start through the control to end (offset along its interpolated, normalised
    // direction), ending in a head whose tip stands 7.5 size above the end; 39 vertices, 37 triangles and
    // an outline loop of 40 entries that visits every vertex. Pass the end as start to point it the other
    // way. Runs the mesh update.
    // In:  start, control, end - positions and directions of the curve's controls; size - the scale.
    // Returns what CMesh::Update answers.
    bool BuildCurveArrow(const Toolbox::CRay<float>& start, const Toolbox::CRay<float>& control,
                         const Toolbox::CRay<float>& end, float size);

    // Rebuilds the glyph as the direction arrow of a patch: a curved band (radii 0.25 to 0.3333 about the
    // patch centre, three quarters of a turn) ending in a head, laid out in the (u, v) square and put on
    // the patch (EvaluatePatchPoint at u = x + 0.5, v = y + 0.5, moved 0.0005 of the evaluated direction
    // against it); 69 vertices, 67 triangles and an outline loop of 72 entries. Runs the mesh update.
    // Returns what CMesh::Update answers.
    bool BuildOnPatch(const CPatchControlGrid& grid);

    // Vertex indices along the glyph's border.
    std::vector<int> outline;

private:
    // Sets the corners of triangle index to the knots of vertices a, b, c.
    void SetTriangleCorners(int index, int a, int b, int c);
};
