#include "toolbox/FindOffSurfacePoints.h"

#include "toolbox/CMesh.h"
#include "toolbox/ClosestPointOnTriangle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Calls visit(a, b, c) with the corners of each set triangle in order, while it answers true.
template <typename Visit> void ForEachTriangle(const CMesh& mesh, Visit&& visit)
{
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& triangle = mesh.GetTriangle(t);
        if (triangle.IsSet() &&
            !visit(mesh.GetVertex(triangle.GetVertex(0)), mesh.GetVertex(triangle.GetVertex(1)),
                   mesh.GetVertex(triangle.GetVertex(2))))
            return;
    }
}

// The box of a triangle's corners, widened by margin on every side.
void TriangleBox(const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b,
                 const Toolbox::CPoint<float>& c, float margin, Toolbox::CPoint<float>& low,
                 Toolbox::CPoint<float>& high)
{
    for (int k = 0; k < 3; ++k)
    {
        low[k] = std::min({a[k], b[k], c[k]}) - margin;
        high[k] = std::max({a[k], b[k], c[k]}) + margin;
    }
}

// The distance from p to the box; 0 inside.
float DistanceToBox(const Toolbox::CPoint<float>& p, const Toolbox::CPoint<float>& low,
                    const Toolbox::CPoint<float>& high)
{
    float sum = 0;
    for (int k = 0; k < 3; ++k)
    {
        const float d = std::max({low[k] - p[k], 0.0f, p[k] - high[k]});
        sum += d * d;
    }
    return std::sqrt(sum);
}

// The nearest point of the mesh's surface to far[i].position and its distance, for each entry. A triangle
// whose box lies farther than the best distance found so far is not measured.
void MeasureFarPoints(const CMesh& mesh, std::vector<COffSurfacePoint>& far)
{
    for (COffSurfacePoint& point : far)
        point.distance = std::numeric_limits<float>::infinity();
    ForEachTriangle(
        mesh,
        [&](const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b, const Toolbox::CPoint<float>& c)
        {
            Toolbox::CPoint<float> low, high;
            TriangleBox(a, b, c, 0, low, high);
            for (COffSurfacePoint& point : far)
            {
                if (!(DistanceToBox(point.position, low, high) < point.distance))
                    continue;
                const Toolbox::CPoint<float> nearest = ClosestPointOnTriangle(point.position, a, b, c);
                if (const float d = nearest.Distance(point.position); d < point.distance)
                {
                    point.distance = d;
                    point.nearest = nearest;
                }
            }
            return true;
        });
}

} // namespace

std::vector<COffSurfacePoint> FindOffSurfacePoints(const CMesh& mesh,
                                                   const std::vector<Toolbox::CPoint<float>>& points,
                                                   float tolerance, bool measure)
{
    // One pass over the triangles: a point is measured against a triangle only when it lies within
    // tolerance of the triangle's box, and is set aside once near, so a large mesh costs little more than
    // one read of its corners.
    std::vector<COffSurfacePoint> far;
    far.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        far.push_back({static_cast<int>(i), points[i], points[i], tolerance});
    ForEachTriangle(
        mesh,
        [&](const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b, const Toolbox::CPoint<float>& c)
        {
            Toolbox::CPoint<float> low, high;
            TriangleBox(a, b, c, tolerance, low, high);
            // Outside the widened box the triangle is farther than tolerance (a NaN compares false and is
            // measured, which keeps it far).
            std::erase_if(far,
                          [&](const COffSurfacePoint& point)
                          {
                              const Toolbox::CPoint<float>& p = point.position;
                              const bool outside = p[0] < low[0] || p[0] > high[0] || p[1] < low[1] ||
                                                   p[1] > high[1] || p[2] < low[2] || p[2] > high[2];
                              return !outside && ClosestPointOnTriangle(p, a, b, c).Distance(p) < tolerance;
                          });
            return !far.empty();
        });
    if (measure)
        MeasureFarPoints(mesh, far);
    return far;
}
