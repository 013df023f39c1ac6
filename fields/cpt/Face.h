#pragma once

#include "fields/cpt/BRepComponent.h"
#include "fields/cpt/RegularGrid.h"

namespace cpt
{

// A triangle of the b-rep: its supporting plane and three side planes with inward normals.
class Face final : public BRepComponent
{
public:
    Face() = default;
    // Corners in the face's order, its unit normal and the index of its input triangle.
    Face(const Point& v0, const Point& v1, const Point& v2, const Point& normal, int index);

    int faceIndex() const override { return m_index; }
    float distance(const Point& p) const override { return m_plane.distance(p); }
    float closestPoint(Point& closest, const Point& p) const override
    {
        const float d = m_plane.distance(p);
        closest = p - m_plane.normal * d;
        return d;
    }
    float gradient(Point& gradient, const Point& p) const override
    {
        gradient = m_plane.normal;
        return m_plane.distance(p);
    }
    float closestPointAndGradient(Point& closest, Point& gradient, const Point& p) const override
    {
        gradient = m_plane.normal;
        return closestPoint(closest, p);
    }
    bool containsGrown(const Point& p, float tolerance) const override;

    // The prism reaching maximumDistance on both sides of the face, widened sideways by the grid's length
    // tolerance, in grid index coordinates.
    void buildPolyhedron(Polyhedron& polyhedron, float maximumDistance,
                         const geom::RegularGrid<3, float>& grid) const;

private:
    Point m_corners[3]{};
    Plane m_plane;
    Plane m_sides[3];
    int m_index = -1;
};

} // namespace cpt
