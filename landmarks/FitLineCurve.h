#pragma once

#include "landmarks/CPiecewiseCubicCurve.h"

#include "toolbox/CPoint.h"

#include <vector>

// Fits the natural cubic spline through points with one unit of parameter per segment (tangents D from
// the tridiagonal system with 2, 4, .., 4, 2 on the diagonal, 1 beside it, and right-hand sides
// 3 (p1 - p0), 3 (p(j+1) - p(j-1)), 3 (p(n-1) - p(n-2)), solved in single precision). Segment j is
// a0 = pj, a1 = Dj, a2 = 3 (p(j+1) - pj) - 2 Dj - D(j+1), a3 = 2 (pj - p(j+1)) + Dj + D(j+1), so it runs
// from point j at s = 0 to point j + 1 at s = 1. The parameters do not enter the fit; they become the
// curve's knots, which map a parameter to a segment when the curve is evaluated.
// In:  points - n >= 2 points; parameters - n ascending values, one per point.
// Out: curve - replaced by the fit and valid; unchanged on failure.
// Returns false when there are fewer than two points or the counts differ.
bool FitLineCurve(const std::vector<Toolbox::CPoint<float>>& points, const std::vector<float>& parameters,
                  CPiecewiseCubicCurve& curve);
