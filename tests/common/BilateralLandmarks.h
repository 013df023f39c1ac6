#pragma once

// Landmarks placed on a scan that is symmetric about the plane x = 0 (y up), as a user places them: three
// left structures and their right counterparts a little off the exact mirror place, the midline
// structures, and a base plane through the midline, across the body at half its height (transverse, its
// first axis running from left to right, as the program's menu asks) or across the body from front to
// back (coronal, z constant, its first axis running up).

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace BilateralLandmarks
{

using Point = Toolbox::CPoint<float>;

enum class Plane
{
    Midline,    // the base plane's corners lie on x = 0
    Transverse, // on y = the middle of the scan's height, the first axis along x
    Coronal     // on z = the middle of the scan's depth, the first axis along y
};

struct CBounds
{
    Point low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
              std::numeric_limits<float>::max()};
    Point high{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
               -std::numeric_limits<float>::max()};
};

inline CBounds BoundsOf(const CMesh& mesh)
{
    CBounds b;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const Point& p = mesh.GetVertex(v);
        b.low = Point(std::min(b.low.x, p.x), std::min(b.low.y, p.y), std::min(b.low.z, p.z));
        b.high = Point(std::max(b.high.x, p.x), std::max(b.high.y, p.y), std::max(b.high.z, p.z));
    }
    return b;
}

// The vertex that lies farthest along direction among those whose x passes the filter.
template <typename Filter> Point Extreme(const CMesh& mesh, const Point& direction, Filter keep)
{
    Point best;
    float bestValue = -std::numeric_limits<float>::max();
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const Point& p = mesh.GetVertex(v);
        const float value = p.x * direction.x + p.y * direction.y + p.z * direction.z;
        if (keep(p.x) && value > bestValue)
            best = p, bestValue = value;
    }
    return best;
}

inline Point NearestVertex(const CMesh& mesh, const Point& target)
{
    Point best = mesh.GetVertex(0);
    for (int v = 1; v < mesh.GetVertexCount(); ++v)
        if ((mesh.GetVertex(v) - target).Length() < (best - target).Length())
            best = mesh.GetVertex(v);
    return best;
}

inline int AddPoint(CLandmarkData& data, const Point& p)
{
    CLandmarkPoint point;
    point.position = p;
    point.normal = Toolbox::CVector<float>(p.x, 0, 0);
    return data.FindOrAddPoint(point, -1);
}

// The landmarks: points 0 to 3 the base plane's corners, then single points left 0, right 0, left 1,
// right 1, left 2, right 2 and the midline points (the top and the front), each left out when it would lie
// on a structure placed before. A right point is the vertex nearest the mirror place of its left one,
// moved by `slip` (a hand's error).
inline CLandmarkData Place(const CMesh& mesh, Plane plane, float slip)
{
    const CBounds b = BoundsOf(mesh);
    const float half = std::max(std::abs(b.low.x), std::abs(b.high.x));
    const auto left = [half](float x) { return x < -0.2f * half; };
    // Midline structures lie on the midline within the hand's error.
    const auto midline = [slip](float x) { return std::abs(x) < 0.5f * slip; };
    const float y0 = b.low.y + 0.25f * (b.high.y - b.low.y);
    const float y1 = b.low.y + 0.75f * (b.high.y - b.low.y);
    const float yc = 0.5f * (b.low.y + b.high.y);
    const float z0 = b.low.z + 0.25f * (b.high.z - b.low.z);
    const float z1 = b.low.z + 0.75f * (b.high.z - b.low.z);
    const float zc = 0.5f * (b.low.z + b.high.z);
    const float xl = -0.5f * half;
    const float xr = 0.5f * half;
    std::array<Point, 4> corners;
    if (plane == Plane::Midline)
        corners = {Point(0, y0, z0), Point(0, y0, z1), Point(0, y1, z0), Point(0, y1, z1)};
    else if (plane == Plane::Transverse)
        corners = {Point(xl, yc, z0), Point(xr, yc, z0), Point(xl, yc, z1), Point(xr, yc, z1)};
    else
        corners = {Point(xl, y0, zc), Point(xl, y1, zc), Point(xr, y0, zc), Point(xr, y1, zc)};
    CLandmarkData data;
    for (int k = 0; k < 4; ++k)
        data.SetBasePlanePoint(k, AddPoint(data, corners[static_cast<std::size_t>(k)]));
    // Structures a user tells apart: each at least a tenth of the height from the ones placed before.
    const float apart = 0.1f * (b.high.y - b.low.y);
    std::vector<Point> placed;
    const auto distinct = [&](const Point& p)
    {
        for (const Point& q : placed)
            if ((p - q).Length() < apart)
                return false;
        placed.push_back(p);
        return true;
    };
    const Point slipBy(slip, -0.8f * slip, 0.6f * slip);
    for (const Point& direction : {Point(-1, 0, 0), Point(0, -1, 0), Point(0, 0.5f, -1)})
    {
        const Point l = Extreme(mesh, direction, left);
        const Point r = NearestVertex(mesh, Point(-l.x, l.y, l.z));
        if (!distinct(l) || !distinct(r))
            continue;
        data.AddSinglePoint(AddPoint(data, l));
        data.AddSinglePoint(AddPoint(data, Point(r.x + slipBy.x, r.y + slipBy.y, r.z + slipBy.z)));
    }
    for (const Point& direction : {Point(0, 1, 0), Point(0, 0, 1)})
    {
        const Point m = Extreme(mesh, direction, midline);
        if (distinct(m))
            data.AddSinglePoint(AddPoint(data, m));
    }
    return data;
}

// The bunny shifted so that it touches the plane x = 0 from the right, joined with its mirror image: a
// real scan made bilateral.
inline CMesh WithMirrorImage(const CMesh& scan)
{
    const CBounds b = BoundsOf(scan);
    const int n = scan.GetVertexCount();
    const int t = scan.GetTriangleCount();
    CMesh joined;
    if (!joined.Allocate(2 * n, 2 * t))
        return joined;
    for (int v = 0; v < n; ++v)
    {
        const Point& p = scan.GetVertex(v);
        joined.GetVertex(v) = Point(p.x - b.low.x, p.y, p.z);
        joined.GetVertex(n + v) = Point(b.low.x - p.x, p.y, p.z);
    }
    static const int kReversed[3] = {0, 2, 1};
    for (int i = 0; i < t; ++i)
    {
        const TRI& source = scan.GetTriangle(i);
        for (int k = 0; k < 3; ++k)
        {
            joined.GetTriangle(i).SetCorner(k, &joined.GetKnot(source.GetVertex(k)));
            joined.GetTriangle(t + i).SetCorner(k, &joined.GetKnot(n + source.GetVertex(k)));
        }
        joined.GetTriangle(t + i).Permute(kReversed);
    }
    return joined;
}

} // namespace BilateralLandmarks
