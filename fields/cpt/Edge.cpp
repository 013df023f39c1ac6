/*
 * Handles the part of space whose closest surface point lies on an edge: a wedge between the two
 * face normals, on their side for a convex edge and on the opposite side for a concave one. The
 * constructor derives the sign and the inward normals of the wedge's two sides, and the other
 * methods rely on them. The polyhedron is a slightly larger, flat-sided cover of that wedge, given
 * in grid index coordinates for the scan.
 */
#include "fields/cpt/Edge.h"

#include <cmath>

namespace cpt
{

Edge::Edge(const Point& source, const Point& target, const Point& normal1, const Point& normal2, int index)
    : m_segment(source, target), m_normal1(normal1), m_normal2(normal2), m_index(index)
{
    // With tangent (0,0,1) and normals (1,0,0) and (0,1,0), the side normals are (0,1,0) and
    // (1,0,0), which bound the quarter x >= 0, y >= 0; turn is 1, so the edge is convex.
    m_sideNormal1 = ads::cross(m_segment.tangent, normal1);
    m_sideNormal2 = ads::cross(normal2, m_segment.tangent);
    const float turn = ads::dot(m_segment.tangent, ads::cross(normal1, normal2));
    m_sign = turn > 0 ? 1 : (turn < 0 ? -1 : 0);
}

float Edge::closestPointAndGradient(Point& closest, Point& gradient, const Point& p) const
{
    const float d = closestPoint(closest, p);
    const Point offset = p - closest;
    const float length = ads::magnitude(offset);
    // The sign makes the gradient point towards growing signed distance, so at a concave edge it
    // points to the edge. Practically on the line the offset has no usable direction, and the
    // first normal replaces it, which also avoids dividing by zero.
    gradient = length > m_segment.length * 1e-8f ? offset * (static_cast<float>(m_sign) / length) : m_normal1;
    return d;
}

bool Edge::containsGrown(const Point& p, float tolerance) const
{
    const Point q = p - m_segment.source;
    const float along = ads::dot(q, m_segment.tangent);
    // Inside means on the inner side of both side planes and between the ends; an edge of length 2
    // with tolerance 0.1 accepts along from -0.1 to 2.1.
    return ads::dot(q, m_sideNormal1) >= -tolerance && ads::dot(q, m_sideNormal2) >= -tolerance &&
           along >= -tolerance && along <= m_segment.length + tolerance;
}

void Edge::buildPolyhedron(Polyhedron& polyhedron, float maximumDistance,
                           const geom::RegularGrid<3, float>& grid) const
{
    // Cleared before the flat test, so a flat edge does not leave the previous element's region
    // behind.
    polyhedron.clear();
    if (m_sign == 0)
        return;
    const float c = ads::dot(m_normal1, m_normal2);
    const float signedDistance = static_cast<float>(m_sign) * maximumDistance;
    const Point s = grid.toIndex(m_segment.source);
    const Point t = grid.toIndex(m_segment.target);
    const auto at = [&](const Point& base, const Point& direction, float scale)
    { return grid.toIndex(base + direction * scale); };
    if (c >= 0)
    {
        // The corners are pushed out until the middle of the chord between them lies at the
        // maximum distance. For perpendicular normals the half sum has length 0.707, so the
        // corners sit at 1.414 times that distance.
        const float scale = signedDistance / ads::magnitude((m_normal1 + m_normal2) * 0.5f);
        const Point s1 = at(m_segment.source, m_normal1, scale), s2 = at(m_segment.source, m_normal2, scale);
        const Point t1 = at(m_segment.target, m_normal1, scale), t2 = at(m_segment.target, m_normal2, scale);
        polyhedron.add(s, t);
        polyhedron.add(s1, t1);
        polyhedron.add(s2, t2);
        polyhedron.add(s, s1);
        polyhedron.add(s, s2);
        polyhedron.add(s1, s2);
        polyhedron.add(t, t1);
        polyhedron.add(t, t2);
        polyhedron.add(t1, t2);
        return;
    }
    const Point w =
        c > -0.9f ? ads::normalized(m_normal1 + m_normal2) : ads::normalized(m_sideNormal1 + m_sideNormal2);
    // Past a right angle a single chord would need very distant corners. With normals 120 degrees
    // apart, w lies 60 degrees from each and the factor is 1.155 instead of 2.
    const float scale = signedDistance / ads::magnitude((m_normal1 + w) * 0.5f);
    const Point s1 = at(m_segment.source, m_normal1, scale), sw = at(m_segment.source, w, scale),
                s2 = at(m_segment.source, m_normal2, scale);
    const Point t1 = at(m_segment.target, m_normal1, scale), tw = at(m_segment.target, w, scale),
                t2 = at(m_segment.target, m_normal2, scale);
    polyhedron.add(s, t);
    polyhedron.add(s1, t1);
    polyhedron.add(s2, t2);
    polyhedron.add(sw, tw);
    polyhedron.add(s, s1);
    polyhedron.add(s1, sw);
    polyhedron.add(sw, s2);
    polyhedron.add(s2, s);
    polyhedron.add(t, t1);
    polyhedron.add(t1, tw);
    polyhedron.add(tw, t2);
    polyhedron.add(t2, t);
}

} // namespace cpt
