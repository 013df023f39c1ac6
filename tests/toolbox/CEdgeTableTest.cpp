/*
 * Checks a symmetric table of values attached to vertex pairs, where (a, b) and (b, a) name the
 * same edge. Edges come into being through GetOrCreate, are listed per vertex through
 * GetNeighbours, and disappear one at a time, per vertex or all together; after each change the
 * tests look from both ends.
 */
#include "toolbox/CEdgeTable.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CEdgeTableTest, EdgeValueIsSharedByBothEnds)
{
    CEdgeTable<int> table(5, 7);
    EXPECT_EQ(7, table.GetOrCreate(1, 3));
    table.GetOrCreate(3, 1) = 42;
    EXPECT_EQ(42, table.At(1, 3));
    table.GetOrCreate(2, 2) = 5;
    // The stale 99 shows that GetNeighbours replaces the contents of the vector instead of
    // appending.
    std::vector<int> neighbours = {99};
    EXPECT_TRUE(table.GetNeighbours(3, neighbours));
    EXPECT_EQ(std::vector<int>{1}, neighbours);
    EXPECT_TRUE(table.GetNeighbours(2, neighbours));
    EXPECT_EQ(std::vector<int>{2}, neighbours);
    EXPECT_TRUE(table.GetNeighbours(4, neighbours)) << "a vertex without edges has no map";
    EXPECT_TRUE(neighbours.empty());
}

TEST(CEdgeTableTest, ClearVertexRemovesItsEdgesFromEveryNeighbour)
{
    CEdgeTable<char> table(6);
    // Inserted out of order, while the list below is expected in ascending order. The self edge
    // 3-3 is listed once.
    for (const int b : {4, 0, 2, 5})
        table.GetOrCreate(3, b) = 1;
    // This edge does not touch vertex 3 and has to survive the clearing.
    table.GetOrCreate(0, 2) = 1;
    table.GetOrCreate(3, 3) = 1;
    std::vector<int> neighbours;
    table.GetNeighbours(3, neighbours);
    EXPECT_EQ((std::vector<int>{0, 2, 3, 4, 5}), neighbours);

    table.ClearVertex(1); // no map: nothing happens
    table.ClearVertex(3);
    for (int a = 0; a < 6; ++a)
    {
        table.GetNeighbours(a, neighbours);
        for (const int b : neighbours)
            EXPECT_NE(3, b) << "vertex " << a << " still holds an edge to the cleared vertex";
    }
    table.GetNeighbours(0, neighbours);
    EXPECT_EQ(std::vector<int>{2}, neighbours);
    EXPECT_EQ(0, table.At(3, 4)) << "a cleared edge comes back with the default";
}

TEST(CEdgeTableTest, EraseAndGrowKeepTheOtherEdges)
{
    CEdgeTable<int> table(3);
    table.GetOrCreate(0, 1) = 10;
    table.GetOrCreate(1, 2) = 12;
    // Names the edge 0-1 by its reversed ends; it must vanish from the lists of both.
    table.Erase(1, 0);
    table.Erase(0, 2); // absent: nothing
    std::vector<int> neighbours;
    table.GetNeighbours(0, neighbours);
    EXPECT_TRUE(neighbours.empty());
    table.GetNeighbours(1, neighbours);
    EXPECT_EQ(std::vector<int>{2}, neighbours);

    // The table already has 3 vertices, so a request for 2 changes nothing and returns false; only
    // real growth returns true.
    EXPECT_FALSE(table.EnsureSize(2));
    EXPECT_TRUE(table.EnsureSize(10));
    EXPECT_EQ(10, table.GetCount());
    EXPECT_EQ(12, table.At(2, 1));
    table.GetOrCreate(9, 0) = 3;
    table.Clear();
    EXPECT_EQ(0, table.GetCount());
}
