/*
 * Builds a triangle's plane and side planes, tests points against the sides, and produces the
 * prism that a polyhedron scan slices into grid points. Both the test and the prism use outward
 * shifts of the sides by a tolerance, so points on an edge are not lost to rounding.
 */
#include "fields/cpt/Face.h"

#include <cmath>

namespace cpt
{

Face::Face(const Point& v0, const Point& v1, const Point& v2, const Point& normal, int index)
    : m_corners{v0, v1, v2}, m_index(index)
{
    m_plane.point = v0;
    m_plane.normal = normal;
    for (int k = 0; k < 3; ++k)
    {
        m_sides[k].point = m_corners[k];
        // Points inward only if the corners run counterclockwise about the normal: normal (0, 0,
        // 1) and side (1, 0, 0) give (0, 1, 0).
        m_sides[k].normal = ads::normalized(ads::cross(normal, m_corners[(k + 1) % 3] - m_corners[k]));
    }
}

// Tests the sides only; the height above the plane is left to the caller.
bool Face::containsGrown(const Point& p, float tolerance) const
{
    for (const Plane& side : m_sides)
        if (side.distance(p) < -tolerance)
            return false;
    return true;
}

void Face::buildPolyhedron(Polyhedron& polyhedron, float maximumDistance,
                           const geom::RegularGrid<3, float>& grid) const
{
    polyhedron.clear();
    const float tolerance = grid.getLengthEpsilon();
    // The two side planes that meet at each corner.
    static constexpr int kSidesAt[3][2] = {{0, 2}, {1, 0}, {2, 1}};
    Point bottom[3], top[3];
    for (int k = 0; k < 3; ++k)
    {
        const Point a = -m_sides[kSidesAt[k][0]].normal;
        const Point b = -m_sides[kSidesAt[k][1]].normal;
        const Point u = ads::normalized(a + b);
        const float au = ads::dot(a, u);
        // Dividing by au moves both sides out by the full tolerance; a right angle has au = 0.707
        // and shifts its corner by 1.414 tolerances.
        const Point offset = au != 0.0f ? u * (tolerance / au) : Point{};
        const Point cartesianBottom = m_corners[k] - m_plane.normal * maximumDistance + offset;
        bottom[k] = grid.toIndex(cartesianBottom);
        top[k] = grid.toIndex(cartesianBottom + m_plane.normal * (2.0f * maximumDistance));
    }
    for (int k = 0; k < 3; ++k)
    {
        polyhedron.add(bottom[k], bottom[(k + 1) % 3]);
        polyhedron.add(top[k], top[(k + 1) % 3]);
        polyhedron.add(top[k], bottom[k]);
    }
}

} // namespace cpt
