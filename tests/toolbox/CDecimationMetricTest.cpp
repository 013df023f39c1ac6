/*
 * Follows one vertex merge through a set of weighted edges that is both an adjacency structure and
 * a queue ordered by cost. Insert returns an entry number that stays the edge's identity when the
 * merge changes its ends, so the test uses the same numbers for lookups, a cost update and the
 * final emptying of the queue.
 */
#include "toolbox/CDecimationMetric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// Sorts the result so that expectations do not depend on the listing order, and checks on the way
// that Find gives the same entry from the neighbour's side.
std::vector<int> Neighbours(const CDecimationMetric& metric, int v)
{
    std::vector<int> neighbours;
    for (const auto [neighbour, entry] : metric.GetNeighbours(v))
    {
        EXPECT_EQ(entry, metric.Find(neighbour, v)) << "the edge is listed at both ends";
        neighbours.push_back(neighbour);
    }
    std::sort(neighbours.begin(), neighbours.end());
    return neighbours;
}

} // namespace

// Collapsing 2 into 1 of the edges 1-2, 1-3, 2-3, 2-4 and 3-4: 1-2 dies, 2-3 dies into the existing 1-3,
// 2-4 becomes 1-4, and the edge lists at every vertex, the finds and the queue follow.
TEST(CDecimationMetric, MergeMovesEdgesToTheKeptVertexAndDropsDuplicates)
{
    CDecimationMetric metric;
    metric.Reserve(5, 5);
    const int e12 = metric.Insert(1, 2, 0.5f);
    const int e13 = metric.Insert(1, 3, 4.0f);
    const int e23 = metric.Insert(2, 3, 0.1f);
    const int e24 = metric.Insert(2, 4, 3.0f);
    const int e34 = metric.Insert(3, 4, 2.0f);

    metric.MergeVertices(1, 2);

    EXPECT_FALSE(metric.IsAlive(e12));
    EXPECT_FALSE(metric.IsAlive(e23));
    EXPECT_EQ((std::vector<int>{3, 4}), Neighbours(metric, 1));
    EXPECT_EQ(std::vector<int>{}, Neighbours(metric, 2));
    EXPECT_EQ((std::vector<int>{1, 4}), Neighbours(metric, 3));
    EXPECT_EQ((std::vector<int>{1, 3}), Neighbours(metric, 4));
    EXPECT_EQ(e24, metric.Find(1, 4));
    EXPECT_EQ(-1, metric.Find(2, 4));
    EXPECT_EQ(e13, metric.Find(3, 1));

    // Lowers the moved edge from 3.0 to 1.0, which puts it ahead of 3-4 at 2.0 and 1-3 at 4.0.
    // Edge 1-3 coming last also shows that it did not take over the 0.1 of its dead duplicate.
    metric.Update(e24, 1.0f);
    std::vector<int> order;
    for (int entry = -1; metric.Pop(entry);)
        order.push_back(entry);
    EXPECT_EQ((std::vector<int>{e24, e34, e13}), order) << "cheapest first; dead entries never come out";
}
