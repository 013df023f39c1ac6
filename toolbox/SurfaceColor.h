#pragma once

#include "toolbox/CMesh.h"

// The colour a mesh without colour sets is drawn in by the mesh views, and given where such a mesh must
// carry colours (pasted into a coloured mesh, blended with coloured meshes).
constexpr CMesh::Color kSurfaceColor = {255, 128, 64};
