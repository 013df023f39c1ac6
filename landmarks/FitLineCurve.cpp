/*
 * Fits a natural cubic spline through a row of points. FitLineCurve checks the counts, has
 * SolveTangents find a tangent for each point, and builds each segment from its two end points and
 * their tangents. The check must come first, because SolveTangents reads p[1] and p[n - 2].
 */
#include "landmarks/FitLineCurve.h"

namespace
{
using Vec = Toolbox::CVector<float>;

// Solves the tridiagonal system of the natural spline's tangents by forward elimination and back
// substitution (the matrix is diagonally dominant, so no pivoting is needed).
std::vector<Vec> SolveTangents(const std::vector<Toolbox::CPoint<float>>& p)
{
    const std::size_t n = p.size();
    std::vector<Vec> rhs(n);
    rhs[0] = (p[1] - p[0]) * 3.0f;
    rhs[n - 1] = (p[n - 1] - p[n - 2]) * 3.0f;
    for (std::size_t j = 1; j + 1 < n; ++j)
        rhs[j] = (p[j + 1] - p[j - 1]) * 3.0f;
    std::vector<float> upper(n, 0.0f); // the eliminated super-diagonal
    std::vector<Vec> d(n);
    float pivot = 2.0f;
    upper[0] = 1.0f / pivot;
    d[0] = rhs[0] / pivot;
    for (std::size_t j = 1; j < n; ++j)
    {
        const float diagonal = j + 1 < n ? 4.0f : 2.0f;
        // No entry of upper exceeds 0.5, so the pivot stays at 1.5 or more and the division is
        // never by zero.
        pivot = diagonal - upper[j - 1];
        upper[j] = 1.0f / pivot;
        d[j] = (rhs[j] - d[j - 1]) / pivot;
    }
    // The test comes before the decrement, so the unsigned index runs from n - 2 to 0 without
    // wrapping.
    for (std::size_t j = n - 1; j-- > 0;)
        d[j] -= d[j + 1] * upper[j];
    return d;
}
} // namespace

bool FitLineCurve(const std::vector<Toolbox::CPoint<float>>& points, const std::vector<float>& parameters,
                  CPiecewiseCubicCurve& curve)
{
    if (points.size() < 2 || parameters.size() != points.size())
        return false;
    const std::vector<Vec> d = SolveTangents(points);
    std::vector<CCubicSegment> segments(points.size() - 1);
    for (std::size_t j = 0; j < segments.size(); ++j)
    {
        const Vec step = points[j + 1] - points[j];
        segments[j].a0 = Vec(points[j]);
        segments[j].a1 = d[j];
        // Two points at 0 and 1 have both tangents 1, so a2 and a3 vanish and the segment is a
        // straight line.
        segments[j].a2 = step * 3.0f - d[j] * 2.0f - d[j + 1];
        segments[j].a3 = step * -2.0f + d[j] + d[j + 1];
    }
    curve.Set(std::move(segments), parameters);
    return true;
}
