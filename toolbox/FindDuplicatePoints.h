#pragma once

#include <utility>
#include <vector>

class CSimplePointSet;

// The points of set that repeat an earlier one, as pairs (index of the first point at that place, index of
// the repeat), in the order of the repeats. Points are compared x, then y, each with a tolerance of 10^-7
// relative to the coordinate, then z exactly; missing flags are ignored.
std::vector<std::pair<int, int>> FindDuplicatePoints(const CSimplePointSet& set);
