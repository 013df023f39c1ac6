#include "landmarks/CarryNewPairs.h"

#include "landmarks/CLandmarkData.h"

#include <gtest/gtest.h>

namespace
{
// "atlas" with three single points and correspondences to "t6" (single 2 paired with 2) and "t7" (none).
CLandmarkData Atlas()
{
    CLandmarkData data;
    data.SetModelName("atlas");
    for (int i = 0; i < 3; ++i)
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(static_cast<float>(i), 0, 0);
        data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    }
    data.SelectCorrespondence("t7");
    data.SelectCorrespondence("t6");
    data.GetActiveCorrespondence()->SetSinglePointPair(2, 2);
    return data;
}

int PairOf(const CLandmarkData& data, const std::string& partner, int a)
{
    int b = -1;
    const COneWayCurveCorrespondence* c = data.GetCorrespondence(data.FindCorrespondence(partner));
    return c != nullptr && c->FindB(a, b) ? b : -1;
}
} // namespace

// A task paired singles 0 and 1 with "t6" and single 0 with "t7" and "t8" while the pane edited: a moved
// point keeps the pairs, a single the pane deleted or paired otherwise drops them (held wins), a pair the
// pane removed stays removed, and a correspondence the pane lacked is made without changing the active one.
TEST(CarryNewPairsTest, NewPairsJoinTheEditsWhereTheirPrimitivesAreUnchanged)
{
    const CLandmarkData base = Atlas();
    CLandmarkData stored = base;
    stored.GetActiveCorrespondence()->SetSinglePointPair(0, 10);
    stored.GetActiveCorrespondence()->SetSinglePointPair(1, 11);
    stored.SelectCorrespondence("t7");
    stored.GetActiveCorrespondence()->SetSinglePointPair(0, 20);
    stored.SelectCorrespondence("t8");
    stored.GetActiveCorrespondence()->SetSinglePointPair(0, 30);

    CLandmarkData held = base;
    CLandmarkPoint moved = held.GetPoint(0);
    moved.position.z = 0.5f;
    held.SetPoint(0, moved, false);
    held.DeleteSinglePoint(1);
    held.GetActiveCorrespondence()->RemoveSinglePointPair(0); // the pane unpaired single 2 from "t6"
    held.SelectCorrespondence("t7");
    held.GetActiveCorrespondence()->SetSinglePointPair(0, 21); // and paired single 0 with t7's 21
    held.SelectCorrespondence("t6");

    const CCarriedPairs carried = CarryNewPairs(held, base, stored);
    EXPECT_EQ((std::vector<std::string>{"t6", "t8"}), carried.carried);
    EXPECT_EQ((std::vector<std::string>{"t7", "t6"}), carried.dropped);
    EXPECT_EQ(10, PairOf(held, "t6", 0)) << "the moved point's single";
    EXPECT_EQ(-1, PairOf(held, "t6", 1)) << "deleted in the pane";
    EXPECT_EQ(-1, PairOf(held, "t6", 2)) << "unpaired in the pane";
    EXPECT_EQ(21, PairOf(held, "t7", 0)) << "the pane's pair wins";
    EXPECT_EQ(30, PairOf(held, "t8", 0)) << "a correspondence the pane lacked";
    EXPECT_EQ("t6", held.GetActiveCorrespondence()->GetNameB());
    EXPECT_EQ(0.5f, held.GetPoint(0).position.z);
}
