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

// The run added single s4 (a new point) paired with t6's 7 while the pane edited: it joins held with its
// pair unless the pane placed its own s4 (held's wins, the pair is dropped and "s4" named); a pane's move
// of a single the run paired keeps that pair, its delete drops it ("s1" named).
TEST(CarryNewPairsTest, PrimitivesTheRunAddedJoinTheEditsWithTheirPairs)
{
    enum class Edit
    {
        None,
        AddSameName,
        MoveOld,
        DeleteOld
    };
    struct Case
    {
        Edit edit;
        bool addedKept; // stored's s4 pair reached held's s4 (the run's point)
        int oldPair;    // held's pair of single 0 with t6 afterwards
        std::vector<std::string> droppedLandmarks;
    };
    const Case cases[] = {{Edit::None, true, 10, {}},
                          {Edit::AddSameName, false, 10, {"s4"}},
                          {Edit::MoveOld, true, 10, {}},
                          {Edit::DeleteOld, true, -1, {"s1"}}};
    CLandmarkData base = Atlas();
    base.SetSinglePointName(0, "s0");
    CLandmarkData stored = base;
    CLandmarkPoint far;
    far.position = Toolbox::CPoint<float>(9, 9, 9);
    const int added = stored.AddSinglePoint(stored.FindOrAddPoint(far, -1));
    stored.SetSinglePointName(added, "s4");
    stored.GetActiveCorrespondence()->SetSinglePointPair(added, 7);
    stored.GetActiveCorrespondence()->SetSinglePointPair(0, 10);
    for (const Case& c : cases)
    {
        CLandmarkData held = base;
        CLandmarkPoint own;
        own.position = Toolbox::CPoint<float>(5, 5, 5);
        if (c.edit == Edit::AddSameName)
            held.SetSinglePointName(held.AddSinglePoint(held.FindOrAddPoint(own, -1)), "s4");
        if (c.edit == Edit::MoveOld)
            held.SetPoint(0, own, false);
        if (c.edit == Edit::DeleteOld)
            held.DeleteSinglePoint(0);
        const int before = held.GetNumberOfSinglePoints();
        const CCarriedPairs carried = CarryNewPairs(held, base, stored);
        EXPECT_EQ(c.droppedLandmarks, carried.droppedLandmarks) << static_cast<int>(c.edit);
        int s4 = -1, s4Count = 0;
        for (int i = 0; i < held.GetNumberOfSinglePoints(); ++i)
            if (held.GetSinglePoint(i).IsComplete() && held.GetSinglePoint(i).GetName() == "s4")
                s4 = i, ++s4Count;
        ASSERT_EQ(1, s4Count) << static_cast<int>(c.edit);
        const float x = held.GetPoint(held.GetSinglePoint(s4).GetPointIndex()).position.x;
        EXPECT_EQ(c.addedKept ? 9.0f : 5.0f, x) << static_cast<int>(c.edit);
        EXPECT_EQ(c.addedKept ? 7 : -1, PairOf(held, "t6", s4)) << static_cast<int>(c.edit);
        if (c.edit == Edit::DeleteOld) // the deleted slot may take the run's point: its old pair is gone
            continue;
        EXPECT_EQ(c.edit == Edit::AddSameName ? before : before + 1, held.GetNumberOfSinglePoints())
            << static_cast<int>(c.edit);
        EXPECT_EQ(c.oldPair, PairOf(held, "t6", 0)) << static_cast<int>(c.edit);
    }
}
