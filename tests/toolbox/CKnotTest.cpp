/*
 * Checks the triangle list that a CKnot keeps: entries added and removed, the list copied out, and
 * the triangles two knots have in common. Two tests fill a knot by hand, the last takes its knots
 * from a flat grid mesh. The list is a sequence and not a set, so both order and duplicates count.
 */
#include "toolbox/CKnot.h"

#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

TEST(CKnotTest, RemoveTriangleRemovesOnlyTheFirstOccurrence)
{
    CKnot knot;
    for (const int t : {4, 7, 4, 9})
        knot.AddTriangle(t);
    knot.RemoveTriangle(4);
    EXPECT_TRUE(std::ranges::equal(std::vector<int>{7, 4, 9}, knot.GetTriangleList()));
    // Removing a triangle that is not listed changes nothing.
    knot.RemoveTriangle(99);
    EXPECT_EQ(3, knot.GetTriangleCount());
}

TEST(CKnotTest, TriangleListKeepsOrderBeyondItsFirstCapacity)
{
    CKnot knot;
    std::vector<int> expected;
    for (int t = 20; t > 0; --t)
    {
        knot.AddTriangle(t);
        expected.push_back(t);
    }
    EXPECT_TRUE(std::ranges::equal(expected, knot.GetTriangleList()));
    std::vector<int> copy;
    EXPECT_TRUE(knot.GetTriangles(&copy));
    EXPECT_EQ(expected, copy);
    EXPECT_FALSE(knot.GetTriangles(nullptr));
    knot.ClearTriangles();
    // An empty list answers false and also clears the caller's vector, which still held 20
    // entries.
    EXPECT_FALSE(knot.GetTriangles(&copy));
    EXPECT_TRUE(copy.empty());
}

TEST(CKnotTest, SharedTrianglesAreTheTrianglesOnTheEdge)
{
    // 3 x 3 grid: vertices 0 and 1 lie on a boundary edge, 0 and 4 on an interior diagonal, 0 and 8 share
    // nothing.
    const CMesh grid = MeshFixtures::FlatGrid(3);
    struct Case
    {
        int a, b;
        std::vector<int> shared;
    };
    const Case cases[] = {{0, 1, {0}}, {0, 4, {0, 1}}, {4, 0, {0, 1}}, {0, 8, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "edge " << c.a << "-" << c.b);
        // The 42 must be gone afterwards, even when nothing is shared.
        std::vector<int> shared = {42};
        EXPECT_EQ(!c.shared.empty(), grid.GetKnot(c.a).GetSharedTriangles(grid.GetKnot(c.b), &shared));
        EXPECT_EQ(c.shared, shared);
    }
    EXPECT_FALSE(grid.GetKnot(0).GetSharedTriangles(grid.GetKnot(1), nullptr));
}
