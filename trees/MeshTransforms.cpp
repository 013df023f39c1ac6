/*
 * Moves a mesh and its landmark points together, either by scaling about a centre or by fitting
 * the base plane to a rectangle. For the fit, each quadrilateral is reduced to five frame points
 * built from its centre, normal and one in-plane direction, and the motion found between the two
 * frames is applied to vertices and landmarks alike.
 */
#include "trees/MeshTransforms.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshPointSet.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/CVector.h"

namespace
{
using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

// The length is twice the area of the triangle a, b, c, so larger corners weigh more in the
// averaged normal.
Vector CornerNormal(const Point& a, const Point& b, const Point& c)
{
    return CrossProduct(b - a, c - a);
}

// The four corner points, or false when an index is outside points or names a missing point.
bool GetCorners(const CSimplePointSet& points, const std::array<int, 4>& corners, std::array<Point, 4>& out)
{
    for (int k = 0; k < 4; ++k)
    {
        const int index = corners[static_cast<std::size_t>(k)];
        if (index < 0 || index >= points.GetCount() || points.IsMissing(index))
            return false;
        out[static_cast<std::size_t>(k)] = *points.GetPoint(index);
    }
    return true;
}
} // namespace

void ScaleMeshAndLandmarks(CMesh& mesh, CSimplePointSet& points, const std::array<float, 3>& centre,
                           float factor)
{
    const Point c(centre[0], centre[1], centre[2]);
    // A view onto the mesh: scaling the point set moves the mesh's own vertices.
    CMeshPointSet vertices(mesh);
    vertices.ScaleAbout(factor, c);
    points.ScaleAbout(factor, c);
}

std::array<float, 6> CentreAndNormal(const Point& p0, const Point& p1, const Point& p2, const Point& p3)
{
    const Vector sum = Vector(p0.x, p0.y, p0.z) + Vector(p1.x, p1.y, p1.z) + Vector(p2.x, p2.y, p2.z) +
                       Vector(p3.x, p3.y, p3.z);
    const Vector normal = (CornerNormal(p0, p1, p2) + CornerNormal(p1, p2, p3) + CornerNormal(p2, p3, p0) +
                           CornerNormal(p3, p0, p1)) /
                          4.0f;
    return {sum.x / 4.0f, sum.y / 4.0f, sum.z / 4.0f, normal.x, normal.y, normal.z};
}

CSimplePointSet BuildFramePoints(const Point& p0, const Point& p1, const Point& p2, const Point& p3)
{
    const std::array<float, 6> cn = CentreAndNormal(p0, p1, p2, p3);
    const Point c(cn[0], cn[1], cn[2]);
    Vector n(cn[3], cn[4], cn[5]);
    // For corners (0,2), (2,2), (2,0), (0,0) at one height, the centre is (1,1), the middle of p1
    // and p2 is (2,1), and u is +x; each corner normal is -4 along z, so n becomes -z.
    Vector u = Point((p1.x + p2.x) / 2, (p1.y + p2.y) / 2, (p1.z + p2.z) / 2) - c;
    n.Normalize();
    u.Normalize();
    CSimplePointSet frame;
    frame.Reserve(5);
    // The arms have unit length whatever the quadrilateral's size, so a base plane larger or
    // smaller than the rectangle does not disturb the fit.
    for (const Point& p : {c, c + n, c - n, c + u, c - u})
        frame.AddPoint(p, false, 0);
    return frame;
}

bool AlignMeshToBasePlane(CMesh& mesh, CSimplePointSet& points, const std::array<int, 4>& corners,
                          const std::array<float, 6>& extent)
{
    std::array<Point, 4> source;
    if (points.GetCount() == 0 || !GetCorners(points, corners, source))
        return false;
    const float z = (extent[4] + extent[5]) / 2;
    const CSimplePointSet sourceFrame = BuildFramePoints(source[0], source[1], source[2], source[3]);
    // The corners start at minimum x, maximum y; this order sets which way the mesh faces and must
    // match that of the base-plane indices.
    const CSimplePointSet targetFrame =
        BuildFramePoints(Point(extent[0], extent[3], z), Point(extent[1], extent[3], z),
                         Point(extent[1], extent[2], z), Point(extent[0], extent[2], z));
    CHornAlignment fit;
    if (!fit.Compute(sourceFrame, targetFrame))
        return false;
    // Everything that can fail is behind, so mesh and points move together or not at all.
    CMeshPointSet vertices(mesh);
    fit.Transform(vertices, vertices);
    fit.Transform(points, points);
    return true;
}
