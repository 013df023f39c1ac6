#pragma once

#include "toolbox/CPoint.h"

#include <vector>

// Which points the picture drawn so far shows, read from the depth buffer through the current model-view
// and projection matrices and viewport. A point is in sight when it projects inside the viewport, between
// the near and far planes, and somewhere within reach of it on the screen (a square of the reach's
// projected size, 1 to 16 pixels from the point's pixel) the nearest drawing lies no nearer than the point
// brought reach towards the eye. So the glyph drawn around a point, or a thin shape crossing in front of
// it, does not hide it; a surface covering it and its surroundings does.
// In:  points - model coordinates; reach - in model units, not negative.
// Returns one flag per point. Needs a current GL context with a depth buffer.
std::vector<bool> FindPointsInSight(const std::vector<Toolbox::CPoint<float>>& points, float reach);
