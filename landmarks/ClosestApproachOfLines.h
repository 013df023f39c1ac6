#pragma once

#include "toolbox/CRay.h"

// The mutually closest points of two lines A.origin + s dA and B.origin + t dB.
// In:  segment - when set, both s and t must lie in the unit interval (IsInUnitInterval);
//      tolerance - the largest distance between the closest points (exclusive).
// Out: s, t - written unless the lines are parallel.
// Returns false for parallel lines (|dA x dB|^2 near zero, also when they coincide), for parameters
// outside the unit interval with segment set, and when the closest points are tolerance or more apart.
bool ClosestApproachOfLines(const Toolbox::CRay<float>& a, const Toolbox::CRay<float>& b, float& s, float& t,
                            bool segment, float tolerance);
