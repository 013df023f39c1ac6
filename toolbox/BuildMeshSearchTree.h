#pragma once

#include "toolbox/CMeshSearchNode.h"
#include "toolbox/CPoint.h"
#include "toolbox/TRI.h"

#include <cstdint>
#include <vector>

// Limits of the spatial-search tree. A node of more than kMeshSearchLeafTriangles triangles (or the leaf size
// a caller asks) is split in
// two at its centre across its axis 1, unless the split would grow the lists by more than
// kMeshSearchMaxSplitGrowth (too many triangles straddle the cut), one child would hold all of the
// node's triangles, or the node lies kMeshSearchMaxDepth levels below the root.
inline constexpr std::size_t kMeshSearchLeafTriangles = 500;
inline constexpr int kMeshSearchMaxDepth = 32;
inline constexpr double kMeshSearchMaxSplitGrowth = 1.5;
// Every box is widened on all sides by this fraction of the largest coordinate magnitude of the mesh, so
// that points and lines computed on a triangle in single precision are not lost to rounding at the box
// boundary (a flat part of a mesh has boxes of zero thickness).
inline constexpr float kMeshSearchBoxMargin = 1e-5f;

// Builds a binary tree of oriented boxes over a set of triangles. Each node's box has the principal axes
// and extents of all corners of its triangles (ComputeTriangleSetAxes), widened by the margin. A split sends
// a triangle to the first child when any corner's coordinate along axis 1, measured from the centre, is >= 0
// and to the second when any is < 0, so triangles crossing the cut sit in both; a corner whose coordinate is
// not a number counts for neither side. In:  vertices - vertex positions.
//      triangles - the triangle list; the listed ones must have all corners set, within vertices and finite.
//      indices - the triangles to sort in (positions in triangles).
//      leafSize - the most triangles a leaf holds unless a split fails (at least 1): small leaves suit
//      callers that cast many lines, large ones a quick build.
// Out: nodes - the tree, root first; children follow their parents. Replaced.
//      leafTriangles - the leaves' triangle indices, each leaf's a contiguous range. Replaced.
// An empty index list gives a root leaf at the origin with world axes and zero extents.
// Cost: O(n log n) for n well-spread triangles; a few passes over the corners per level.
void BuildMeshSearchTree(const std::vector<Toolbox::CPoint<float>>& vertices,
                         const std::vector<TRI>& triangles, const std::vector<int32_t>& indices,
                         std::vector<CMeshSearchNode>& nodes, std::vector<int32_t>& leafTriangles,
                         std::size_t leafSize = kMeshSearchLeafTriangles);
