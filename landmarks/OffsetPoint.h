#pragma once

#include "toolbox/CPoint.h"

// The point moved by dx, dy and dz.
Toolbox::CPoint<float> OffsetPoint(const Toolbox::CPoint<float>& point, float dx, float dy, float dz);
