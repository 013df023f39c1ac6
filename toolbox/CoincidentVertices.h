#pragma once

#include "toolbox/CPoint.h"

#include <cstddef>
#include <vector>

// Numbers the distinct positions of a point list, so that vertices at one position count as one vertex of
// the surface: an STL mesh stores every corner of every facet on its own, and connectivity must still see
// the facets around a corner as neighbours. Positions are equal when their coordinates are equal as
// numbers (0 and -0 alike); a point with a coordinate that is not a number equals no other point.
// Out: representative - one entry per point: the smallest index of a point at the same position (its own
//      index when it is the first there).
// Returns the number of distinct positions. Cost: linear in the points (one open-addressed table of about
// twice the point count).
int FindCoincidentVertices(const std::vector<Toolbox::CPoint<float>>& points,
                           std::vector<int>& representative);

struct CMeshFileData;

// Merges the vertices of decoded mesh data that lie at exactly one position (as FindCoincidentVertices
// compares them): the welded vertices keep the order of their first vertex, the triangles are renumbered
// onto them (a facet whose corners meet keeps its place, with a repeated corner), and a welded vertex with
// colours gets the mean of the merged vertices' colours (each channel truncated). Vertices with a
// coordinate that is not a number are never merged.
// In/out: data - welded in place.
// Returns the number of vertices merged away (0 when data already had no shared position).
std::size_t WeldCoincidentVertices(CMeshFileData& data);
