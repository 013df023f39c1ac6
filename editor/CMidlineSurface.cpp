/*
 * Builds a bent grid through the midpoints of the highlighted dimensions. Update turns each usable
 * dimension into a record of midpoint and direction, and with three or more of them Compute lays a
 * plane through their centre. Compute then expresses the midpoints in plane coordinates, fits a
 * spline to their heights and lifts the grid's vertices by the result. The records, the mesh and
 * the last list stay as members, so an unchanged list costs only the sort and a comparison.
 */
#include "editor/CMidlineSurface.h"

#include "landmarks/CLandmarkData.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/CThinPlateSpline.h"

#include <algorithm>

namespace
{
using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

// The grid's coordinate i of kGridSize steps over [low, high] widened by a fifth on each side.
float GridCoordinate(float low, float high, int i)
{
    // For low = 0 and high = 10 the margin is 2, so i = 0, 50 and 100 give -2, 5 and 12.
    const float margin = 0.2f * (high - low);
    const float from = low - margin;
    const float to = high + margin;
    return from + (to - from) * float(i) / float(CMidlineSurface::kGridSize - 1);
}
} // namespace

CMidlineSurface::CMidlineSurface() : m_mesh(1)
{
}

bool CMidlineSurface::Update(std::vector<int>& highlighted, const CLandmarkData& landmarks,
                             const Vector& secondAxis)
{
    // Sorted in the caller's list, so the order of highlighting does not matter: {7, 2} and {2, 7}
    // compare equal.
    std::sort(highlighted.begin(), highlighted.end());
    if (highlighted == m_computed)
        return false;
    m_computed = highlighted;
    m_records.clear();
    for (int index : highlighted)
    {
        if (index < 0 || index >= landmarks.GetNumberOfDimensions() ||
            !landmarks.GetDimension(index).IsComplete())
            continue;
        Point p0;
        Point p1;
        if (!landmarks.GetDimensionEndPoints(index, p0, p1))
            continue;
        const Vector d = p1 - p0;
        // The direction keeps its length, so a long dimension weighs more in the mean direction
        // than a short one.
        m_records.push_back({p0 + 0.5f * d, d});
    }
    if (IsDrawable())
        Compute(secondAxis);
    return true;
}

void CMidlineSurface::Compute(const Vector& secondAxis)
{
    // Centre and mean direction; a direction opposing the running sum is subtracted.
    Vector sumM(0, 0, 0);
    Vector sumD = m_records.front().direction;
    // End points may be stored in either order, so opposing directions must not cancel out: (2, 0,
    // 0) and (-4, 0, 0) have a negative dot product and sum to (6, 0, 0). Index 0 is skipped
    // because the sum starts with it.
    for (std::size_t i = 0; i < m_records.size(); ++i)
    {
        sumM += Vector(m_records[i].midpoint);
        if (i > 0)
            sumD += sumD.Dot(m_records[i].direction) >= 0 ? m_records[i].direction : -m_records[i].direction;
    }
    const float n = float(m_records.size());
    const Point c(sumM.x / n, sumM.y / n, sumM.z / n);
    Vector normal = sumD / n;
    // u and v span the plane. With the normal along z and secondAxis along y, u points along -x
    // and v along -y. secondAxis must not be parallel to the normal, or u would be zero.
    Vector u = CrossProduct(normal, secondAxis);
    Vector v = CrossProduct(normal, u);
    u.Normalize();
    v.Normalize();
    normal.Normalize();

    CSimplePointSet source;
    CSimplePointSet target;
    float sMin = 0, sMax = 0, tMin = 0, tMax = 0;
    for (std::size_t i = 0; i < m_records.size(); ++i)
    {
        const Vector r = m_records[i].midpoint - c;
        const float s = r.Dot(u) / u.Dot(u);
        const float t = r.Dot(v) / v.Dot(v);
        sMin = i == 0 ? s : std::min(sMin, s);
        sMax = i == 0 ? s : std::max(sMax, s);
        tMin = i == 0 ? t : std::min(tMin, t);
        tMax = i == 0 ? t : std::max(tMax, t);
        const Point foot = c + s * u + t * v;
        // Heights are carried as shifts in x. A midpoint at s = 1 lying 2 above the plane has e =
        // -2 and target x = -1; the vertex step below takes 1 - (-1) = 2 and lifts the surface
        // back to the midpoint.
        const float e = (foot - m_records[i].midpoint).Dot(normal) / normal.Dot(normal);
        source.AddPoint(Point(s, t, 0), false, 0);
        target.AddPoint(Point(s + e, t, 0), false, 0);
    }
    CSimplePointSet grid;
    grid.Reserve(kGridSize * kGridSize);
    for (int j = 0; j < kGridSize; ++j)
        for (int i = 0; i < kGridSize; ++i)
            grid.AddPoint(Point(GridCoordinate(sMin, sMax, i), GridCoordinate(tMin, tMax, j), 0), false, 0);
    CThinPlateSpline spline;
    CSimplePointSet warped;
    // A failed fit (e.g. coinciding midpoints) leaves the plane unbent.
    if (spline.ComputeLog(source, target))
        spline.TransformLog(grid, warped);
    // With the grid as its own warped copy, g.x minus the warped x is 0 at each vertex, which
    // gives the flat plane.
    if (warped.GetCount() != grid.GetCount())
        warped = grid;

    const int cells = kGridSize - 1;
    m_mesh.Allocate(kGridSize * kGridSize, 2 * cells * cells);
    for (int k = 0; k < grid.GetCount(); ++k)
    {
        const Point& g = *grid.GetPoint(k);
        m_mesh.GetVertex(k) = c + g.x * u + g.y * v + (g.x - warped.GetPoint(k)->x) * normal;
    }
    int triangle = 0;
    auto addTriangle = [this, &triangle](int a, int b, int d)
    {
        TRI& tri = m_mesh.GetTriangle(triangle++);
        tri.SetCorner(0, &m_mesh.GetKnot(a));
        tri.SetCorner(1, &m_mesh.GetKnot(b));
        tri.SetCorner(2, &m_mesh.GetKnot(d));
    };
    for (int r = 0; r < cells; ++r)
        for (int col = 0; col < cells; ++col)
        {
            // Matches the order in which the grid was filled, row by row. Cell 0 gives the
            // triangles (0, 1, 102) and (0, 102, 101), which share a diagonal and turn the same
            // way.
            const int k = kGridSize * r + col;
            addTriangle(k, k + 1, k + kGridSize + 1);
            addTriangle(k, k + kGridSize + 1, k + kGridSize);
        }
    m_mesh.SetUpdateFlags(63);
}

Point CMidlineSurface::GetMiddleVertex() const
{
    // 10201 / 2 = 5100 = 101 * 50 + 50, so this is row 50, column 50, the exact centre of the
    // odd-sized grid.
    const int middle = (kGridSize * kGridSize) / 2;
    return m_mesh.GetVertexCount() > middle ? m_mesh.GetVertex(middle) : Point(0, 0, 0);
}
