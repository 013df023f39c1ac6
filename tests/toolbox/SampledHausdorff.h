#pragma once

#include "toolbox/CMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// The symmetric Hausdorff distance between two meshes, estimated by sampling: every vertex and a few
// points inside every triangle of each mesh are measured against the other mesh's surface, exactly, through
// a uniform grid of triangle boxes. Shared by the decimation tests and the decimation benchmark.
namespace SampledHausdorff
{

using Point = std::array<double, 3>;

inline Point Sub(const Point& a, const Point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline double Dot(const Point& a, const Point& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Squared distance from p to triangle abc (the closest-point regions of the triangle).
inline double SquaredDistanceToTriangle(const Point& p, const Point& a, const Point& b, const Point& c)
{
    const Point ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    const auto at = [&](double v, double w)
    {
        const Point q = {a[0] + ab[0] * v + ac[0] * w, a[1] + ab[1] * v + ac[1] * w,
                         a[2] + ab[2] * v + ac[2] * w};
        const Point d = Sub(p, q);
        return Dot(d, d);
    };
    if (d1 <= 0 && d2 <= 0)
        return at(0, 0);
    const Point bp = Sub(p, b);
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return at(1, 0);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return at(d1 / (d1 - d3), 0);
    const Point cp = Sub(p, c);
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return at(0, 1);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return at(0, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return at(1 - w, w);
    }
    const double denominator = 1.0 / (va + vb + vc);
    return at(vb * denominator, vc * denominator);
}

// The set triangles of a mesh bucketed by their boxes in a uniform grid of at most about 8 cells per
// triangle (no finer than the mean edge), so that a cell of a surface holds a few triangles; the buckets lie
// in one array.
class CTriangleGrid
{
public:
    explicit CTriangleGrid(const CMesh& mesh) : m_mesh(mesh)
    {
        int count = 0;
        double edges = 0;
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        {
            if (!mesh.IsTriangleSet(t))
                continue;
            ++count;
            for (int c = 0; c < 3; ++c)
            {
                const Point p = PointOf(mesh.GetTriangle(t).GetVertex(c));
                const Point d = Sub(p, PointOf(mesh.GetTriangle(t).GetVertex((c + 1) % 3)));
                edges += std::sqrt(Dot(d, d));
                for (int k = 0; k < 3; ++k)
                {
                    m_min[k] = std::min(m_min[k], p[k]);
                    m_max[k] = std::max(m_max[k], p[k]);
                }
            }
        }
        double extent = 0;
        for (int k = 0; k < 3; ++k)
            extent = std::max(extent, m_max[k] - m_min[k]);
        double volume = 1;
        for (int k = 0; k < 3; ++k)
            volume *= std::max(m_max[k] - m_min[k], extent / 64);
        const double perCell = std::cbrt(volume / (8.0 * std::max(count, 1)));
        m_cell = std::max({perCell, count > 0 ? edges / (3.0 * count) : 0.0, extent / 4096, 1e-9});
        for (int k = 0; k < 3; ++k)
            m_size[k] = std::max(1, static_cast<int>((m_max[k] - m_min[k]) / m_cell) + 1);
        // Two passes over the triangles' cell ranges: the count of each bucket, then its entries.
        m_start.assign(static_cast<std::size_t>(m_size[0]) * m_size[1] * m_size[2] + 1, 0);
        ForEachBucket([&](std::size_t cell, int) { ++m_start[cell + 1]; });
        for (std::size_t cell = 1; cell < m_start.size(); ++cell)
            m_start[cell] += m_start[cell - 1];
        m_items.resize(m_start.back());
        std::vector<std::uint32_t> next(m_start.begin(), m_start.end() - 1);
        ForEachBucket([&](std::size_t cell, int t) { m_items[next[cell]++] = t; });
    }

    // Distance from p to the nearest set triangle; infinity when there is none.
    double Distance(const Point& p) const
    {
        const std::array<int, 3> centre = CellOf(p);
        double best = std::numeric_limits<double>::infinity();
        const int maxRing = std::max({m_size[0], m_size[1], m_size[2]});
        for (int ring = 0; ring <= maxRing; ++ring)
        {
            // The shell of the block: whole rows where y or z lies on it, else the row's two ends.
            for (int z = std::max(centre[2] - ring, 0); z <= std::min(centre[2] + ring, m_size[2] - 1); ++z)
                for (int y = std::max(centre[1] - ring, 0); y <= std::min(centre[1] + ring, m_size[1] - 1);
                     ++y)
                {
                    const bool row = std::abs(z - centre[2]) == ring || std::abs(y - centre[1]) == ring;
                    const int step = row || ring == 0 ? 1 : 2 * ring;
                    for (int x = centre[0] - ring; x <= centre[0] + ring; x += step)
                        if (x >= 0 && x < m_size[0])
                            best = std::min(best, NearestInCell(p, Index(x, y, z)));
                }
            // Every triangle outside the searched block lies beyond one of its faces that has cells beyond
            // it, at least as far from p as that face (p lies in the centre cell, or outside the grid beside
            // it where no cell lies).
            double reach = std::numeric_limits<double>::infinity();
            for (int k = 0; k < 3; ++k)
            {
                if (centre[k] - ring > 0)
                    reach = std::min(reach, p[k] - (m_min[k] + (centre[k] - ring) * m_cell));
                if (centre[k] + ring < m_size[k] - 1)
                    reach = std::min(reach, m_min[k] + (centre[k] + ring + 1) * m_cell - p[k]);
            }
            if (best <= reach * reach)
                break;
        }
        return std::sqrt(best);
    }

private:
    // The squared distance from p to the nearest triangle of the cell's bucket; infinity when it is empty.
    double NearestInCell(const Point& p, std::size_t cell) const
    {
        double best = std::numeric_limits<double>::infinity();
        for (std::uint32_t i = m_start[cell]; i < m_start[cell + 1]; ++i)
        {
            const TRI& tri = m_mesh.GetTriangle(m_items[i]);
            best = std::min(best,
                            SquaredDistanceToTriangle(p, PointOf(tri.GetVertex(0)), PointOf(tri.GetVertex(1)),
                                                      PointOf(tri.GetVertex(2))));
        }
        return best;
    }

    // Calls visit(cell, t) for every cell the box of each set triangle t covers.
    template <typename Visit> void ForEachBucket(Visit visit) const
    {
        for (int t = 0; t < m_mesh.GetTriangleCount(); ++t)
        {
            if (!m_mesh.IsTriangleSet(t))
                continue;
            std::array<int, 3> low = {m_size[0], m_size[1], m_size[2]}, high = {0, 0, 0};
            for (int c = 0; c < 3; ++c)
            {
                const std::array<int, 3> cell = CellOf(PointOf(m_mesh.GetTriangle(t).GetVertex(c)));
                for (int k = 0; k < 3; ++k)
                {
                    low[k] = std::min(low[k], cell[k]);
                    high[k] = std::max(high[k], cell[k]);
                }
            }
            for (int z = low[2]; z <= high[2]; ++z)
                for (int y = low[1]; y <= high[1]; ++y)
                    for (int x = low[0]; x <= high[0]; ++x)
                        visit(Index(x, y, z), t);
        }
    }

    Point PointOf(int v) const
    {
        const Toolbox::CPoint<float>& p = m_mesh.GetVertex(v);
        return {p.x, p.y, p.z};
    }
    std::array<int, 3> CellOf(const Point& p) const
    {
        std::array<int, 3> cell;
        for (int k = 0; k < 3; ++k)
            cell[k] = std::clamp(static_cast<int>(std::floor((p[k] - m_min[k]) / m_cell)), 0, m_size[k] - 1);
        return cell;
    }
    std::size_t Index(int x, int y, int z) const
    {
        return (static_cast<std::size_t>(z) * m_size[1] + y) * m_size[0] + x;
    }

    const CMesh& m_mesh;
    Point m_min = {1e300, 1e300, 1e300};
    Point m_max = {-1e300, -1e300, -1e300};
    double m_cell = 1;
    std::array<int, 3> m_size = {1, 1, 1};
    std::vector<std::uint32_t> m_start; // bucket c holds m_items[m_start[c]] up to m_items[m_start[c + 1]]
    std::vector<int> m_items;
};

// Distances of the samples of one mesh from the surface of another.
struct CDistances
{
    double mean = 0;
    double worst = 0;
};

// The mean and the largest distance from the samples of `from` (its used vertices and the centroid and edge
// midpoints of every set triangle) to the surface of `to`.
inline CDistances OneSidedDistances(const CMesh& from, const CTriangleGrid& to)
{
    CDistances distances;
    double sum = 0;
    std::size_t samples = 0;
    for (int t = 0; t < from.GetTriangleCount(); ++t)
    {
        if (!from.IsTriangleSet(t))
            continue;
        std::array<Point, 3> corners;
        for (int c = 0; c < 3; ++c)
        {
            const Toolbox::CPoint<float>& p = from.GetVertex(from.GetTriangle(t).GetVertex(c));
            corners[c] = {p.x, p.y, p.z};
        }
        const std::array<std::array<double, 3>, 5> weights = {
            {{1, 0, 0}, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}}};
        for (const auto& w : weights)
        {
            Point sample = {0, 0, 0};
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    sample[k] += w[c] * corners[c][k];
            const double distance = to.Distance(sample);
            distances.worst = std::max(distances.worst, distance);
            sum += distance;
            ++samples;
        }
    }
    distances.mean = samples > 0 ? sum / static_cast<double>(samples) : 0.0;
    return distances;
}

inline double OneSided(const CMesh& from, const CTriangleGrid& to)
{
    return OneSidedDistances(from, to).worst;
}

// max(OneSided(a, b), OneSided(b, a)).
inline double Symmetric(const CMesh& a, const CMesh& b)
{
    const CTriangleGrid gridA(a);
    const CTriangleGrid gridB(b);
    return std::max(OneSided(a, gridB), OneSided(b, gridA));
}

// Both directions: the mean of the two one-sided means, and the symmetric (Hausdorff) worst distance.
inline CDistances TwoSided(const CMesh& a, const CMesh& b)
{
    const CTriangleGrid gridA(a);
    const CTriangleGrid gridB(b);
    const CDistances ab = OneSidedDistances(a, gridB);
    const CDistances ba = OneSidedDistances(b, gridA);
    return {(ab.mean + ba.mean) / 2.0, std::max(ab.worst, ba.worst)};
}

} // namespace SampledHausdorff
