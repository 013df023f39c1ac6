/*
 * Answers distance, closest point and gradient queries for one b-rep vertex and builds the solid
 * that bounds the grid points worth scanning for it. The constructor judges from the incident
 * faces whether the surface lies on one side of the vertex; build takes that and the spread of the
 * normals to choose between no solid, a pyramid and a cube. Building also sets the sign that later
 * queries apply, so a side's polyhedron is built before its points are queried.
 */
#include "fields/cpt/Vertex.h"

#include <algorithm>
#include <cmath>

namespace cpt
{

Vertex::Vertex(const Point& point, const std::vector<Point>& neighbours, const std::vector<Point>& normals,
               int index)
    : m_point(point), m_normals(normals), m_index(index)
{
    Point sum{};
    for (const Point& n : normals)
        sum += n;
    // Opposite normals can cancel to a zero sum, which has no direction; the first normal then
    // stands in.
    m_meanNormal = ads::magnitude(sum) > 0 || normals.empty() ? ads::normalized(sum) : normals.front();
    const int count = static_cast<int>(neighbours.size());
    // Each pass sets both flags anew from one face's plane and the neighbours that do not span
    // that face. The loop stops at the first face that has them all on one side; both flags stay
    // true when they all lie in its plane.
    for (int k = 0; k < static_cast<int>(normals.size()); ++k)
    {
        int above = 0, below = 0;
        for (int m = 0; m < count; ++m)
        {
            if (m == k % count || m == (k + 1) % count)
                continue;
            const float height = ads::dot(neighbours[m] - point, normals[k]);
            above += height > 0 ? 1 : 0;
            below += height < 0 ? 1 : 0;
        }
        m_allBelow = above == 0;
        m_allAbove = below == 0;
        if (m_allBelow || m_allAbove)
            break;
    }
}

float Vertex::closestPointAndGradient(Point& closest, Point& gradient, const Point& p) const
{
    closest = m_point;
    const Point offset = p - m_point;
    const float length = ads::magnitude(offset);
    const float s = signAt(p);
    if (length > 1e-8f)
        gradient = offset * (s / length);
    else
        gradient = m_normals.empty() ? Point{} : m_normals.front();
    return s * length;
}

void Vertex::buildConvexPolyhedron(Polyhedron& polyhedron, float maximumDistance,
                                   const geom::RegularGrid<3, float>& grid)
{
    m_sign = 1;
    build(polyhedron, maximumDistance, grid);
}

void Vertex::buildConcavePolyhedron(Polyhedron& polyhedron, float maximumDistance,
                                    const geom::RegularGrid<3, float>& grid)
{
    m_sign = -1;
    // With the normals turned round the concave side is built as a convex one. The second negate
    // restores them, as signAt still reads the mean normal when build has set the sign to 0.
    negate();
    build(polyhedron, maximumDistance, grid);
    negate();
}

void Vertex::negate()
{
    for (Point& n : m_normals)
        n = -n;
    m_meanNormal = -m_meanNormal;
}

void Vertex::build(Polyhedron& polyhedron, float maximumDistance, const geom::RegularGrid<3, float>& grid)
{
    polyhedron.clear();
    if ((m_allBelow && m_allAbove) || m_normals.size() < 3)
        return;
    const Point& m = m_meanNormal;
    float g = 1;
    for (const Point& n : m_normals)
        g = std::min(g, ads::dot(n, m));
    // g is the cosine of the widest angle between a face normal and the mean. The pyramid's base
    // widens without limit as g nears 0: at 0.2, h is already about 6.9 times maximumDistance.
    if (!(g > 0.2f))
    {
        m_sign = 0;
        buildCube(polyhedron, maximumDistance, grid);
        return;
    }
    // Either choice is perpendicular to m; taking the z form when z is largest keeps o from being
    // the zero vector for m = (0, 0, 1).
    const bool zLargest = std::fabs(m[2]) > std::fabs(m[0]) && std::fabs(m[2]) > std::fabs(m[1]);
    const Point o = ads::normalized(zLargest ? Point{{-m[2], 0, m[0]}} : Point{{-m[1], m[0], 0}});
    const Point u = ads::cross(m, o);
    // sqrt(1 - g * g) / g is the tangent of that angle. For g = 0.6 it is 1.33, so h is about 1.89
    // times maximumDistance.
    const float h = std::sqrt(2.0f) * maximumDistance * std::sqrt(1 - g * g) / g;
    const Point centre = m_point + m * maximumDistance;
    const Point apex = grid.toIndex(m_point);
    const Point q[4] = {grid.toIndex(centre + o * h + u * h), grid.toIndex(centre + o * h - u * h),
                        grid.toIndex(centre - o * h - u * h), grid.toIndex(centre - o * h + u * h)};
    for (int k = 0; k < 4; ++k)
    {
        polyhedron.add(apex, q[k]);
        polyhedron.add(q[k], q[(k + 1) % 4]);
    }
}

void Vertex::buildCube(Polyhedron& polyhedron, float maximumDistance,
                       const geom::RegularGrid<3, float>& grid) const
{
    polyhedron.clear();
    const Point centre = grid.toIndex(m_point);
    Point half;
    // The spacing may differ by axis, so a cube in space can be a box in index units.
    for (int k = 0; k < 3; ++k)
        half[k] = maximumDistance / grid.getSpacing()[k];
    const auto corner = [&](int a, int b, int c)
    {
        return Point{{centre[0] + (a ? half[0] : -half[0]), centre[1] + (b ? half[1] : -half[1]),
                      centre[2] + (c ? half[2] : -half[2])}};
    };
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
        {
            polyhedron.add(corner(a, b, 0), corner(a, b, 1));
            polyhedron.add(corner(0, a, b), corner(1, a, b));
            polyhedron.add(corner(a, 0, b), corner(a, 1, b));
        }
}

} // namespace cpt
