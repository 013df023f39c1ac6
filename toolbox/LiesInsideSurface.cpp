/*
 * Decides whether a point is inside a triangle surface by counting crossings along three fixed
 * lines through it. CountCrossings splits the accepted hits of one line into those ahead and those
 * behind, and the tests judge the parity of these counts. LiesInsideSurface stops at the first
 * line with a consistent total, while OddHalfLines tallies all three for the majority vote.
 * CMostlyInside wraps that vote with a search it builds on demand.
 */
#include "toolbox/LiesInsideSurface.h"

#include <numeric>

#include <iterator>
#include <utility>

namespace
{

// Directions of the lines cast from a point, off the axes so that lines seldom run along a scan's grid.
const Toolbox::CVector<float> kDirections[] = {
    {0.3178f, 0.5521f, 0.7712f}, {-0.6917f, 0.2113f, 0.6906f}, {0.5237f, -0.8101f, 0.2636f}};

// How many of the triangles belongs answers true for the line from q along direction meets ahead of q
// and behind it.
std::pair<int, int> CountCrossings(const CTriangleLineSearch& search, const Toolbox::CPoint<float>& q,
                                   const Toolbox::CVector<float>& direction,
                                   const std::function<bool(int)>& belongs,
                                   std::vector<CTriangleLineSearch::Hit>& hits)
{
    search.CollectHits(Toolbox::CRay<float>(q, direction), hits);
    int ahead = 0, behind = 0;
    // A hit at exactly t = 0, with q on the triangle, counts as behind.
    for (const auto& hit : hits)
        if (belongs(hit.triangle))
            (hit.t > 0 ? ahead : behind) += 1;
    return {ahead, behind};
}

} // namespace

const std::vector<Toolbox::CVector<float>>& InsideLineDirections()
{
    static const std::vector<Toolbox::CVector<float>> directions(std::begin(kDirections),
                                                                 std::end(kDirections));
    return directions;
}

bool LiesInsideSurface(const CTriangleLineSearch& search, const Toolbox::CPoint<float>& q,
                       const std::function<bool(int)>& belongs, std::vector<CTriangleLineSearch::Hit>& hits)
{
    for (const auto& direction : kDirections)
    {
        const auto [ahead, behind] = CountCrossings(search, q, direction, belongs, hits);
        // A whole line crosses a closed surface an even number of times, so an odd total marks a
        // line that cannot be relied on. With 1 ahead and 3 behind, the total 4 is accepted and
        // the odd 1 means inside; 1 ahead and 2 behind moves on to the next direction.
        if ((ahead + behind) % 2 == 0)
            return ahead % 2 == 1;
    }
    return false;
}

int OddHalfLines(const CTriangleLineSearch& search, const Toolbox::CPoint<float>& q,
                 const std::function<bool(int)>& belongs, std::vector<CTriangleLineSearch::Hit>& hits)
{
    int odd = 0;
    for (const auto& direction : kDirections)
    {
        const auto [ahead, behind] = CountCrossings(search, q, direction, belongs, hits);
        odd += ahead % 2 + behind % 2;
    }
    return odd;
}

bool LiesMostlyInsideSurface(const CTriangleLineSearch& search, const Toolbox::CPoint<float>& q,
                             const std::function<bool(int)>& belongs,
                             std::vector<CTriangleLineSearch::Hit>& hits)
{
    // Three directions are half of the six half-lines, so 4 odd ones mean inside and a tie of 3
    // means outside.
    return OddHalfLines(search, q, belongs, hits) > static_cast<int>(std::size(kDirections)); // most
}

CMostlyInside::CMostlyInside(const std::vector<float>& vertices, const std::vector<int>& triangles)
    : m_vertices(vertices), m_triangles(triangles)
{
}

CMostlyInside::~CMostlyInside() = default;

bool CMostlyInside::operator()(const Toolbox::CPoint<float>& q) const
{
    // If building the search throws, the flag stays unset and the next call tries again.
    std::call_once(m_made,
                   [this]
                   {
                       m_all.resize(m_triangles.size() / 3);
                       std::iota(m_all.begin(), m_all.end(), 0);
                       m_search = std::make_unique<CTriangleLineSearch>(m_vertices, m_triangles, m_all);
                   });
    thread_local std::vector<CTriangleLineSearch::Hit> hits; // each thread's scratch
    return LiesMostlyInsideSurface(
        *m_search, q, [](int) { return true; }, hits);
}
