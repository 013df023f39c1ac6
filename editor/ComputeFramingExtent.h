#pragma once

#include "toolbox/CPoint.h"

#include <array>
#include <vector>

class CMesh;

// The extent a pane frames (min x, max x, min y, max y, min z, max z) and draws its grid box on: the box of
// the mesh's finite vertices; when they span no length (no vertex, only NaN coordinates, one place), the
// box of the finite points of `fallback` (the landmarks shown, so that point sets without a mesh fill the
// pane); when those span none either, the unit box about the place found (or the origin). Each axis
// shorter than kThinAxisShare of the longest is widened about its middle to that share, so that a flat
// or straight content (a mesh of degenerate triangles) keeps a box with depth instead of a line.
// Cost: linear in the vertices and points.
std::array<float, 6> ComputeFramingExtent(const CMesh& mesh,
                                          const std::vector<Toolbox::CPoint<float>>& fallback);
constexpr float kThinAxisShare = 0.1f;
