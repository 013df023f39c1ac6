/*
 * Classifies points by their distance from a mesh and derives sample points and a size from the
 * mesh's own triangles. The distance measurement runs a cheap pass that only finds the far points,
 * and asks for real distances in a second pass only when the median is wanted and most points are
 * far. Sampling and the box diagonal walk the triangle list and skip unset triangles, so stray
 * vertices affect neither.
 */
#include "morphometrics/MeasurePointsOffSurface.h"

#include "toolbox/CMesh.h"
#include "toolbox/FindOffSurfacePoints.h"

#include <algorithm>
#include <cmath>
#include <limits>

CPointsOffSurface MeasurePointsOffSurface(const CMesh& mesh,
                                          const std::vector<Toolbox::CPoint<float>>& points, float tolerance,
                                          bool median)
{
    CPointsOffSurface result;
    result.points = static_cast<int>(points.size());
    result.tolerance = tolerance;
    result.far = static_cast<int>(FindOffSurfacePoints(mesh, points, tolerance, false).size());
    if (!median || !result.MostlyOff())
        return result;
    // All points nearer than tolerance sort before the far ones, so the median is among the far ones.
    std::vector<float> distances;
    // A distance that is not finite becomes infinity, because a NaN would break the ordering
    // std::sort relies on; infinity simply sorts last.
    for (const COffSurfacePoint& point : FindOffSurfacePoints(mesh, points, tolerance, true))
        distances.push_back(std::isfinite(point.distance) ? point.distance
                                                          : std::numeric_limits<float>::infinity());
    std::sort(distances.begin(), distances.end());
    // With 10 points of which 7 are far, near is 3 and middle is 4, so the median is distances[1].
    // MostlyOff held above, so middle is never below near, and an empty point list has already
    // returned before size() - 1 could wrap.
    const std::size_t near = points.size() - distances.size();
    const std::size_t middle = (points.size() - 1) / 2;
    result.median = distances[middle - near];
    return result;
}

std::vector<Toolbox::CPoint<float>> SampleSurfacePoints(const CMesh& mesh, int count)
{
    const int triangles = mesh.GetTriangleCount();
    // The inner max keeps a count of 0 from dividing by zero, the outer one keeps the loop
    // advancing. 1000 triangles and a count of 300 give stride 3, starting at triangle 1, so up to
    // 333 samples: count is a target, not a limit.
    const int stride = std::max(1, triangles / std::max(1, count));
    std::vector<Toolbox::CPoint<float>> samples;
    for (int t = stride / 2; t < triangles; t += stride)
    {
        const TRI& triangle = mesh.GetTriangle(t);
        if (!triangle.IsSet())
            continue;
        Toolbox::CPoint<float> centre(0, 0, 0);
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                centre[k] += mesh.GetVertex(triangle.GetVertex(c))[k] / 3;
        samples.push_back(centre);
    }
    return samples;
}

float SurfaceBoxDiagonal(const CMesh& mesh)
{
    // The inverted start lets the first corner set both bounds.
    float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
    bool any = false;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& triangle = mesh.GetTriangle(t);
        if (!triangle.IsSet())
            continue;
        any = true;
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
            {
                low[k] = std::min(low[k], mesh.GetVertex(triangle.GetVertex(c))[k]);
                high[k] = std::max(high[k], mesh.GetVertex(triangle.GetVertex(c))[k]);
            }
    }
    // Without a set triangle the bounds are still infinite, and the diagonal would come out
    // infinite instead of 0.
    if (!any)
        return 0;
    return std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1]) +
                     (high[2] - low[2]) * (high[2] - low[2]));
}
