#pragma once

#include "toolbox/CPoint.h"

#include <vector>

// Moves every point p of points to centre + s (p - centre), as CSimplePointSet::ScaleAbout does for a set
// (a plain list has no missing points).
// In/out: points - scaled in place.
void ScalePointsAbout(std::vector<Toolbox::CPoint<float>>& points, float s,
                      const Toolbox::CPoint<float>& centre);
