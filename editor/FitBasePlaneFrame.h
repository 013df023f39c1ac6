#pragma once

#include "landmarks/CBasePlaneFrame.h"

#include <array>

// The frame of the base plane as the base-plane tool shows it: the default quadrilateral of a corner not
// yet on a landmark spans the specimen's box along its principal axes, whose corners stick out of the
// pane's grid box (and so out of the picture) when the specimen lies across the axes. The box along U and
// V is shrunk about the origin, no more than needed, so that all four default corners lie inside bounds
// and every corner can be grabbed. A frame whose origin lies outside bounds is left as it is.
// In: bounds - minimum x, maximum x, minimum y, maximum y, minimum z, maximum z.
CBasePlaneFrame FitBasePlaneFrame(const CBasePlaneFrame& frame, const std::array<float, 6>& bounds);
