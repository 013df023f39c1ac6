#pragma once

#include "fields/cpt/FixedArray.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cpt
{

using Point2f = ads::FixedArray<2, float>;

// Scan conversion of one convex polygon given by its points in any order (duplicates and interior points
// allowed): the convex hull of the points is formed, and every integer (column, row) inside it or on its
// border, within 0..columns-1 x 0..rows-1, is visited row by row. Fewer than three points visit nothing.
// The hull is reused between calls, so scanning allocates only when a polygon outgrows the largest earlier.
template <typename T> class ConvexScanT
{
public:
    using Point2 = ads::FixedArray<2, T>;

    template <typename Visit> void scan(std::vector<Point2>& points, int columns, int rows, Visit&& visit)
    {
        if (points.size() < 3 || columns <= 0 || rows <= 0)
            return;
        makeHull(points);
        T yLow = m_hull[0][1], yHigh = m_hull[0][1];
        for (const Point2& p : m_hull)
        {
            yLow = std::min(yLow, p[1]);
            yHigh = std::max(yHigh, p[1]);
        }
        const int firstRow = ClampIndex(std::ceil(yLow), rows);
        const int lastRow = ClampIndex(std::floor(yHigh), rows);
        if (!(yHigh >= T(0)) || yLow > static_cast<T>(rows - 1))
            return;
        const std::size_t n = m_hull.size();
        for (int row = firstRow; row <= lastRow; ++row)
        {
            const T y = static_cast<T>(row);
            T left = INFINITY, right = -INFINITY;
            for (std::size_t e = 0; e < n; ++e)
            {
                const Point2& a = m_hull[e];
                const Point2& b = m_hull[(e + 1) % n];
                if (y < std::min(a[1], b[1]) || y > std::max(a[1], b[1]))
                    continue;
                if (a[1] == b[1])
                {
                    left = std::min({left, a[0], b[0]});
                    right = std::max({right, a[0], b[0]});
                    continue;
                }
                const T x = a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
                left = std::min(left, x);
                right = std::max(right, x);
            }
            if (!(left <= right) || right < T(0) || left > static_cast<T>(columns - 1))
                continue;
            const int firstColumn = ClampIndex(std::ceil(left), columns);
            const int lastColumn = ClampIndex(std::floor(right), columns);
            for (int column = firstColumn; column <= lastColumn; ++column)
                visit(column, row);
        }
    }

    // The hull of the last scan, counter-clockwise.
    const std::vector<Point2>& hull() const { return m_hull; }

private:
    static int ClampIndex(T value, int count)
    {
        return static_cast<int>(std::clamp(value, T(0), static_cast<T>(count - 1)));
    }

    // Andrew's monotone chain; collinear points are dropped, one or two points remain for degenerate input.
    void makeHull(std::vector<Point2>& points)
    {
        std::sort(points.begin(), points.end(),
                  [](const Point2& a, const Point2& b)
                  { return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]); });
        m_hull.assign(2 * points.size(), Point2{});
        std::size_t k = 0;
        const auto turn = [](const Point2& o, const Point2& a, const Point2& b)
        { return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]); };
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            while (k >= 2 && turn(m_hull[k - 2], m_hull[k - 1], points[i]) <= 0)
                --k;
            m_hull[k++] = points[i];
        }
        for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i)
        {
            while (k >= lower && turn(m_hull[k - 2], m_hull[k - 1], points[i - 1]) <= 0)
                --k;
            m_hull[k++] = points[i - 1];
        }
        m_hull.resize(k > 1 ? k - 1 : k);
    }

    std::vector<Point2> m_hull;
};

using ConvexScan = ConvexScanT<float>;

} // namespace cpt
