#pragma once

#include "toolbox/CPoint.h"

#include <vector>

// Whether points span their space affinely: in 2-D (x, y) not all on one line, in 3-D not all in one
// plane. A thin-plate spline's system is singular exactly when its control points do not, so the fits
// refuse such configurations instead of returning a wrong warp. Decided from the singular values of the
// centred coordinates (GSL, double precision): the smallest must exceed 10^-5 of the largest and the
// rounding noise of float coordinates (32 float epsilons times the largest absolute coordinate times
// sqrt(n)).
// In:  points - the configuration; dimensions - 2 (x and y) or 3 (x, y and z).
// Returns false for fewer than dimensions + 1 points, for a degenerate configuration, and when GSL fails.
// Cost: linear in the number of points.
bool HasFullAffineRank(const std::vector<Toolbox::CPoint<float>>& points, int dimensions);
