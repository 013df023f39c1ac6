#include "project/MatchMirroredPrimitives.h"

#include "landmarks/CLandmarkData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace
{

using Point = Toolbox::CPoint<float>;

// The second candidate must be more than this many times as far as the nearest for a clear match.
constexpr float kClearRatio = 2.0f;
constexpr float kFar = std::numeric_limits<float>::infinity();
// The base plane's kind in the grids below; it is matched but not counted.
constexpr int kKindBasePlane = 0;

// A primitive as a grid of point indices stored row by row (-1 for a cell without a point).
struct Grid
{
    int kind = 0;
    int rows = 1;
    int columns = 1;
    std::vector<int> cells;
    // Whether a point of the grid is not marked missing, so that the grid has a place to be matched by.
    bool located = false;
};

// A primitive's counterpart (-1 for none) and the orientation in which its cells meet the counterpart's.
struct Match
{
    int partner = -1;
    int orientation = 0;
};

// The primitives that hold at least one point, all indices naming points of the set.
std::vector<Grid> CollectGrids(const CLandmarkData& data)
{
    std::vector<Grid> grids;
    const auto add = [&](int kind, int rows, int columns, std::vector<int> cells)
    {
        bool any = false;
        bool located = false;
        for (const int p : cells)
        {
            if (p >= data.GetNumberOfPoints())
                return;
            any = any || p >= 0;
            located = located || (p >= 0 && !data.GetPoint(p).missing);
        }
        if (any)
            grids.push_back(Grid{kind, rows, columns, std::move(cells), located});
    };
    for (int i = 0; i < data.GetNumberOfSinglePoints(); ++i)
        add(CLandmarkData::kKindSinglePoint, 1, 1, {data.GetSinglePoint(i).GetPointIndex()});
    for (int i = 0; i < data.GetNumberOfCurves(); ++i)
    {
        const CCurve& curve = data.GetCurve(i);
        add(CLandmarkData::kKindCurve, 1, 3,
            {curve.GetPointIndex(0), curve.GetPointIndex(1), curve.GetPointIndex(2)});
    }
    for (int i = 0; i < data.GetNumberOfPatches(); ++i)
    {
        const CPatch::CIndexGrid& cells = data.GetPatch(i).GetPointIndices();
        add(CLandmarkData::kKindPatch, 3, 3, std::vector<int>(cells.begin(), cells.end()));
    }
    for (int i = 0; i < data.GetNumberOfFlexiblePatches(); ++i)
    {
        const CFlexiblePatch& patch = data.GetFlexiblePatch(i);
        std::vector<int> cells;
        for (int r = 0; r < patch.GetRows(); ++r)
            for (int c = 0; c < patch.GetColumns(); ++c)
                cells.push_back(patch.GetPointIndex(r, c));
        add(CLandmarkData::kKindFlexiblePatch, patch.GetRows(), patch.GetColumns(), std::move(cells));
    }
    for (int i = 0; i < data.GetNumberOfDimensions(); ++i)
        add(CLandmarkData::kKindDimension, 1, 2,
            {data.GetDimension(i).GetPointA(), data.GetDimension(i).GetPointB()});
    const std::array<int, 4>& corners = data.GetBasePlane().GetPointIndices();
    add(kKindBasePlane, 2, 2, std::vector<int>(corners.begin(), corners.end()));
    return grids;
}

int OrientationCount(const Grid& g)
{
    return g.rows == g.columns ? 8 : 4;
}

// The cell of a grid of g's shape that cell k of g meets in orientation o: bit 2 transposes (square grids
// only), bit 0 reverses the rows, bit 1 the columns.
int OrientedCell(const Grid& g, int k, int o)
{
    int r = k / g.columns;
    int c = k % g.columns;
    if ((o & 4) != 0)
        std::swap(r, c);
    if ((o & 1) != 0)
        r = g.rows - 1 - r;
    if ((o & 2) != 0)
        c = g.columns - 1 - c;
    return r * g.columns + c;
}

bool SameShape(const Grid& p, const Grid& q)
{
    return q.kind == p.kind && q.rows == p.rows && q.columns == p.columns;
}

// The largest distance between p's mirrored points and q's unmirrored points, cell by cell in orientation
// o, leaving out cells where either point is marked missing (its position is a placeholder): 0 when no
// cell is left, since nothing then says that p does not lie there; kFar where a cell with a point meets
// one without, or a distance is not finite.
float GridDistance(const Grid& p, const Grid& q, int o, const std::vector<Point>& unmirrored,
                   const std::vector<Point>& mirrored, const std::vector<bool>& missing)
{
    float largest = 0;
    for (std::size_t k = 0; k < p.cells.size(); ++k)
    {
        const int a = p.cells[k];
        const int b = q.cells[static_cast<std::size_t>(OrientedCell(p, static_cast<int>(k), o))];
        if (a < 0 && b < 0)
            continue;
        if (a < 0 || b < 0)
            return kFar;
        if (missing[static_cast<std::size_t>(a)] || missing[static_cast<std::size_t>(b)])
            continue;
        const float d =
            (mirrored[static_cast<std::size_t>(a)] - unmirrored[static_cast<std::size_t>(b)]).Length();
        if (!std::isfinite(d))
            return kFar;
        largest = std::max(largest, d);
    }
    return largest;
}

// Located primitive i's clear nearest counterpart among the located ones, or no partner.
Match ClearNearest(const std::vector<Grid>& grids, std::size_t i, const std::vector<Point>& unmirrored,
                   const std::vector<Point>& mirrored, const std::vector<bool>& missing, float tolerance)
{
    const Grid& p = grids[i];
    Match nearest;
    float first = kFar;
    float second = kFar;
    for (std::size_t j = 0; j < grids.size(); ++j)
    {
        const Grid& q = grids[j];
        if (!q.located || !SameShape(p, q))
            continue;
        float best = kFar;
        int bestOrientation = 0;
        for (int o = 0; o < OrientationCount(p); ++o)
        {
            const float d = GridDistance(p, q, o, unmirrored, mirrored, missing);
            if (d < best)
                best = d, bestOrientation = o;
        }
        if (best < first)
        {
            second = first;
            first = best;
            nearest = Match{static_cast<int>(j), bestOrientation};
        }
        else if (best < second)
            second = best;
    }
    const bool clear = first <= tolerance && (second == kFar || second > kClearRatio * first);
    return clear ? nearest : Match{};
}

// Matches the primitives whose points are all marked missing, which have no place to match by, through
// their kind: such a primitive pairs with the one located primitive of its shape left without a
// counterpart, or with itself when every located one of its shape has one. Where several are left,
// nothing tells them apart and they stay unmatched.
void MatchUnlocated(const std::vector<Grid>& grids, std::vector<Match>& matches)
{
    for (std::size_t i = 0; i < grids.size(); ++i)
    {
        if (grids[i].located || matches[i].partner >= 0)
            continue;
        std::vector<std::size_t> left;
        std::vector<std::size_t> unlocated;
        for (std::size_t j = 0; j < grids.size(); ++j)
            if (SameShape(grids[i], grids[j]) && matches[j].partner < 0)
                (grids[j].located ? left : unlocated).push_back(j);
        if (left.empty())
        {
            for (const std::size_t u : unlocated)
                matches[u] = Match{static_cast<int>(u), 0};
        }
        else if (left.size() == 1 && unlocated.size() == 1)
        {
            matches[i] = Match{static_cast<int>(left.front()), 0};
            matches[left.front()] = Match{static_cast<int>(i), 0};
        }
    }
}

// Fills source from the grids and their matches (a kept grid's points keep their own records).
// Out: conflict - points given two sources, and points whose source another point takes too.
// Returns true when there is no conflict.
bool BuildSources(const std::vector<Grid>& grids, const std::vector<Match>& matches, int points,
                  std::vector<int>& source, std::vector<bool>& conflict)
{
    constexpr int kUnset = -2;
    source.assign(static_cast<std::size_t>(points), kUnset);
    conflict.assign(static_cast<std::size_t>(points), false);
    for (std::size_t i = 0; i < grids.size(); ++i)
    {
        const Grid& g = grids[i];
        for (std::size_t k = 0; k < g.cells.size(); ++k)
        {
            const int p = g.cells[k];
            if (p < 0)
                continue;
            int from = p;
            if (matches[i].partner >= 0)
                from = grids[static_cast<std::size_t>(matches[i].partner)].cells[static_cast<std::size_t>(
                    OrientedCell(g, static_cast<int>(k), matches[i].orientation))];
            int& s = source[static_cast<std::size_t>(p)];
            if (s == kUnset)
                s = from;
            else if (s != from)
                conflict[static_cast<std::size_t>(p)] = true;
        }
    }
    std::vector<int> taker(static_cast<std::size_t>(points), -1);
    for (int p = 0; p < points; ++p)
    {
        int& s = source[static_cast<std::size_t>(p)];
        if (s == kUnset)
            s = p;
        if (s < 0)
        {
            conflict[static_cast<std::size_t>(p)] = true;
            continue;
        }
        int& first = taker[static_cast<std::size_t>(s)];
        if (first >= 0)
            conflict[static_cast<std::size_t>(p)] = conflict[static_cast<std::size_t>(first)] = true;
        else
            first = p;
    }
    for (const bool c : conflict)
        if (c)
            return false;
    return true;
}

// Drops the match of every matched grid that holds a conflicting point, and its partner's; every match
// when none holds one, so that each call drops at least one while any is left.
void DropConflictingMatches(const std::vector<Grid>& grids, const std::vector<bool>& conflict,
                            std::vector<Match>& matches)
{
    std::vector<std::size_t> dropped;
    for (std::size_t i = 0; i < grids.size(); ++i)
    {
        if (matches[i].partner < 0)
            continue;
        for (const int p : grids[i].cells)
            if (p >= 0 && conflict[static_cast<std::size_t>(p)])
            {
                dropped.push_back(i);
                dropped.push_back(static_cast<std::size_t>(matches[i].partner));
                break;
            }
    }
    if (dropped.empty())
        matches.assign(matches.size(), Match{});
    for (const std::size_t i : dropped)
        matches[i] = Match{};
}

} // namespace

CMirrorRelabelling MatchMirroredPrimitives(const CLandmarkData& data, const std::vector<Point>& unmirrored,
                                           const std::vector<Point>& mirrored, float tolerance)
{
    const int points = data.GetNumberOfPoints();
    CMirrorRelabelling result;
    if (unmirrored.size() != static_cast<std::size_t>(points) || mirrored.size() != unmirrored.size())
        return result;
    const std::vector<Grid> grids = CollectGrids(data);
    std::vector<bool> missing(static_cast<std::size_t>(points));
    for (int p = 0; p < points; ++p)
        missing[static_cast<std::size_t>(p)] = data.GetPoint(p).missing;
    std::vector<Match> nearest(grids.size());
    for (std::size_t i = 0; i < grids.size(); ++i)
        if (grids[i].located)
            nearest[i] = ClearNearest(grids, i, unmirrored, mirrored, missing, tolerance);
    // Only mutual matches: a pair relabels both its members or neither.
    std::vector<Match> matches(grids.size());
    for (std::size_t i = 0; i < grids.size(); ++i)
    {
        const int partner = nearest[i].partner;
        if (partner >= 0 && nearest[static_cast<std::size_t>(partner)].partner == static_cast<int>(i))
            matches[i] = nearest[i];
    }
    MatchUnlocated(grids, matches);
    // Each round drops at least one match, and without matches every point is its own source, so this ends.
    std::vector<bool> conflict;
    while (!BuildSources(grids, matches, points, result.source, conflict))
        DropConflictingMatches(grids, conflict, matches);
    for (std::size_t i = 0; i < grids.size(); ++i)
        if (grids[i].kind != kKindBasePlane)
            ++(matches[i].partner >= 0 ? result.matched : result.kept);
    return result;
}
