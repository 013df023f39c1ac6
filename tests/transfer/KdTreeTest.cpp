/*
 * Holds the tree's searches against a plain scan over the same points, on clouds chosen to be
 * awkward to split. For each cloud a tree is built once, then queried by count and by radius, and
 * the index lists must match exactly, order included. That works because both sides use the same
 * float distance function and break ties by the lower index. A second test covers an empty tree,
 * trees of one and two points, and the mesh function that appends its results.
 */
#include "transfer/FindNearestVertices.h"
#include "transfer/KdTree.h"

#include "TransferTestMeshes.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using Toolbox::CPoint;

// The k nearest by brute force in the tree's float arithmetic, ties by index.
std::vector<int> BruteNearest(const std::vector<CPoint<float>>& points, const CPoint<float>& q, int k,
                              float radius2)
{
    const float query[3] = {q.x, q.y, q.z};
    std::vector<std::pair<float, int>> all;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const KdPoint p{points[i].x, points[i].y, points[i].z, static_cast<int>(i)};
        // Using the tree's own distance function gives bit-identical values; another formula could
        // round differently and reorder near ties.
        const float d = KdSquaredDistance(p, query);
        // The bound is strict, so a radius of 0 finds nothing, not even a point that coincides
        // with the query.
        if (d < radius2)
            all.emplace_back(d, static_cast<int>(i));
    }
    std::sort(all.begin(), all.end());
    std::vector<int> result;
    // When fewer than k points qualify, the result is simply shorter.
    for (std::size_t i = 0; i < all.size() && static_cast<int>(i) < k; ++i)
        result.push_back(all[i].second);
    return result;
}

struct CloudCase
{
    const char* name;
    std::vector<CPoint<float>> points;
};

std::vector<CloudCase> MakeClouds()
{
    Platform::CRandom15 random(7);
    // Captured by reference so that successive draws advance one generator; a copy would leave the
    // original's state behind.
    auto value = [&random](int levels) { return static_cast<float>(random.Next() % levels); };
    std::vector<CloudCase> clouds;
    CloudCase duplicates{"HeavyDuplicates", {}};
    // At most 4 * 3 * 5 = 60 distinct positions for 3000 points, about 50 points on each, so ties
    // by index are common.
    for (int i = 0; i < 3000; ++i)
        duplicates.points.emplace_back(value(4), value(3), value(5));
    clouds.push_back(duplicates);
    CloudCase sameX{"AllXEqual", {}};
    // No split along x can separate these points.
    for (int i = 0; i < 3000; ++i)
        sameX.points.emplace_back(2.5f, value(1000) * 0.01f, value(1000) * 0.01f);
    clouds.push_back(sameX);
    CloudCase grid{"FlatGrid", {}};
    // 3600 points spaced 0.5 apart up to 29.5, with z the same throughout; the regular spacing
    // yields many equal distances.
    for (int j = 0; j < 60; ++j)
        for (int i = 0; i < 60; ++i)
            grid.points.emplace_back(i * 0.5f, j * 0.5f, 0.0f);
    clouds.push_back(grid);
    return clouds;
}

TEST(KdTreeTest, MatchesBruteForceOnDegenerateClouds)
{
    Platform::CRandom15 random(3);
    for (const CloudCase& cloud : MakeClouds())
    {
        SCOPED_TRACE(cloud.name);
        KdTree tree;
        ASSERT_EQ(static_cast<int>(cloud.points.size()), tree.Build(cloud.points));
        std::vector<KdPoint> found;
        std::vector<int> indices;
        std::vector<KdTree::Found> unordered;
        for (int q = 0; q < 60; ++q)
        {
            // Every third query sits exactly on a cloud point, giving zero distances. The others
            // reach 3.99 * 7.5 = 29.9 in x and y, which spans the flat grid but often falls well
            // outside the two smaller clouds.
            const CPoint<float> query =
                q % 3 == 0 ? cloud.points[random.Next() % cloud.points.size()]
                           : CPoint<float>(random.Next() % 400 * 0.01f * 7.5f,
                                           random.Next() % 400 * 0.01f * 7.5f, random.Next() % 100 * 0.01f);
            // In the cloud of duplicates, 100 neighbours usually take in more than one position,
            // while 1 and 7 tend to cut through a group of equal distances.
            for (const int k : {1, 7, 100})
            {
                tree.FindNearest(query, k, found, indices);
                ASSERT_EQ(BruteNearest(cloud.points, query, k, std::numeric_limits<float>::max()), indices)
                    << "query " << q << " k " << k;
                ASSERT_EQ(indices.size(), found.size());
                EXPECT_EQ(cloud.points[indices.back()].x, found.back().x);
            }
            // These are squared radii. On an inner point of the flat grid, 0.3 takes in the point
            // and its four neighbours at 0.25, but not the diagonal ones at 0.5.
            for (const float radius2 : {0.0f, 0.3f, 2.0f})
            {
                tree.FindWithinRadius(query, radius2, found, indices);
                // A k of 1 << 30 exceeds the size of each cloud, so the radius alone limits the
                // scan.
                ASSERT_EQ(BruteNearest(cloud.points, query, 1 << 30, radius2), indices)
                    << "query " << q << " r2 " << radius2;
                // The unordered form finds the same points at the same distances; ordered by distance,
                // then index, they come in the same order.
                tree.FindWithinRadiusUnordered(query, radius2, unordered);
                std::sort(unordered.begin(), unordered.end(),
                          [](const KdTree::Found& a, const KdTree::Found& b)
                          {
                              return a.squaredDistance < b.squaredDistance ||
                                     (a.squaredDistance == b.squaredDistance && a.index < b.index);
                          });
                // Has to stop the test on a mismatch, because the loop below indexes both lists by
                // the same i.
                ASSERT_EQ(unordered.size(), indices.size());
                const float at[3] = {query.x, query.y, query.z};
                for (std::size_t i = 0; i < indices.size(); ++i)
                {
                    EXPECT_EQ(unordered[i].index, indices[i]);
                    // Compared without a tolerance: the stored distance must be the very float
                    // that the shared function gives.
                    EXPECT_EQ(unordered[i].squaredDistance, KdSquaredDistance(found[i], at));
                }
            }
        }
    }
}

TEST(KdTreeTest, SmallTreesAndTheMeshShortcut)
{
    KdTree empty;
    std::vector<KdPoint> found;
    // The leftover 9 shows that a search clears the list even when it finds nothing.
    std::vector<int> indices{9};
    empty.FindNearest({0, 0, 0}, 3, found, indices);
    EXPECT_TRUE(indices.empty());
    EXPECT_EQ(-1, empty.FindNearestIndex({0, 0, 0}));

    KdTree single;
    single.Build(std::vector<CPoint<float>>{{1, 2, 3}});
    // Asking for three neighbours in a tree of one yields that one.
    single.FindNearest({5, 5, 5}, 3, found, indices);
    ASSERT_EQ(std::vector<int>{0}, indices);
    EXPECT_EQ(3.0f, found[0].z);

    // Two vertices at the same distance: the lower index first.
    KdTree pair;
    pair.Build(std::vector<CPoint<float>>{{1, 0, 0}, {-1, 0, 0}});
    pair.FindNearest({0, 0, 0}, 2, found, indices);
    EXPECT_EQ((std::vector<int>{0, 1}), indices);

    const CMesh grid = MakeGridMesh(5, 1.0f);
    std::vector<int> nearest{42};
    // Vertices are numbered row by row, five to a row: (3.6, 4.4) is nearest to (4, 4), which is 4
    // * 5 + 4 = 24. The answers follow the order of the queries.
    FindNearestVertices(grid, {grid.GetVertex(13), {0.1f, 0.1f, 2}, {3.6f, 4.4f, -1}}, nearest);
    EXPECT_EQ((std::vector<int>{42, 13, 0, 24}), nearest) << "appended after what was there";
}

} // namespace
