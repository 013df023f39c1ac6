#include "landmarks/CPiecewiseCubicCurve.h"

#include <algorithm>

void CPiecewiseCubicCurve::Set(std::vector<CCubicSegment> segments, std::vector<float> knots)
{
    m_segments = std::move(segments);
    m_knots = std::move(knots);
    m_valid = true;
}

void CPiecewiseCubicCurve::Clear()
{
    m_segments.clear();
    m_knots.clear();
    m_valid = false;
}

Toolbox::CPoint<float> CPiecewiseCubicCurve::Evaluate(float t) const
{
    const int knots = static_cast<int>(m_knots.size());
    if (!m_valid || knots < 2 || m_segments.empty())
        return Toolbox::CPoint<float>();
    int end = knots - 1;
    for (int i = 0; i <= knots - 2; ++i)
    {
        if (!(m_knots[i] < t))
        {
            end = i;
            break;
        }
    }
    // The segment ending at knot `end`; at or below the first knot that is the first segment, and never
    // one beyond the segments held.
    end = std::clamp(end, 1, static_cast<int>(m_segments.size()));
    const float width = m_knots[end] - m_knots[end - 1];
    const float s = width != 0 ? (t - m_knots[end - 1]) / width : 0.0f;
    return m_segments[end - 1].Evaluate(s);
}
