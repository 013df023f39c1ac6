#pragma once

#include "fields/cpt/BRepComponent.h"
#include "fields/cpt/RegularGrid.h"

namespace cpt
{

// An edge of the b-rep between two face normals N1 and N2 (or the substitutes of an open boundary edge).
// Its sign is +1 when convex (dot(t, N1 x N2) > 0), -1 when concave, 0 when flat.
class Edge final : public BRepComponent
{
public:
    Edge() = default;
    Edge(const Point& source, const Point& target, const Point& normal1, const Point& normal2, int index);

    int faceIndex() const override { return m_index; }
    int sign() const { return m_sign; }
    const Segment& segment() const { return m_segment; }

    float distance(const Point& p) const override
    {
        Point c;
        return closestPoint(c, p);
    }
    // The projection onto the edge's infinite line, and sign times the distance to it.
    float closestPoint(Point& closest, const Point& p) const override
    {
        closest = m_segment.source + m_segment.tangent * ads::dot(p - m_segment.source, m_segment.tangent);
        return static_cast<float>(m_sign) * ads::magnitude(p - closest);
    }
    float gradient(Point& gradient, const Point& p) const override
    {
        Point c;
        return closestPointAndGradient(c, gradient, p);
    }
    float closestPointAndGradient(Point& closest, Point& gradient, const Point& p) const override;
    bool containsGrown(const Point& p, float tolerance) const override;

    // The wedge between the two normals out to maximumDistance, in grid index coordinates; nothing for a
    // flat edge.
    void buildPolyhedron(Polyhedron& polyhedron, float maximumDistance,
                         const geom::RegularGrid<3, float>& grid) const;

private:
    Segment m_segment;
    Point m_normal1{};
    Point m_normal2{};
    Point m_sideNormal1{};
    Point m_sideNormal2{};
    int m_index = -1;
    int m_sign = 0;
};

} // namespace cpt
