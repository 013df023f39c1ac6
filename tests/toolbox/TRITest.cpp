/*
 * Tests the link between a triangle and its three corner knots. Setting or clearing a corner
 * changes both sides: the triangle stores the knot's index, and the knot's list gains or loses the
 * triangle's index. An unset index or corner reads as -1.
 */
#include "toolbox/CKnot.h"
#include "toolbox/TRI.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace
{

// Triangle 5 with corners set to knots 10, 11, 12.
struct SetTriangle
{
    SetTriangle()
    {
        // The index comes before the corners because SetCorner enters it in each knot's list,
        // expected to be {5}.
        triangle.SetIndex(5);
        for (int k = 0; k < 3; ++k)
        {
            knots[k].SetIndex(10 + k);
            triangle.SetCorner(k, &knots[k]);
        }
    }
    TRI triangle;
    CKnot knots[3];
};

} // namespace

TEST(TRITest, NewTriangleIsUnset)
{
    const TRI triangle;
    EXPECT_EQ(-1, triangle.GetIndex());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(-1, triangle.GetVertex(k));
    EXPECT_FALSE(triangle.IsSet());
}

TEST(TRITest, SetCornerRegistersTheTriangleWithTheKnot)
{
    SetTriangle t;
    EXPECT_TRUE(t.triangle.IsSet());
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(10 + k, t.triangle.GetVertex(k));
        EXPECT_TRUE(std::ranges::equal(std::vector<int>{5}, t.knots[k].GetTriangleList()));
    }
    EXPECT_FALSE(t.triangle.SetCorner(0, nullptr));
    EXPECT_EQ(10, t.triangle.GetVertex(0));
}

TEST(TRITest, ClearCornerNeedsTheKnotAtThatCorner)
{
    SetTriangle t;
    EXPECT_FALSE(t.triangle.ClearCorner(0, &t.knots[1]));
    EXPECT_FALSE(t.triangle.ClearCorner(0, nullptr));
    EXPECT_EQ(10, t.triangle.GetVertex(0));
    EXPECT_TRUE(t.triangle.ClearCorner(1, &t.knots[1]));
    EXPECT_EQ(-1, t.triangle.GetVertex(1));
    EXPECT_TRUE(t.knots[1].GetTriangleList().empty());
    // One cleared corner is enough to make the triangle unset.
    EXPECT_FALSE(t.triangle.IsSet());
}

TEST(TRITest, FindCornerAndPermute)
{
    SetTriangle t;
    // Starts at 7, which is no corner, so that both answers must have been written.
    int corner = 7;
    EXPECT_TRUE(t.triangle.FindCorner(12, &corner));
    EXPECT_EQ(2, corner);
    EXPECT_FALSE(t.triangle.FindCorner(99, &corner));
    EXPECT_EQ(0, corner) << "reset to 0 before the search";
    EXPECT_FALSE(t.triangle.FindCorner(10, nullptr));

    // order[k] names the old corner that moves to k: 10, 11, 12 becomes 12, 10, 11. Read the other
    // way round it would give 11, 12, 10.
    const int order[3] = {2, 0, 1};
    t.triangle.Permute(order);
    EXPECT_EQ(12, t.triangle.GetVertex(0));
    EXPECT_EQ(10, t.triangle.GetVertex(1));
    EXPECT_EQ(11, t.triangle.GetVertex(2));
    t.triangle.ResetCorners();
    EXPECT_EQ(5, t.triangle.GetIndex());
    EXPECT_EQ(-1, t.triangle.GetVertex(2));
}
