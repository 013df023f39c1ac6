#pragma once

#include "toolbox/CMesh.h"

#include <vector>

// The glyph drawn over the surface for a curve, patch or flexible patch: a triangle mesh (updating its
// vertex normals) and an outline loop of vertex indices. It is built by the drawing code, copied with its
// primitive and never stored.
class CPrimitiveMesh : public CMesh
{
public:
    CPrimitiveMesh() : CMesh(kUpdateVertexNormals) {}

    // Vertex indices along the glyph's border.
    std::vector<int> outline;
};
