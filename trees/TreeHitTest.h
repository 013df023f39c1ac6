#pragma once

#include <array>

using CTreePoint = std::array<float, 3>;

// The parameter (0..1) of the point nearest to p along the elbow path from q to r: straight when q and r
// lie on one row, else down (or up) from q to r's row and across to r. Zero-length segments count as
// their start.
float GetElbowParameter(const CTreePoint& p, const CTreePoint& q, const CTreePoint& r);

// ((b - a) . (p - a)) / |b - a|^2, not clamped; 0 when a and b coincide.
float ProjectOntoSegment(const CTreePoint& p, const CTreePoint& a, const CTreePoint& b);
