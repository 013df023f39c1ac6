#pragma once

#include "fields/cpt/ConvexScan.h"
#include "fields/cpt/Geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cpt
{

// Visits every grid point (i, j, k) of an nx x ny x nz lattice that lies inside a convex polyhedron given
// by its edges in index coordinates: the polyhedron is cut at every integer z within the lattice, and each
// slice is scanned as a convex polygon; only the layers zFirst..zLast are visited. Holds its scratch lists,
// so one scanner serves many polyhedra.
class PolyhedronScan
{
public:
    template <typename Visit>
    void scan(const Polyhedron& polyhedron, int nx, int ny, int nz, int zFirst, int zLast, Visit&& visit)
    {
        if (polyhedron.edges.empty() || nz <= 0)
            return;
        float zLow = INFINITY, zHigh = -INFINITY;
        for (const Segment& s : polyhedron.edges)
        {
            zLow = std::min({zLow, s.source[2], s.target[2]});
            zHigh = std::max({zHigh, s.source[2], s.target[2]});
        }
        // Also leaves out polyhedra with a non-finite corner.
        if (!(zHigh >= 0.0f) || !(zLow <= static_cast<float>(nz - 1)) || !std::isfinite(zLow) ||
            !std::isfinite(zHigh))
            return;
        const int first = std::max(static_cast<int>(std::ceil(std::max(zLow, 0.0f))), zFirst);
        const int last =
            std::min(static_cast<int>(std::floor(std::min(zHigh, static_cast<float>(nz - 1)))), zLast);
        for (int k = first; k <= last; ++k)
        {
            slice(polyhedron, static_cast<float>(k));
            if (std::all_of(m_slice.begin(), m_slice.end(),
                            [](const Point2f& p) { return std::isfinite(p[0]) && std::isfinite(p[1]); }))
                m_scan.scan(m_slice, nx, ny, [&](int i, int j) { visit(i, j, k); });
        }
    }

private:
    void slice(const Polyhedron& polyhedron, float z)
    {
        m_slice.clear();
        for (const Segment& s : polyhedron.edges)
        {
            const bool sourceLow = s.source[2] <= s.target[2];
            const Point& a = sourceLow ? s.source : s.target;
            const Point& b = sourceLow ? s.target : s.source;
            if (z < a[2] || z > b[2])
                continue;
            if (b[2] > a[2])
            {
                const float t = (z - a[2]) / (b[2] - a[2]);
                m_slice.push_back({{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])}});
            }
            else
            {
                // A segment lying in the plane contributes both ends.
                m_slice.push_back({{a[0], a[1]}});
                m_slice.push_back({{b[0], b[1]}});
            }
        }
    }

    std::vector<Point2f> m_slice;
    ConvexScan m_scan;
};

} // namespace cpt
