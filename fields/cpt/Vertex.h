#pragma once

#include "fields/cpt/BRepComponent.h"
#include "fields/cpt/RegularGrid.h"

#include <vector>

namespace cpt
{

// A vertex of the b-rep with the normals of its incident faces in walk order. Its sign is +1 or -1 while a
// pyramid of one side is scanned, or 0 when each query point decides by the mean normal. A record with face
// index -1 (an open boundary vertex) answers unsigned distances.
class Vertex final : public BRepComponent
{
public:
    Vertex() = default;
    // neighbours[k] and neighbours[k + 1] span the face of normals[k].
    Vertex(const Point& point, const std::vector<Point>& neighbours, const std::vector<Point>& normals,
           int index);
    // An open boundary vertex: no normals, face index -1.
    explicit Vertex(const Point& point) : m_point(point) {}

    int faceIndex() const override { return m_index; }
    int sign() const { return m_sign; }
    bool isAllBelow() const { return m_allBelow; }
    bool isAllAbove() const { return m_allAbove; }
    const Point& point() const { return m_point; }

    float distance(const Point& p) const override { return signAt(p) * ads::magnitude(p - m_point); }
    float closestPoint(Point& closest, const Point& p) const override
    {
        closest = m_point;
        const float d = ads::magnitude(p - m_point);
        return m_index == -1 ? d : signAt(p) * d;
    }
    float gradient(Point& gradient, const Point& p) const override
    {
        Point c;
        return closestPointAndGradient(c, gradient, p);
    }
    float closestPointAndGradient(Point& closest, Point& gradient, const Point& p) const override;
    bool containsGrown(const Point&, float) const override { return true; }

    // The pyramid (or box) of the convex side, sign +1.
    void buildConvexPolyhedron(Polyhedron& polyhedron, float maximumDistance,
                               const geom::RegularGrid<3, float>& grid);
    // The same for the concave side, sign -1.
    void buildConcavePolyhedron(Polyhedron& polyhedron, float maximumDistance,
                                const geom::RegularGrid<3, float>& grid);
    // The axis-aligned cube of half-width maximumDistance around the vertex.
    void buildCube(Polyhedron& polyhedron, float maximumDistance,
                   const geom::RegularGrid<3, float>& grid) const;

private:
    float signAt(const Point& p) const
    {
        if (m_sign != 0)
            return static_cast<float>(m_sign);
        return ads::dot(p - m_point, m_meanNormal) > 0 ? 1.0f : -1.0f;
    }
    void build(Polyhedron& polyhedron, float maximumDistance, const geom::RegularGrid<3, float>& grid);
    void negate();

    Point m_point{};
    std::vector<Point> m_normals;
    Point m_meanNormal{};
    int m_sign = 0;
    bool m_allBelow = false;
    bool m_allAbove = false;
    int m_index = -1;
};

} // namespace cpt
