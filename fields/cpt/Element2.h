#pragma once

#include "fields/cpt/FixedArray.h"

#include <vector>

// Elements of the 2-D closest point transform: vertices and edges of a curve, in double precision.
namespace cpt2d
{

using Point = ads::FixedArray<2, double>;
using Polygon = std::vector<Point>;

// A vertex between two edge normals N1 and N2; sign +1 (convex), -1 (concave) or 0 (straight).
class Vertex
{
public:
    Vertex() = default;
    Vertex(const Point& point, const Point& normal1, const Point& normal2, int edgeIndex);

    const Point& point() const { return m_point; }
    int sign() const { return m_sign; }
    int index() const { return m_index; }
    // Sign times the distance to the vertex; the vertex is the closest point.
    double closestPoint(Point& closest, const Point& p) const
    {
        closest = m_point;
        return m_sign * ads::magnitude(p - m_point);
    }
    // The polygon that contains the vertex's sector of radius maximumDistance; empty for sign 0.
    void buildPolygon(Polygon& polygon, double maximumDistance) const;

private:
    Point m_point{};
    Point m_normal1{};
    Point m_normal2{};
    int m_index = -1;
    int m_sign = 0;
};

// An edge from source to target with unit tangent t and normal n = (t.y, -t.x).
class Edge
{
public:
    Edge() = default;
    Edge(const Point& source, const Point& target, const Point& tangent, const Point& normal, int index);

    int index() const { return m_index; }
    // Signed distance: the normal offset between the ends, else the distance to the nearer end with the sign
    // of the normal offset (negative when that is 0).
    double distance(const Point& p) const
    {
        Point c;
        return closestPoint(c, p);
    }
    double closestPoint(Point& closest, const Point& p) const;
    // The rectangle reaching maximumDistance on both sides, counter-clockwise.
    void buildPolygon(Polygon& polygon, double maximumDistance) const;

private:
    Point m_source{};
    Point m_target{};
    Point m_tangent{};
    Point m_normal{};
    double m_length = 0;
    int m_index = -1;
};

} // namespace cpt2d
