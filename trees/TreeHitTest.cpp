/*
 * Finds the tree edge near a point in the view and how far along that edge the point lies.
 * HitTestEdge asks GetElbowParameter for a parameter on each edge and keeps the edge with the
 * smallest distance; the parameter itself comes from projecting the point onto the two legs of the
 * elbow.
 */
#include "trees/TreeHitTest.h"

#include "trees/CTreeLoadingInterface.h"

#include <algorithm>
#include <cmath>

namespace
{

CTreePoint Along(const CTreePoint& a, const CTreePoint& b, float t)
{
    return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
}

float Distance(const CTreePoint& a, const CTreePoint& b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

} // namespace

float ProjectOntoSegment(const CTreePoint& p, const CTreePoint& a, const CTreePoint& b)
{
    float dot = 0, length = 0;
    for (int k = 0; k < 3; ++k)
    {
        dot += (b[k] - a[k]) * (p[k] - a[k]);
        length += (b[k] - a[k]) * (b[k] - a[k]);
    }
    return length > 0 ? dot / length : 0.0f;
}

float GetElbowParameter(const CTreePoint& p, const CTreePoint& q, const CTreePoint& r)
{
    // Rows are compared as whole numbers, so 10.2 and 10.9 count as one row. The midpoint then
    // serves as the corner, which lets the straight case use the same two-leg arithmetic.
    const CTreePoint s = static_cast<int>(q[1]) == static_cast<int>(r[1])
                             ? CTreePoint{(q[0] + r[0]) / 2, (q[1] + r[1]) / 2, (q[2] + r[2]) / 2}
                             : CTreePoint{q[0], r[1], 0};
    const float t1 = std::clamp(ProjectOntoSegment(p, q, s), 0.0f, 1.0f);
    const float t2 = std::clamp(ProjectOntoSegment(p, s, r), 0.0f, 1.0f);
    const float l1 = Distance(q, s), l2 = Distance(r, s);
    if (!(l1 + l2 > 0))
        return 0;
    // The result is path length, not leg number: for q (0, 0), r (30, 10) and p (15, 12) the legs
    // are 10 and 30 long, the second is nearer at t2 = 0.5, and (10 + 15) / 40 = 0.625.
    const float along = Distance(p, Along(q, s, t1)) < Distance(p, Along(s, r, t2)) ? l1 * t1 : l1 + l2 * t2;
    return std::clamp(along / (l1 + l2), 0.0f, 1.0f);
}

bool CTreeLoadingInterface::HitTestEdge(float x, float y, int& edge, float& position) const
{
    const CTreePoint p{x, y, 0};
    float nearest = 40;
    bool hit = false;
    for (std::size_t i = 0; i < m_edges.size(); ++i)
    {
        const float t = GetElbowParameter(p, m_edges[i].fromPoint, m_edges[i].toPoint);
        const float d = Distance(p, Along(m_edges[i].fromPoint, m_edges[i].toPoint, t));
        // A first edge at exactly 40 still counts; after that an edge must be strictly nearer, so
        // the lower index wins a tie. Without a hit, edge and position keep the caller's values.
        if (d < nearest || (!hit && d <= nearest))
        {
            nearest = d;
            edge = static_cast<int>(i);
            position = t;
            hit = true;
        }
    }
    return hit;
}
