#pragma once

#include "toolbox/CPoint.h"

#include <vector>

class CSimplePointSet;

// The point pairs of two matched sets with duplicates dropped, as the thin-plate-spline fits need them:
// walking the indices at which both a's and b's points are present, a pair is kept only when neither its
// a-point repeats an a-point kept before nor its b-point a b-point kept before (points are equal within a
// relative tolerance of 10^-7, as Hash<PointKey, ...> decides). The first of a group of duplicates wins;
// kept pairs stay in index order.
// In:  a, b - point sets matched by index.
// Out: keptA, keptB - emptied, then the kept points; unchanged on failure.
// Returns false when a has fewer than 3 points, the counts differ, or memory runs out.
// Cost: linear in the count (two fixed-size hash tables of 104729 buckets).
bool FindUniquePointPairs(const CSimplePointSet& a, const CSimplePointSet& b,
                          std::vector<Toolbox::CPoint<float>>& keptA,
                          std::vector<Toolbox::CPoint<float>>& keptB);
