#pragma once

#include "fields/Color.h"
#include "fields/SparseGridHash.h"
#include "fields/SurfaceExtraction.h"
#include "toolbox/CMesh.h"

#include <vector>

// Fills mesh with one vertex per point and one triangle per index triple, coloured per vertex: each
// component of colors (0..1) times 255, clamped to 0..255 and truncated. Marks the mesh coloured.
// Returns false (mesh cleared) when memory ran out or a triangle names a point that does not exist.
bool BuildColoredMesh(const std::vector<Toolbox::CPoint<float>>& points, const std::vector<Color>& colors,
                      const std::vector<IsoTriangleIndices>& triangles, CMesh& mesh);

// The same, with each vertex coloured by the colour grid sampled at its point (values on the 0..255 scale,
// clamped and truncated, not scaled): interpolated over the set nodes of the point's cell, else the nearest
// set node within three nodes, else the surface colour (kSurfaceColor) - never the grid's default.
bool BuildColoredMeshFromGrid(const std::vector<Toolbox::CPoint<float>>& points,
                              const std::vector<IsoTriangleIndices>& triangles,
                              const SparseGridHash<Color>& colorGrid, CMesh& mesh);
