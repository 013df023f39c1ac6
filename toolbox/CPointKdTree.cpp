#include "toolbox/CPointKdTree.h"

#include <algorithm>
#include <cassert>

namespace
{

using Point = Toolbox::CPoint<float>;

// Order along axis, ties broken by the other two coordinates in x, y, z order; exact comparisons.
bool LessAlongAxis(const Point& a, const Point& b, int axis)
{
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
    FreeChildren();
    if (points.empty())
        return false;
    std::vector<Point> sorted = points;
    BuildRange(sorted, 0, sorted.size(), axis);
    return true;
}

void CPointKdTree::BuildRange(std::vector<Point>& points, std::size_t begin, std::size_t end, int axis)
{
    if (end - begin == 1)
    {
        m_leaf = true;
        m_hasPoint = true;
        m_point = points[begin];
        return;
    }
    m_leaf = false;
    m_axis = axis;
    std::sort(points.begin() + begin, points.begin() + end,
              [axis](const Point& a, const Point& b) { return LessAlongAxis(a, b, axis); });
    const std::size_t middle = begin + (end - begin) / 2;
    m_split = points[middle][axis];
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

void CPointKdTree::FreeChildren()
{
    m_left.reset();
    m_right.reset();
    m_leaf = true;
    m_hasPoint = false;
}
