#pragma once

#include "fields/cpt/FixedArray.h"

#include <vector>

// Small value types of the 3-D closest point transform.
namespace cpt
{

using Point = ads::FixedArray<3, float>;

// A line segment with its unit tangent and length; a segment of length 0 has the tangent (1, 0, 0).
struct Segment
{
    Point source{};
    Point target{};
    Point tangent{{1, 0, 0}};
    float length = 0;

    Segment() = default;
    Segment(const Point& s, const Point& t) : source(s), target(t)
    {
        length = ads::magnitude(t - s);
        if (length > 0)
            tangent = (t - s) * (1.0f / length);
    }
};

// A plane through a point with a unit normal.
struct Plane
{
    Point point{};
    Point normal{{0, 0, 1}};

    float distance(const Point& p) const { return ads::dot(p - point, normal); }
    Point closestPoint(const Point& p) const { return p - normal * distance(p); }
};

// The edges of a convex polyhedron in grid index coordinates.
struct Polyhedron
{
    std::vector<Segment> edges;

    void clear() { edges.clear(); }
    void add(const Point& a, const Point& b) { edges.emplace_back(a, b); }
};

} // namespace cpt
