#include "landmarks/CarryNewPairs.h"

#include "landmarks/CLandmarkData.h"

#include <gtest/gtest.h>

#include <functional>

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

// The single holding the point at x (by position: a moved primitive keeps its name); -1 when none.
int SingleAt(const CLandmarkData& data, float x)
{
    for (int i = 0; i < data.GetNumberOfSinglePoints(); ++i)
        if (data.GetSinglePoint(i).IsComplete() &&
            data.GetPoint(data.GetSinglePoint(i).GetPointIndex()).position.x == x)
            return i;
    return -1;
}

// The run added single s4 (a new point at x 9) paired with t6's 7 while the pane edited: it joins held with
// its pair; where the pane placed its own s4 (x 5) meanwhile both are kept, the run's in the next free slot
// (s5, said in moved); a pane's move of a single the run paired keeps that pair, its delete drops it ("s1").
TEST(CarryNewPairsTest, PrimitivesTheRunAddedJoinTheEditsWithTheirPairs)
{
    enum class Edit
    {
        None,
        AddSameSlot,
        MoveOld,
        DeleteOld
    };
    struct Case
    {
        Edit edit;
        int runSlot; // held's slot of the run's point afterwards
        int oldPair; // held's pair of single 0 with t6 afterwards
        std::vector<std::string> droppedLandmarks;
        std::vector<std::string> moved; // "from>to"
    };
    const Case cases[] = {{Edit::None, 3, 10, {}, {}},
                          {Edit::AddSameSlot, 4, 10, {}, {"s4>s5"}},
                          {Edit::MoveOld, 3, 10, {}, {}},
                          {Edit::DeleteOld, 0, -1, {"s1"}, {"s4>s1"}}};
    CLandmarkData base = Atlas();
    base.SetSinglePointName(0, "s0");
    CLandmarkData stored = base;
    CLandmarkPoint far;
    far.position = Toolbox::CPoint<float>(9, 9, 9);
    const int added = stored.AddSinglePoint(stored.FindOrAddPoint(far, -1));
    stored.SetSinglePointName(added, "RM4");
    stored.GetActiveCorrespondence()->SetSinglePointPair(added, 7);
    stored.GetActiveCorrespondence()->SetSinglePointPair(0, 10);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.edit));
        CLandmarkData held = base;
        CLandmarkPoint own;
        own.position = Toolbox::CPoint<float>(5, 5, 5);
        if (c.edit == Edit::AddSameSlot)
        {
            ASSERT_EQ(3, held.AddSinglePoint(held.FindOrAddPoint(own, -1)));
        }
        if (c.edit == Edit::MoveOld)
            held.SetPoint(0, own, false);
        if (c.edit == Edit::DeleteOld)
            held.DeleteSinglePoint(0);
        const CCarriedPairs carried = CarryNewPairs(held, base, stored);
        EXPECT_EQ(c.droppedLandmarks, carried.droppedLandmarks);
        std::vector<std::string> moved;
        for (const CCarriedPairs::CMoved& m : carried.moved)
            moved.push_back(m.from + ">" + m.to);
        EXPECT_EQ(c.moved, moved);
        const int run = SingleAt(held, 9.0f);
        EXPECT_EQ(c.runSlot, run);
        EXPECT_EQ("RM4", held.GetSinglePoint(run).GetName());
        EXPECT_EQ(7, PairOf(held, "t6", run)) << "the run's point keeps its pair";
        if (c.edit == Edit::AddSameSlot)
        {
            EXPECT_EQ(3, SingleAt(held, 5.0f)) << "the pane's own point keeps its slot";
            EXPECT_EQ(-1, PairOf(held, "t6", 3));
        }
        if (c.edit != Edit::DeleteOld)
        {
            EXPECT_EQ(c.oldPair, PairOf(held, "t6", 0));
        }
    }
}

// The run paired its copy s4 and the target's own unpaired s2 with t6's 5 and 6 while the pane paired
// single 1 with t6's 6 itself and left 5 free: the pane's pairing wins (no template primitive paired
// twice), and the run's pair of t6's 5 is carried.
TEST(CarryNewPairsTest, ATemplatePrimitiveThePanePairedItselfKeepsThePanesPair)
{
    const CLandmarkData base = Atlas();
    CLandmarkData stored = base;
    CLandmarkPoint far;
    far.position = Toolbox::CPoint<float>(9, 9, 9);
    const int added = stored.AddSinglePoint(stored.FindOrAddPoint(far, -1));
    stored.GetActiveCorrespondence()->SetSinglePointPair(added, 5);
    stored.GetActiveCorrespondence()->SetSinglePointPair(0, 6);
    CLandmarkData held = base;
    held.GetActiveCorrespondence()->SetSinglePointPair(1, 6);

    const CCarriedPairs carried = CarryNewPairs(held, base, stored);
    EXPECT_EQ((std::vector<std::string>{"s1"}), carried.droppedLandmarks);
    EXPECT_EQ(-1, PairOf(held, "t6", 0)) << "t6's 6 is the pane's single 1's";
    EXPECT_EQ(6, PairOf(held, "t6", 1));
    EXPECT_EQ(5, PairOf(held, "t6", added));
    int paired6 = 0;
    const COneWayCurveCorrespondence* c = held.GetCorrespondence(held.FindCorrespondence("t6"));
    for (int i = 0; i < c->GetNumberOfSinglePointPairs(); ++i)
        paired6 += c->GetSinglePointPair(i).b == 6 ? 1 : 0;
    EXPECT_EQ(1, paired6);
}

// The run placed a flexible patch paired with t6's flexible patch 0 while the pane edited: it joins the pane
// with its cells (points at the run's places, none shared with the pane's) and its pair, in its own slot or,
// where the pane placed a flexible patch of its own meanwhile, in the next one, named in moved.
TEST(CarryNewPairsTest, AFlexiblePatchTheRunAddedJoinsWithItsPair)
{
    const auto addPatch = [](CLandmarkData& data, float z)
    {
        CPatch::CIndexGrid nine;
        for (int k = 0; k < 9; ++k)
        {
            CLandmarkPoint point;
            point.position = Toolbox::CPoint<float>(float(k / 3), float(k % 3), z);
            nine[static_cast<std::size_t>(k)] = data.FindOrAddPoint(point, -1.0f);
        }
        return data.AddFlexiblePatch(nine);
    };
    const CLandmarkData base = Atlas();
    CLandmarkData stored = base;
    ASSERT_EQ(0, addPatch(stored, 4.0f));
    stored.GetActiveCorrespondence()->SetFlexiblePatchPair(0, 0);
    for (const bool paneAddedOne : {false, true})
    {
        SCOPED_TRACE(paneAddedOne);
        CLandmarkData held = base;
        if (paneAddedOne)
        {
            ASSERT_EQ(0, addPatch(held, -4.0f));
        }
        const CCarriedPairs carried = CarryNewPairs(held, base, stored);
        const int slot = paneAddedOne ? 1 : 0;
        ASSERT_EQ(slot + 1, held.GetNumberOfFlexiblePatches());
        const CFlexiblePatch& joined = held.GetFlexiblePatch(slot);
        const CFlexiblePatch& written = stored.GetFlexiblePatch(0);
        ASSERT_TRUE(joined.IsComplete());
        for (int row = 0; row < written.GetRows(); ++row)
            for (int column = 0; column < written.GetColumns(); ++column)
            {
                EXPECT_EQ(written.IsCellSet(row, column), joined.IsCellSet(row, column));
                EXPECT_LT((held.GetPoint(joined.GetPointIndex(row, column)).position -
                           stored.GetPoint(written.GetPointIndex(row, column)).position)
                              .Length(),
                          1e-6f);
            }
        int b = -1;
        const COneWayCurveCorrespondence* c = held.GetCorrespondence(held.FindCorrespondence("t6"));
        ASSERT_NE(nullptr, c);
        EXPECT_TRUE(c->FindFlexiblePatchB(slot, b));
        EXPECT_EQ(0, b);
        EXPECT_FALSE(paneAddedOne && c->FindFlexiblePatchB(0, b)) << "the pane's own patch stays unpaired";
        EXPECT_TRUE(carried.droppedLandmarks.empty());
        ASSERT_EQ(paneAddedOne ? 1u : 0u, carried.moved.size());
        if (paneAddedOne)
        {
            EXPECT_EQ("f2", carried.moved[0].to);
        }
    }
}

// Whether the pane received anything of the task, as its question says: a task that only moved a point,
// or whose one new pair the pane had made impossible, gave it nothing; a new pair or a new primitive did.
TEST(CarryNewPairsTest, OnlyWhatJoinedTheEditsCountsAsReceived)
{
    const struct
    {
        const char* name;
        std::function<void(CLandmarkData& stored)> run;
        int joined;
        bool received;
    } cases[] = {
        {"a point moved",
         [](CLandmarkData& s)
         {
             CLandmarkPoint p = s.GetPoint(1);
             p.position.y = 3;
             s.SetPoint(1, p, false);
         },
         0, false},
        {"a pair of a single the pane paired itself",
         [](CLandmarkData& s) { s.GetActiveCorrespondence()->SetSinglePointPair(1, 5); }, 0, false},
        {"a new pair", [](CLandmarkData& s) { s.GetActiveCorrespondence()->SetSinglePointPair(0, 10); }, 0,
         true},
        {"a new single point, unpaired",
         [](CLandmarkData& s)
         {
             CLandmarkPoint far;
             far.position = Toolbox::CPoint<float>(9, 9, 9);
             s.AddSinglePoint(s.FindOrAddPoint(far, -1));
         },
         1, true},
    };
    const CLandmarkData base = Atlas();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLandmarkData stored = base;
        c.run(stored);
        CLandmarkData held = base;
        held.GetActiveCorrespondence()->SetSinglePointPair(1, 6); // the pane's own pairing of single 1
        const CCarriedPairs carried = CarryNewPairs(held, base, stored);
        EXPECT_EQ(c.joined, carried.joined);
        EXPECT_EQ(c.received, carried.AddedAny());
    }
}

// The run added s4 as a copy of t6's 5, which the pane paired with its own single 1 meanwhile: the copy stays
// out (named in withheld, its pair not among the dropped). A copy with a second new pair, to a partner the
// pane left free, joins with that pair (the other dropped).
TEST(CarryNewPairsTest, ACopyOfALandmarkThePanePairedItselfStaysOut)
{
    const CLandmarkData base = Atlas();
    for (const bool alsoFreePartner : {false, true})
    {
        SCOPED_TRACE(alsoFreePartner);
        CLandmarkData stored = base;
        CLandmarkPoint far;
        far.position = Toolbox::CPoint<float>(9, 9, 9);
        const int added = stored.AddSinglePoint(stored.FindOrAddPoint(far, -1));
        stored.GetActiveCorrespondence()->SetSinglePointPair(added, 5);
        if (alsoFreePartner)
        {
            stored.SelectCorrespondence("t8");
            stored.GetActiveCorrespondence()->SetSinglePointPair(added, 0);
        }
        CLandmarkData held = base;
        held.GetActiveCorrespondence()->SetSinglePointPair(1, 5);

        const CCarriedPairs carried = CarryNewPairs(held, base, stored);
        // A copy that joins names its pair the pane's pairing kept out; one that stays out is named once.
        EXPECT_EQ(alsoFreePartner ? std::vector<std::string>{"s4"} : std::vector<std::string>(),
                  carried.droppedLandmarks);
        EXPECT_EQ(5, PairOf(held, "t6", 1)) << "the pane's own pairing stays";
        if (alsoFreePartner)
        {
            ASSERT_EQ(4, held.GetNumberOfSinglePoints());
            EXPECT_TRUE(carried.withheld.empty());
            EXPECT_EQ(0, PairOf(held, "t8", 3));
            EXPECT_EQ(-1, PairOf(held, "t6", 3)) << "t6's 5 stays the pane's single 1's";
        }
        else
        {
            EXPECT_EQ(3, held.GetNumberOfSinglePoints()) << "no second copy of t6's 5";
            ASSERT_EQ(1u, carried.withheld.size());
            EXPECT_EQ("s4", carried.withheld[0].label);
            EXPECT_EQ("t6", carried.withheld[0].partner);
            EXPECT_EQ("s6", carried.withheld[0].partnerLabel);
            EXPECT_FALSE(carried.AddedAny());
        }
    }
}
