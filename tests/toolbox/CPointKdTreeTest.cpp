/*
 * Checks the k-d tree's two searches against plain scans over the same points. FindNearest works
 * on a best point and distance that the caller sets beforehand, while FindWithin reports indices
 * into the vector given to Build. The inputs hold many ties on purpose, because equal coordinates
 * are where a split can lose a point.
 */
#include "toolbox/CPointKdTree.h"

#include "FitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace
{

using namespace FitTestSupport;

// The nearest distance by brute force.
float NearestDistance(const std::vector<Point>& points, const Point& query)
{
    float best = std::numeric_limits<float>::max();
    for (const Point& p : points)
        best = std::min(best, query.Distance(p));
    return best;
}

TEST(CPointKdTreeTest, FindsTheNearestPointAsBruteForceDoes)
{
    std::vector<Point> clustered = RandomPoints(300, 17);
    // Repeated points and points sharing coordinates test the tie-breaking order of the build.
    for (int i = 0; i < 40; ++i)
        clustered.push_back(Point(clustered[i].x, clustered[i + 1].y, 0.5f));
    clustered.insert(clustered.end(), clustered.begin(), clustered.begin() + 20);
    std::vector<Point> flat = RandomPoints(200, 18);
    // With z equal in all points, the z part of a query's distance is the same for each, so a 2-D
    // tree can still find the true nearest.
    for (Point& p : flat)
        p.z = 0;
    struct Case
    {
        const char* name;
        int dimension;
        const std::vector<Point>* points;
    };
    const std::vector<Point> single = {Point(0.5f, 0.5f, 0.5f)};
    const Case cases[] = {{"3-D with repeats", 3, &clustered}, {"2-D", 2, &flat}, {"one point", 3, &single}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPointKdTree tree(c.dimension);
        ASSERT_TRUE(tree.Build(*c.points, 0));
        for (const Point& query : RandomPoints(100, 19, 1.5f))
        {
            Point best;
            // Starts at the largest float so that the first point met can replace it.
            float distance = std::numeric_limits<float>::max();
            tree.FindNearest(query, best, distance);
            // Compared exactly, so the tree has to return the same float that Point::Distance
            // yields.
            EXPECT_EQ(NearestDistance(*c.points, query), distance);
            // Ties may pick different points, so only the distance of the chosen one is checked.
            EXPECT_EQ(query.Distance(best), distance);
        }
    }
}

TEST(CPointKdTreeTest, FindsThePointsWithinARadiusAsBruteForceDoes)
{
    std::vector<Point> points = RandomPoints(400, 21);
    // Repeats and shared split coordinates: equal points land on both sides of a split.
    points.insert(points.end(), points.begin(), points.begin() + 30);
    for (int i = 0; i < 30; ++i)
        points.push_back(Point(points[i].x, points[i + 2].y, points[i + 3].z));
    CPointKdTree tree;
    ASSERT_TRUE(tree.Build(points, 1));
    // Radius 0 must still find the query point itself and its repeats, as the limit is inclusive.
    for (const float radius : {0.0f, 0.05f, 0.2f, 2.0f})
    {
        for (int q = 0; q < static_cast<int>(points.size()); q += 7)
        {
            std::vector<int> expected;
            for (int i = 0; i < static_cast<int>(points.size()); ++i)
                if (points[q].Distance(points[i]) <= radius)
                    expected.push_back(i);
            std::vector<int> found;
            tree.FindWithin(points[q], radius, found);
            // The scan lists indices in ascending order; sorting makes the search order
            // irrelevant, yet an index reported twice still fails.
            std::sort(found.begin(), found.end());
            EXPECT_EQ(expected, found) << "query " << q << " radius " << radius;
        }
    }
    std::vector<int> none;
    // No distance compares as <= NaN, so nothing may be found.
    tree.FindWithin(points[0], std::numeric_limits<float>::quiet_NaN(), none);
    EXPECT_TRUE(none.empty());
}

TEST(CPointKdTreeTest, EmptyAndFreedTreesFindNothing)
{
    CPointKdTree tree;
    EXPECT_FALSE(tree.Build({}, 0));
    Point best(1, 2, 3);
    float distance = 10.0f;
    tree.FindNearest(Point(), best, distance);
    EXPECT_EQ(Point(1, 2, 3), best);
    ASSERT_TRUE(tree.Build(RandomPoints(10, 1), 1));
    tree.FreeChildren();
    tree.FindNearest(Point(), best, distance);
    // The distance is still the 10 set before the first search, as neither call found a point.
    EXPECT_EQ(10.0f, distance);
}

} // namespace
