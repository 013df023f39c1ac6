#pragma once

#include "toolbox/CPoint.h"

// The distance from p to the segment a-b (to a when the segment has no length).
float PointSegmentDistance(const Toolbox::CPoint<float>& p, const Toolbox::CPoint<float>& a,
                           const Toolbox::CPoint<float>& b);
