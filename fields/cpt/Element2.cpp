/*
 * Gives the 2-D transform its signed distances and the polygons that limit where each element is
 * tried. An edge covers a rectangle on both sides of itself, and a vertex fills the gap that opens
 * between the rectangles of its two edges on the outer side of the bend. The polygons are in the
 * coordinates of the curve and list their corners counter-clockwise.
 */
#include "fields/cpt/Element2.h"

#include <cmath>
#include <limits>

namespace cpt2d
{

namespace
{
// Quarter turn counter-clockwise: (1,0) becomes (0,1).
Point Perp(const Point& v)
{
    return Point{{-v[1], v[0]}};
}
} // namespace

Vertex::Vertex(const Point& point, const Point& normal1, const Point& normal2, int edgeIndex)
    : m_point(point), m_normal1(normal1), m_normal2(normal2), m_index(edgeIndex)
{
    const double turn = normal1[0] * normal2[1] - normal1[1] * normal2[0];
    m_sign = turn > 0 ? 1 : (turn < 0 ? -1 : 0);
}

void Vertex::buildPolygon(Polygon& polygon, double maximumDistance) const
{
    polygon.clear();
    if (m_sign == 0)
        return;
    const Point& na = m_normal1;
    const Point& nb = m_normal2;
    const Point& p = m_point;
    if (ads::dot(na, nb) > 0)
    {
        // Puts the middle of the outer side at the maximum distance; normals 60 degrees apart give
        // r = 1.155 times it.
        const double r = maximumDistance / ads::magnitude((na + nb) * 0.5);
        if (m_sign > 0)
            polygon = {p, p + na * r, p + nb * r};
        else
            polygon = {p, p - nb * r, p - na * r};
        return;
    }
    // Stays well defined when the normals are nearly opposite and their sum almost vanishes. It
    // points into the sector for either sign, which is why the concave case below adds u but
    // subtracts the normals.
    const Point u = ads::normalized(Perp(na) - Perp(nb));
    if (m_sign > 0)
    {
        const double r = maximumDistance / ads::magnitude((na + u) * 0.5);
        polygon = {p, p + na * r, p + u * r, p + nb * r};
    }
    else
    {
        const double r = maximumDistance / ads::magnitude((na - u) * 0.5);
        polygon = {p, p - nb * r, p + u * r, p - na * r};
    }
}

Edge::Edge(const Point& source, const Point& target, const Point& tangent, const Point& normal, int index)
    : m_source(source), m_target(target), m_tangent(tangent), m_normal(normal),
      m_length(ads::magnitude(target - source)), m_index(index)
{
}

double Edge::closestPoint(Point& closest, const Point& p) const
{
    const double a = ads::dot(p - m_source, m_tangent);
    // For an edge from (0,0) to (2,0) with normal (0,-1), the point (3,-1) has a = 3 and e = 1, so
    // it gets the target and +1.414.
    const double e = ads::dot(p - m_source, m_normal);
    if (a >= 0 && a <= m_length)
    {
        closest = m_source + m_tangent * a;
        return e;
    }
    closest = a < 0 ? m_source : m_target;
    const double magnitude = ads::magnitude(p - closest);
    return e > 0 ? magnitude : -magnitude;
}

void Edge::buildPolygon(Polygon& polygon, double maximumDistance) const
{
    // Lengthens the rectangle by a few rounding errors, so that points level with an end are not
    // lost.
    const double epsilon = 10 * std::numeric_limits<double>::epsilon() * m_length;
    const Point along = m_tangent * epsilon;
    const Point across = m_normal * maximumDistance;
    polygon = {m_source - along - across, m_source - along + across, m_target + along + across,
               m_target + along - across};
}

} // namespace cpt2d
