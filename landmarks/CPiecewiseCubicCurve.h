#pragma once

#include "landmarks/CCubicSegment.h"

#include <vector>

// A curve of cubic segments over ascending knot parameters: segment i runs from knot i to knot i + 1 and
// is evaluated at the local parameter s = (t - knot i) / (knot i+1 - knot i). Filled by FitLineCurve; the
// flexible-patch update fits one along each grid line of set cells and evaluates it at the unset cells.
class CPiecewiseCubicCurve
{
public:
    // An empty, invalid curve.
    CPiecewiseCubicCurve() = default;

    // Replaces segments and knots and makes the curve valid.
    // In: segments - one fewer than the knots; knots - ascending.
    void Set(std::vector<CCubicSegment> segments, std::vector<float> knots);
    // Empties the curve; it is invalid.
    void Clear();

    bool IsValid() const { return m_valid; }
    const std::vector<CCubicSegment>& GetSegments() const { return m_segments; }
    const std::vector<float>& GetKnots() const { return m_knots; }

    // The point at parameter t: (0, 0, 0) when the curve is invalid, has fewer than two knots or no
    // segment. Otherwise the segment whose end knot is the first knot not below t (the last segment when
    // every knot is below t) at its local parameter. A parameter at or below the first knot uses the first
    // segment (extrapolated below it), one beyond the last knot extrapolates the last segment; a segment
    // between two equal knots is taken at its start.
    Toolbox::CPoint<float> Evaluate(float t) const;

private:
    std::vector<CCubicSegment> m_segments;
    std::vector<float> m_knots;
    bool m_valid = false;
};
