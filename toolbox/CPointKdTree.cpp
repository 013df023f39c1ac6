/*
 * Building and searching share one recursive node type. Build copies the points with their list
 * positions into an array, and BuildRange sorts ever smaller ranges of it while it makes the child
 * nodes, so each leaf still knows its input index. The searches walk down from the root and use
 * the distance to a node's split plane to leave out a side that cannot matter.
 */
#include "toolbox/CPointKdTree.h"

#include <algorithm>
#include <cassert>

namespace
{

using Point = Toolbox::CPoint<float>;

// Order along axis, ties broken by the other two coordinates in x, y, z order; exact comparisons.
bool LessAlongAxis(const Point& a, const Point& b, int axis)
{
    // The two axes that remain, in rising order: axis 0 gives 1 and 2, axis 1 gives 0 and 2, axis
    // 2 gives 0 and 1.
    const int second = axis == 0 ? 1 : 0;
    const int third = axis == 2 ? 1 : 2;
    if (a[axis] != b[axis])
        return a[axis] < b[axis];
    if (a[second] != b[second])
        return a[second] < b[second];
    return a[third] < b[third];
}

} // namespace

CPointKdTree::CPointKdTree(int dimension) : m_dimension(dimension)
{
    assert((dimension == 2 || dimension == 3) && "a kd-tree is 2-D or 3-D");
}

bool CPointKdTree::Build(const std::vector<Point>& points, int axis)
{
    // Runs before the empty check, so a failed Build still drops the earlier tree.
    FreeChildren();
    if (points.empty())
        return false;
    std::vector<CIndexedPoint> sorted;
    sorted.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        sorted.push_back({points[i], static_cast<int>(i)});
    BuildRange(sorted, 0, sorted.size(), axis);
    return true;
}

void CPointKdTree::BuildRange(std::vector<CIndexedPoint>& points, std::size_t begin, std::size_t end, int axis)
{
    if (end - begin == 1)
    {
        m_leaf = true;
        m_hasPoint = true;
        m_point = points[begin].point;
        m_index = points[begin].index;
        return;
    }
    m_leaf = false;
    m_axis = axis;
    std::sort(points.begin() + begin, points.begin() + end,
              [axis](const CIndexedPoint& a, const CIndexedPoint& b)
              { return LessAlongAxis(a.point, b.point, axis); });
    // With two or more points neither half is empty, which lets the recursion end at single
    // points: 5 points give 2 to the left and 3 to the right. An empty range would never reach the
    // leaf case.
    const std::size_t middle = begin + (end - begin) / 2;
    // The first point of the right half sets the split, so left coordinates are at most m_split
    // and right ones at least m_split.
    m_split = points[middle].point[axis];
    m_left = std::make_unique<CPointKdTree>(m_dimension);
    m_right = std::make_unique<CPointKdTree>(m_dimension);
    m_left->BuildRange(points, begin, middle, NextAxis(axis));
    m_right->BuildRange(points, middle, end, NextAxis(axis));
}

int CPointKdTree::NextAxis(int axis) const
{
    return (axis + 1) % m_dimension;
}

void CPointKdTree::FindNearest(const Point& query, Point& best, float& bestDistance) const
{
    if (m_leaf)
    {
        if (!m_hasPoint)
            return;
        const float distance = query.Distance(m_point);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = m_point;
        }
        return;
    }
    const float coordinate = query[m_axis];
    if (m_split > coordinate)
    {
        m_left->FindNearest(query, best, bestDistance);
        // The gap to the split is the least distance a point on the far side can have. With split
        // 5 and query 3 the gap is 2: a best of 1.5 skips the right side, a best of 2.5 searches
        // it.
        if (bestDistance > m_split - coordinate)
            m_right->FindNearest(query, best, bestDistance);
    }
    else
    {
        m_right->FindNearest(query, best, bestDistance);
        if (bestDistance > coordinate - m_split)
            m_left->FindNearest(query, best, bestDistance);
    }
}

void CPointKdTree::FindWithin(const Point& query, float radius, std::vector<int>& found) const
{
    if (m_leaf)
    {
        if (m_hasPoint && query.Distance(m_point) <= radius)
            found.push_back(m_index);
        return;
    }
    // Points equal to the split along the axis may lie on either side; both sides are visited then.
    const float coordinate = query[m_axis];
    if (coordinate - radius <= m_split)
        m_left->FindWithin(query, radius, found);
    if (coordinate + radius >= m_split)
        m_right->FindWithin(query, radius, found);
}

void CPointKdTree::FreeChildren()
{
    m_left.reset();
    m_right.reset();
    // m_axis and m_split keep their old values, which the searches do not read while m_leaf is
    // true.
    m_leaf = true;
    m_hasPoint = false;
    m_index = -1;
}
