#include "landmarks/MovePairedSlots.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveLabel.h"

#include <gtest/gtest.h>

// The atlas pairs its singles 0..3 with t9's 6, 7, 8 and 3, its curve 0 with t9's curve 0, and its single 0
// with t6's 6. t9's singles 6, 7 and 8 moved to 8, 9 and 10 (8 is a target and a source at once) and its
// curve 0 to 1: the atlas's record to t9 follows every move once; its record to t6 stays.
TEST(MovePairedSlotsTest, ThePartnersRecordFollowsEveryMoveAtOnce)
{
    CLandmarkData atlas;
    atlas.SetModelName("atlas");
    atlas.SelectCorrespondence("t6");
    atlas.GetActiveCorrespondence()->SetSinglePointPair(0, 6);
    atlas.SelectCorrespondence("t9");
    COneWayCurveCorrespondence& t9 = *atlas.GetActiveCorrespondence();
    const int before[] = {6, 7, 8, 3};
    for (int a = 0; a < 4; ++a)
        t9.SetSinglePointPair(a, before[a]);
    t9.SetCurvePair(0, 0, true);
    const int single = CPrimitiveLabel::kSinglePoint;
    const std::vector<CCarriedPairs::CMoved> moved = {{"s7", "s9", single, 6, 8},
                                                      {"s8", "s10", single, 7, 9},
                                                      {"s9", "s11", single, 8, 10},
                                                      {"c1", "c2", CPrimitiveLabel::kCurve, 0, 1}};

    EXPECT_EQ(4, MovePairedSlots(atlas, "t9", moved));
    const int after[] = {8, 9, 10, 3};
    for (int a = 0; a < 4; ++a)
    {
        int b = -1;
        EXPECT_TRUE(t9.FindB(a, b));
        EXPECT_EQ(after[a], b) << a;
    }
    int curve = -1;
    bool reversed = false;
    EXPECT_TRUE(t9.FindCurveB(0, curve, reversed));
    EXPECT_EQ(1, curve);
    EXPECT_TRUE(reversed);
    int b = -1;
    atlas.GetCorrespondence(atlas.FindCorrespondence("t6"))->FindB(0, b);
    EXPECT_EQ(6, b);
    EXPECT_EQ(0, MovePairedSlots(atlas, "t7", moved)) << "no record to t7";
}

// t9's copy in slot 6 stayed out and the one in 7 moved into its slot: the atlas's pair with the copy goes,
// the pair with the moved one follows it, and no t9 slot is paired twice.
TEST(MovePairedSlotsTest, APrimitiveThatStayedOutTakesItsPairsWithIt)
{
    CLandmarkData atlas;
    atlas.SetModelName("atlas");
    atlas.SelectCorrespondence("t9");
    COneWayCurveCorrespondence& t9 = *atlas.GetActiveCorrespondence();
    t9.SetSinglePointPair(0, 6);
    t9.SetSinglePointPair(1, 7);
    t9.SetSinglePointPair(2, 3);
    const int single = CPrimitiveLabel::kSinglePoint;
    EXPECT_EQ(2, MovePairedSlots(atlas, "t9", {{"s7", "", single, 6, -1}, {"s8", "s7", single, 7, 6}}));
    ASSERT_EQ(2, t9.GetNumberOfSinglePointPairs());
    int b = -1;
    EXPECT_FALSE(t9.FindB(0, b));
    EXPECT_TRUE(t9.FindB(1, b));
    EXPECT_EQ(6, b);
    EXPECT_TRUE(t9.FindB(2, b));
    EXPECT_EQ(3, b);
}
