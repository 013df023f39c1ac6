#include "transfer/KdTree.h"

#include "toolbox/CMesh.h"

#include <algorithm>
#include <limits>

namespace
{

// Ranges of at most this many points are left unordered and scanned point by point.
constexpr int kLeafSize = 8;

inline float Coordinate(const KdPoint& p, int axis)
{
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

inline int NextAxis(int axis)
{
    return axis == 2 ? 0 : axis + 1;
}

} // namespace

// The k best candidates seen so far, in ascending (distance, index) order.
class KdTree::NearestList
{
public:
    explicit NearestList(int capacity) : m_capacity(capacity) { m_entries.reserve(capacity + 1); }

    // The bound a far side must reach: candidates at exactly this distance may still enter (by index).
    float Worst() const
    {
        return static_cast<int>(m_entries.size()) < m_capacity ? std::numeric_limits<float>::max()
                                                               : m_entries.back().distance;
    }

    void Offer(float distance, std::int32_t index, std::int32_t position)
    {
        const int size = static_cast<int>(m_entries.size());
        if (size == m_capacity)
        {
            const Candidate& last = m_entries.back();
            if (distance > last.distance || (distance == last.distance && index >= last.index))
                return;
            m_entries.pop_back();
        }
        auto at = m_entries.end();
        while (at != m_entries.begin())
        {
            const Candidate& before = *(at - 1);
            if (before.distance < distance || (before.distance == distance && before.index < index))
                break;
            --at;
        }
        m_entries.insert(at, Candidate{distance, index, position});
    }

    const std::vector<Candidate>& Entries() const { return m_entries; }

private:
    int m_capacity;
    std::vector<Candidate> m_entries;
};

int KdTree::Build(const CMesh& mesh)
{
    return Build(mesh.GetVertices());
}

int KdTree::Build(const std::vector<Toolbox::CPoint<float>>& points)
{
    std::vector<KdPoint> copy(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        copy[i] = KdPoint{points[i].x, points[i].y, points[i].z, static_cast<std::int32_t>(i)};
    m_points.swap(copy);
    if (!m_points.empty())
        Order(0, static_cast<int>(m_points.size()) - 1, 0);
    return static_cast<int>(m_points.size());
}

// Places the median of [lo, hi] on axis at the range's node; equal coordinates are ordered by index, so
// the selection takes linear time even when every coordinate is the same.
void KdTree::Order(int lo, int hi, int axis)
{
    if (hi - lo + 1 <= kLeafSize)
        return;
    const int mid = (lo + hi) >> 1;
    std::nth_element(m_points.begin() + lo, m_points.begin() + mid, m_points.begin() + hi + 1,
                     [axis](const KdPoint& a, const KdPoint& b)
                     {
                         const float ca = Coordinate(a, axis);
                         const float cb = Coordinate(b, axis);
                         return ca < cb || (ca == cb && a.index < b.index);
                     });
    const int next = NextAxis(axis);
    if (lo < mid)
        Order(lo, mid - 1, next);
    if (mid < hi)
        Order(mid + 1, hi, next);
}

void KdTree::SearchNearest(const float* point, int lo, int hi, int axis, NearestList& list) const
{
    if (hi - lo + 1 <= kLeafSize)
    {
        for (int i = lo; i <= hi; ++i)
            list.Offer(KdSquaredDistance(m_points[i], point), m_points[i].index, i);
        return;
    }
    const int mid = (lo + hi) >> 1;
    const KdPoint& node = m_points[mid];
    const float d = Coordinate(node, axis) - point[axis];
    const int next = NextAxis(axis);
    const bool nearIsLeft = d > 0;
    if (nearIsLeft)
        SearchNearest(point, lo, mid - 1, next, list);
    else if (mid < hi)
        SearchNearest(point, mid + 1, hi, next, list);
    list.Offer(KdSquaredDistance(node, point), node.index, mid);
    if (d * d <= list.Worst())
    {
        if (nearIsLeft && mid < hi)
            SearchNearest(point, mid + 1, hi, next, list);
        else if (!nearIsLeft && lo < mid)
            SearchNearest(point, lo, mid - 1, next, list);
    }
}

void KdTree::SearchRadius(const float* point, float squaredRadius, int lo, int hi, int axis,
                          std::vector<Candidate>& found) const
{
    while (true)
    {
        if (hi - lo + 1 <= kLeafSize)
        {
            for (int i = lo; i <= hi; ++i)
            {
                const float distance = KdSquaredDistance(m_points[i], point);
                if (distance < squaredRadius)
                    found.push_back(Candidate{distance, m_points[i].index, i});
            }
            return;
        }
        const int mid = (lo + hi) >> 1;
        const KdPoint& node = m_points[mid];
        const float distance = KdSquaredDistance(node, point);
        if (distance < squaredRadius)
            found.push_back(Candidate{distance, node.index, mid});
        const float d = Coordinate(node, axis) - point[axis];
        const int next = NextAxis(axis);
        const bool crosses = d * d < squaredRadius;
        // Left holds coordinates <= the node's, right >= it.
        const bool visitLeft = lo < mid && (d > 0 || crosses);
        const bool visitRight = mid < hi && (d <= 0 || crosses);
        if (visitLeft && visitRight)
            SearchRadius(point, squaredRadius, lo, mid - 1, next, found);
        if (visitRight)
            lo = mid + 1;
        else if (visitLeft)
            hi = mid - 1;
        else
            return;
        axis = next;
    }
}

void KdTree::FindNearest(const Toolbox::CPoint<float>& point, int k, std::vector<KdPoint>& points,
                         std::vector<int>& indices) const
{
    points.clear();
    indices.clear();
    if (k <= 0 || m_points.empty())
        return;
    const float query[3] = {point.x, point.y, point.z};
    NearestList list(std::min(k, GetCount()));
    SearchNearest(query, 0, GetCount() - 1, 0, list);
    for (const Candidate& entry : list.Entries())
    {
        points.push_back(m_points[entry.position]);
        indices.push_back(entry.index);
    }
}

void KdTree::FindWithinRadius(const Toolbox::CPoint<float>& point, float squaredRadius,
                              std::vector<KdPoint>& points, std::vector<int>& indices) const
{
    points.clear();
    indices.clear();
    if (m_points.empty())
        return;
    const float query[3] = {point.x, point.y, point.z};
    std::vector<Candidate> found;
    SearchRadius(query, squaredRadius, 0, GetCount() - 1, 0, found);
    std::sort(found.begin(), found.end(),
              [](const Candidate& a, const Candidate& b)
              { return a.distance < b.distance || (a.distance == b.distance && a.index < b.index); });
    points.reserve(found.size());
    indices.reserve(found.size());
    for (const Candidate& entry : found)
    {
        points.push_back(m_points[entry.position]);
        indices.push_back(entry.index);
    }
}

int KdTree::FindNearestIndex(const Toolbox::CPoint<float>& point) const
{
    if (m_points.empty())
        return -1;
    const float query[3] = {point.x, point.y, point.z};
    NearestList list(1);
    SearchNearest(query, 0, GetCount() - 1, 0, list);
    return list.Entries().front().index;
}
