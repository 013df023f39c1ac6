#pragma once

#include "toolbox/CPoint.h"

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
