/*
 * Answers nearest and radius queries by recursive descent over one array of points whose order is
 * itself the tree. Building moves the median of a range to its middle and repeats on both halves;
 * a search recomputes the same middles, so no child links are stored. Both searches take the
 * query's side of a split first, then enter the other side only if a lower bound on its distance
 * can still matter. Nearest queries collect into a short sorted list whose last entry tightens
 * that bound, while radius queries gather into a per-thread buffer and are sorted afterwards where
 * order counts.
 */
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

// The axis along which the points of [begin, end) spread most (the first of equal spreads).
int WidestAxis(const KdPoint* begin, const KdPoint* end)
{
    // The bounds start from the first point, so the range must not be empty; Order calls this only
    // for ranges larger than a leaf.
    float low[3] = {begin->x, begin->y, begin->z};
    float high[3] = {begin->x, begin->y, begin->z};
    for (const KdPoint* p = begin + 1; p != end; ++p)
    {
        low[0] = std::min(low[0], p->x);
        high[0] = std::max(high[0], p->x);
        low[1] = std::min(low[1], p->y);
        high[1] = std::max(high[1], p->y);
        low[2] = std::min(low[2], p->z);
        high[2] = std::max(high[2], p->z);
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (high[a] - low[a] > high[axis] - low[axis])
            axis = a;
    return axis;
}

} // namespace

// The k best candidates seen so far, in ascending (distance, index) order, in a buffer the caller lends.
class KdTree::NearestList
{
public:
    NearestList(int capacity, std::vector<Candidate>& buffer) : m_capacity(capacity), m_entries(buffer)
    {
        // Entries left by an earlier query may remain in the buffer; m_count starts at 0, so they
        // are not compared. The capacity must be at least 1, as Offer reads the last entry once
        // the list is full.
        m_entries.resize(capacity);
    }

    // The bound a far side must reach: candidates at exactly this distance may still enter (by index).
    float Worst() const { return m_worst; }

    void Offer(float distance, std::int32_t index, std::int32_t position)
    {
        if (distance > m_worst)
            return;
        // The slot to fill, walked down from the end. With capacity 3 holding distances 1, 4, 9,
        // an offer of 2 starts at slot 2, moves 4 there over the 9, stops at 1 and lands in slot
        // 1; the worst becomes 4.
        int at = m_count;
        if (m_count == m_capacity)
        {
            const Candidate& last = m_entries[m_count - 1];
            if (distance == last.distance && index >= last.index)
                return;
            --at;
        }
        // Shift larger entries one place up, over the dropped last one when the list is full.
        while (at > 0)
        {
            const Candidate& before = m_entries[at - 1];
            if (before.distance < distance || (before.distance == distance && before.index < index))
                break;
            m_entries[at] = before;
            --at;
        }
        m_entries[at] = Candidate{distance, index, position};
        if (m_count < m_capacity)
            ++m_count;
        // Until the list is full the bound stays at the largest float, so no branch is pruned
        // while places are free.
        if (m_count == m_capacity)
            m_worst = m_entries[m_count - 1].distance;
    }

    int GetCount() const { return m_count; }
    const Candidate& operator[](int i) const { return m_entries[i]; }

private:
    int m_capacity;
    int m_count = 0;
    float m_worst = std::numeric_limits<float>::max();
    std::vector<Candidate>& m_entries;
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
    // Positions inside leaves keep axis 0, which the searches do not read.
    m_axes.assign(m_points.size(), 0);
    if (!m_points.empty())
        Order(0, static_cast<int>(m_points.size()) - 1);
    return static_cast<int>(m_points.size());
}

// Places the median of [lo, hi] along the range's widest axis at the range's node; equal coordinates are
// ordered by index, so the selection takes linear time even when every coordinate is the same.
void KdTree::Order(int lo, int hi)
{
    // Both searches repeat this leaf test and the midpoint below. The three must agree, or a
    // search would take an unordered point for a splitting node.
    if (hi - lo + 1 <= kLeafSize)
        return;
    const int mid = (lo + hi) >> 1;
    const int axis = WidestAxis(m_points.data() + lo, m_points.data() + hi + 1);
    m_axes[mid] = static_cast<std::uint8_t>(axis);
    // Afterwards no point left of mid has a larger coordinate on this axis and none right of it a
    // smaller one. Points equal to the node's coordinate may lie on both sides.
    std::nth_element(m_points.begin() + lo, m_points.begin() + mid, m_points.begin() + hi + 1,
                     [axis](const KdPoint& a, const KdPoint& b)
                     {
                         const float ca = Coordinate(a, axis);
                         const float cb = Coordinate(b, axis);
                         return ca < cb || (ca == cb && a.index < b.index);
                     });
    if (lo < mid)
        Order(lo, mid - 1);
    if (mid < hi)
        Order(mid + 1, hi);
}

// Descends into the query's side first, so that the list's worst distance has usually shrunk by
// the time the far side is weighed.
void KdTree::SearchNearest(const float* point, int lo, int hi, NearestList& list, float* offset) const
{
    if (hi - lo + 1 <= kLeafSize)
    {
        for (int i = lo; i <= hi; ++i)
            list.Offer(KdSquaredDistance(m_points[i], point), m_points[i].index, i);
        return;
    }
    const int mid = (lo + hi) >> 1;
    const KdPoint& node = m_points[mid];
    const int axis = m_axes[mid];
    const float d = Coordinate(node, axis) - point[axis];
    // A query exactly on the split goes right; its bound on this axis is then 0, so the left side
    // is still tested.
    const bool nearIsLeft = d > 0;
    if (nearIsLeft)
        SearchNearest(point, lo, mid - 1, list, offset);
    else if (mid < hi)
        SearchNearest(point, mid + 1, hi, list, offset);
    list.Offer(KdSquaredDistance(node, point), node.index, mid);
    // Every point beyond the split is at least |d| away on this axis and at least the inherited offsets on
    // the others; summed as the distance is, the bound never exceeds a far point's distance.
    const float saved = offset[axis];
    // The new offset replaces the old one on this axis and is not added to it. From a query at the
    // origin, crossing x = 3 and then y = 4 gives a bound of 25; crossing x = 5 deeper in gives 25
    // + 16 = 41.
    offset[axis] = d;
    const float bound = offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2];
    // Equality must pass: a far point at exactly the worst distance can still win by its smaller
    // index.
    if (bound <= list.Worst())
    {
        if (nearIsLeft && mid < hi)
            SearchNearest(point, mid + 1, hi, list, offset);
        else if (!nearIsLeft && lo < mid)
            SearchNearest(point, lo, mid - 1, list, offset);
    }
    // The caller goes on to use the same array for its own far side, so the change must not leak
    // out.
    offset[axis] = saved;
}

// The limit is fixed here, so visiting the near side first changes only the order of the finds,
// not which points are found.
void KdTree::SearchRadius(const float* point, float squaredRadius, int lo, int hi,
                          std::vector<Candidate>& found, float* offset) const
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
    const int axis = m_axes[mid];
    const float d = Coordinate(node, axis) - point[axis];
    const bool nearIsLeft = d > 0;
    if (nearIsLeft)
        SearchRadius(point, squaredRadius, lo, mid - 1, found, offset);
    else if (mid < hi)
        SearchRadius(point, squaredRadius, mid + 1, hi, found, offset);
    const float saved = offset[axis];
    offset[axis] = d;
    const float bound = offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2];
    // Strict, unlike the nearest search: points at exactly the radius are excluded, so a side
    // whose bound equals it holds none.
    if (bound < squaredRadius)
    {
        if (nearIsLeft && mid < hi)
            SearchRadius(point, squaredRadius, mid + 1, hi, found, offset);
        else if (!nearIsLeft && lo < mid)
            SearchRadius(point, squaredRadius, lo, mid - 1, found, offset);
    }
    offset[axis] = saved;
}

void KdTree::FindNearest(const Toolbox::CPoint<float>& point, int k, std::vector<KdPoint>& points,
                         std::vector<int>& indices) const
{
    points.clear();
    indices.clear();
    if (k <= 0 || m_points.empty())
        return;
    const float query[3] = {point.x, point.y, point.z};
    float offset[3] = {0, 0, 0};
    thread_local std::vector<Candidate> buffer;
    // Clamping k to the point count lets the list fill, and pruning begin, even when more points
    // are asked for than exist.
    NearestList list(std::min(k, GetCount()), buffer);
    SearchNearest(query, 0, GetCount() - 1, list, offset);
    for (int i = 0; i < list.GetCount(); ++i)
    {
        points.push_back(m_points[list[i].position]);
        indices.push_back(list[i].index);
    }
}

std::vector<KdTree::Candidate>& KdTree::RadiusCandidates(const Toolbox::CPoint<float>& point,
                                                         float squaredRadius) const
{
    thread_local std::vector<Candidate> found;
    // Cleared before the empty-tree return, which would otherwise hand back the previous query's
    // points.
    found.clear();
    if (m_points.empty())
        return found;
    const float query[3] = {point.x, point.y, point.z};
    float offset[3] = {0, 0, 0};
    SearchRadius(query, squaredRadius, 0, GetCount() - 1, found, offset);
    return found;
}

void KdTree::FindWithinRadius(const Toolbox::CPoint<float>& point, float squaredRadius,
                              std::vector<KdPoint>& points, std::vector<int>& indices) const
{
    points.clear();
    indices.clear();
    std::vector<Candidate>& found = RadiusCandidates(point, squaredRadius);
    // Sorts the thread's shared buffer in place; the next radius query clears it anyway.
    std::sort(found.begin(), found.end(),
              [](const Candidate& a, const Candidate& b)
              { return a.distance < b.distance || (a.distance == b.distance && a.index < b.index); });
    points.reserve(found.size());
    indices.reserve(found.size());
    for (const Candidate& entry : found)
    {
        // position is the place in the reordered array, index the vertex number in the mesh;
        // building makes the two differ.
        points.push_back(m_points[entry.position]);
        indices.push_back(entry.index);
    }
}

void KdTree::FindWithinRadiusUnordered(const Toolbox::CPoint<float>& point, float squaredRadius,
                                       std::vector<Found>& found) const
{
    found.clear();
    // The results are copied out because this reference is to the shared buffer.
    const std::vector<Candidate>& candidates = RadiusCandidates(point, squaredRadius);
    found.reserve(candidates.size());
    for (const Candidate& entry : candidates)
        found.push_back({entry.distance, entry.index});
}

int KdTree::FindNearestIndex(const Toolbox::CPoint<float>& point) const
{
    if (m_points.empty())
        return -1;
    const float query[3] = {point.x, point.y, point.z};
    float offset[3] = {0, 0, 0};
    thread_local std::vector<Candidate> buffer;
    // With one place, a tie goes to the smaller index, as in FindNearest.
    NearestList list(1, buffer);
    SearchNearest(query, 0, GetCount() - 1, list, offset);
    return list[0].index;
}
