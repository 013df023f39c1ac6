/*
 * Builds a centroid, three axes and the extents along them for three kinds of input: a point list,
 * an indexed subset and the corners of listed triangles. Each public function wraps its input in a
 * visit callable that decides which points count, and the shared templates Mean, ComputeAxes and
 * ComputeExtents each walk it once. The order is fixed: the covariance needs the centroid, and the
 * extents need both centroid and axes. The functions differ in the points they visit, in where
 * they skip points that are not finite, and in how many points they ask for before they compute
 * axes.
 */
#include "toolbox/ComputePrincipalAxes.h"

#include "toolbox/MathMatrixBase.h"
#include "toolbox/SelectPrincipalAxes.h"

#include <algorithm>
#include <cmath>

namespace
{

using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

// Collects the result while it is computed. The initial values are the world frame, so a step that
// is left out or fails needs no handling of its own.
struct Frame
{
    Point centroid;
    Vector axes[3] = {Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)};
    std::array<float, 6> extents = {0, 0, 0, 0, 0, 0};
};

// Not a number or infinite: such a point has no place in a frame.
bool HasNoPlace(const Point& p)
{
    return !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z);
}

// visit(f) calls f(point) for every point that counts, in order.
// Sums in single precision; the mean of the accepted points, or the origin when none is accepted.
template <typename Visit> Point Mean(Visit visit, bool skipNaN, int& count)
{
    // The accepted points are counted here as well, because the callers use the count to decide
    // whether a covariance can be formed.
    Vector sum;
    count = 0;
    visit(
        [&](const Point& p)
        {
            if (skipNaN && HasNoPlace(p))
                return;
            sum += Vector(p);
            ++count;
        });
    return count > 0 ? Point(sum / static_cast<float>(count)) : Point();
}

// Covariance of the accepted points about frame.centroid (deviation products summed in double, divided by
// count - 1), then its ordered eigenvectors. A failed eigen-decomposition leaves the world axes.
template <typename Visit> void ComputeAxes(Visit visit, bool skipNaN, int count, Frame& frame)
{
    // The covariance matrix is symmetric, so six sums describe all nine elements.
    double s[6] = {0, 0, 0, 0, 0, 0}; // xx, xy, xz, yy, yz, zz
    visit(
        [&](const Point& p)
        {
            if (skipNaN && HasNoPlace(p))
                return;
            // The difference is taken in float and then widened; only the products and their sums
            // gain from double.
            const double dx = p.x - frame.centroid.x;
            const double dy = p.y - frame.centroid.y;
            const double dz = p.z - frame.centroid.z;
            s[0] += dx * dx;
            s[1] += dx * dy;
            s[2] += dx * dz;
            s[3] += dy * dy;
            s[4] += dy * dz;
            s[5] += dz * dz;
        });
    // Needs count >= 2, or the divisor would be zero; each caller tests a minimum before it calls.
    const double scale = 1.0 / (count - 1);
    // Being symmetric, the matrix reads the same by rows and by columns, so the storage order does
    // not matter.
    const float values[9] = {float(s[0] * scale), float(s[1] * scale), float(s[2] * scale),
                             float(s[1] * scale), float(s[3] * scale), float(s[4] * scale),
                             float(s[2] * scale), float(s[4] * scale), float(s[5] * scale)};
    const MathMatrixBase<float> covariance(3, 3, values);
    MathMatrixBase<float> eigenvectors;
    MathMatrixBase<float> eigenvalues;
    if (covariance.SymmetricEigen(eigenvectors, eigenvalues))
        SelectPrincipalAxes(eigenvectors, eigenvalues, frame.axes[0], frame.axes[1], frame.axes[2]);
}

float CoordinateAlong(const Vector& offset, const Vector& axis)
{
    // Dividing by the squared length gives the multiple of the axis, not a length: offset (4, 0,
    // 0) along axis (2, 0, 0) gives 8 / 4 = 2, and 2 times the axis is the offset again. An axis
    // of length zero gives 0 instead of a division by zero.
    const float squaredLength = axis.SquaredLength();
    return squaredLength > 0.0f ? offset.Dot(axis) / squaredLength : 0.0f;
}

// Smallest and largest coordinate of the accepted points along each axis; all 0 when none is accepted.
template <typename Visit> void ComputeExtents(Visit visit, bool skipNaN, Frame& frame)
{
    bool first = true;
    visit(
        [&](const Point& p)
        {
            if (skipNaN && HasNoPlace(p))
                return;
            const Vector offset = p - frame.centroid;
            for (int k = 0; k < 3; ++k)
            {
                const float c = CoordinateAlong(offset, frame.axes[k]);
                float& low = frame.extents[2 * k];
                float& high = frame.extents[2 * k + 1];
                // The first accepted point sets both bounds, so the initial zeros do not take
                // part: coordinates 2 and 5 alone give 2 to 5, not 0 to 5.
                low = first ? c : std::min(low, c);
                high = first ? c : std::max(high, c);
            }
            first = false;
        });
}

void WriteFrame(const Frame& frame, Point& centroid, Vector& axis1, Vector& axis2, Vector& axis3,
                std::array<float, 6>& extents)
{
    centroid = frame.centroid;
    axis1 = frame.axes[0];
    axis2 = frame.axes[1];
    axis3 = frame.axes[2];
    extents = frame.extents;
}

} // namespace

void ComputePrincipalAxes(const std::vector<Point>& points, Point& centroid, Vector& axis1, Vector& axis2,
                          Vector& axis3, std::array<float, 6>& extents)
{
    const auto visit = [&](auto&& f)
    {
        for (const Point& p : points)
            f(p);
    };
    Frame frame;
    int count = 0;
    frame.centroid = Mean(visit, true, count);
    // The size test counts all points, the second test only the finite ones: four points of which
    // two are finite still get computed axes.
    if (points.size() > 3 && count >= 2)
        ComputeAxes(visit, true, count, frame);
    ComputeExtents(visit, true, frame);
    WriteFrame(frame, centroid, axis1, axis2, axis3, extents);
}

void ComputePrincipalAxesOfSubset(const std::vector<Point>& points, const std::vector<int>& indices,
                                  Point& centroid, Vector& axis1, Vector& axis2, Vector& axis3,
                                  std::array<float, 6>& extents)
{
    const int pointCount = static_cast<int>(points.size());
    const auto visit = [&](auto&& f)
    {
        for (const int i : indices)
        {
            // An index listed twice is visited twice, so it weighs double in the mean and the
            // covariance and also counts twice towards the minimum of four.
            if (i >= 0 && i < pointCount)
                f(points[i]);
        }
    };
    Frame frame;
    int count = 0;
    frame.centroid = Mean(visit, false, count);
    if (points.size() > 3 && count >= 4)
        ComputeAxes(visit, false, count, frame);
    // Unlike the two passes before it, this one skips points that are not finite.
    ComputeExtents(visit, true, frame);
    WriteFrame(frame, centroid, axis1, axis2, axis3, extents);
}

void ComputeTriangleSetAxes(const std::vector<Point>& vertices, const std::vector<TRI>& triangles,
                            const std::vector<int>& triangleIndices, Point& centroid, Vector& axis1,
                            Vector& axis2, Vector& axis3, std::array<float, 6>& extents)
{
    const int vertexCount = static_cast<int>(vertices.size());
    const int triangleCount = static_cast<int>(triangles.size());
    // Tests the triangle index before the triangle is read, and its corners before they index
    // vertices. One bad corner drops the whole triangle, so visited points come in threes.
    const auto isCounted = [&](int t)
    {
        if (t < 0 || t >= triangleCount)
            return false;
        for (int k = 0; k < 3; ++k)
        {
            const int v = triangles[t].GetVertex(k);
            if (v < 0 || v >= vertexCount)
                return false;
        }
        return true;
    };
    const auto visit = [&](auto&& f)
    {
        for (const int t : triangleIndices)
        {
            if (!isCounted(t))
                continue;
            for (int k = 0; k < 3; ++k)
                f(vertices[triangles[t].GetVertex(k)]);
        }
    };
    Frame frame;
    int count = 0;
    frame.centroid = Mean(visit, false, count);
    // Two counted triangles visit six corners; a single one visits three and keeps the world axes.
    if (vertices.size() > 3 && count >= 6)
        ComputeAxes(visit, false, count, frame);
    ComputeExtents(visit, false, frame);
    WriteFrame(frame, centroid, axis1, axis2, axis3, extents);
}
