#pragma once

#include "toolbox/CPoint.h"

// The point of triangle (p0, p1, p2), edges and corners included, nearest to q: the triangle is written
// as p0 + s (p1 - p0) + t (p2 - p0) and (s, t) is clamped into one of the seven regions (inside, three
// edges, three corners). Computed in float. A triangle without area (det <= 0) gives the nearest point of
// its three edges.
Toolbox::CPoint<float> ClosestPointOnTriangle(const Toolbox::CPoint<float>& q,
                                              const Toolbox::CPoint<float>& p0,
                                              const Toolbox::CPoint<float>& p1,
                                              const Toolbox::CPoint<float>& p2);
