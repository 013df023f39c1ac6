#include "landmarks/AlignKeptPairs.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CarryNewPairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A specimen named name with single points at the x positions, its record to partner made active.
CLandmarkData Specimen(const std::string& name, const std::string& partner, const std::vector<float>& xs)
{
    CLandmarkData data;
    data.SetModelName(name);
    for (const float x : xs)
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(x, 0, 0);
        data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    }
    data.SelectCorrespondence(partner);
    return data;
}

void AddSingle(CLandmarkData& data, float x)
{
    CLandmarkPoint point;
    point.position = Toolbox::CPoint<float>(x, 0, 0);
    data.AddSinglePoint(data.FindOrAddPoint(point, -1));
}

void Pair(CLandmarkData& data, int a, int b)
{
    data.GetActiveCorrespondence()->SetSinglePointPair(a, b);
}

// Every single pair of each record, as (a, b) of that record.
std::vector<std::pair<int, int>> Pairs(const CLandmarkData& data, const std::string& partner)
{
    std::vector<std::pair<int, int>> pairs;
    if (const COneWayCurveCorrespondence* c = data.GetCorrespondence(data.FindCorrespondence(partner)))
        for (int i = 0; i < c->GetNumberOfSinglePointPairs(); ++i)
            pairs.emplace_back(c->GetSinglePointPair(i).a, c->GetSinglePointPair(i).b);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// The x of t's single that the atlas's single a is paired with on both sides; NaN when it is not.
float PartnerX(const CLandmarkData& atlas, const CLandmarkData& t, int a)
{
    int b = -1;
    int back = -1;
    const auto* mine = atlas.GetCorrespondence(atlas.FindCorrespondence("t"));
    const auto* theirs = t.GetCorrespondence(t.FindCorrespondence("atlas"));
    if (mine == nullptr || theirs == nullptr || !mine->FindB(a, b) || !theirs->FindB(b, back) || back != a)
        return std::numeric_limits<float>::quiet_NaN();
    return t.GetPoint(t.GetSinglePoint(b).GetPointIndex()).position.x;
}

// A run of operation 9 wrote t (pane A) and the atlas (pane B) while both panes were edited; the user
// answered each pane's question.
struct SRun
{
    CLandmarkData tBase, tAfter, tHeld, atlasBase, atlasAfter, atlasHeld;

    // The records after the answers: the kept panes hold their edits joined by the run's (CarryNewPairs),
    // the others the run's; then each kept pane's partner is aligned with it, pane A first.
    std::vector<CAlignedPairs::CDropped> Settle(bool keepA, bool keepB, CLandmarkData& t,
                                                CLandmarkData& atlas)
    {
        CarryNewPairs(tHeld, tBase, tAfter);
        CarryNewPairs(atlasHeld, atlasBase, atlasAfter);
        t = keepA ? tHeld : tAfter;
        atlas = keepB ? atlasHeld : atlasAfter;
        // The task's records, as the host keeps them, do not carry the specimen's name.
        for (CLandmarkData* record : {&tBase, &tAfter, &atlasBase, &atlasAfter})
            record->SetModelName("");
        std::vector<CAlignedPairs::CDropped> dropped;
        if (keepA)
            AlignKeptPairs({t, tBase, tAfter, true}, {atlas, atlasBase, atlasAfter, keepB});
        if (keepB)
            dropped = AlignKeptPairs({atlas, atlasBase, atlasAfter, true}, {t, tBase, tAfter, keepA}).dropped;
        return dropped;
    }
};

// The atlas's singles 0..5 at x 0..5; t's at 100, 101 (and 102, an unpaired s3, when ownS3); t's 0 and 1
// paired with the atlas's 4 and 5.
SRun Before(bool ownS3)
{
    SRun run;
    run.tBase =
        Specimen("t", "atlas", ownS3 ? std::vector<float>{100, 101, 102} : std::vector<float>{100, 101});
    run.atlasBase = Specimen("atlas", "t", {0, 1, 2, 3, 4, 5});
    Pair(run.tBase, 0, 4);
    Pair(run.tBase, 1, 5);
    Pair(run.atlasBase, 4, 0);
    Pair(run.atlasBase, 5, 1);
    return run;
}

constexpr float kNone = -1;
} // namespace

// Each answer to each pane's question, in two runs: (1) t held its own unpaired s3 and the pane paired it
// with the atlas's s1 in Edit > Correspondences during the run, which transferred a copy of s1 to t (x
// 110); (2) the pane added a landmark (x 120, taking the slot the run filled) and paired it with the
// atlas's s2. Every pairing ends held on both sides, the pairs neither touched stay, and a pane's own pair
// that had to go is named.
TEST(AlignKeptPairsTest, EveryAnswerInEachPaneLeavesEachPairingHeldOnBothSides)
{
    struct SCase
    {
        bool secondRun;
        bool keepA, keepB;
        float s1Partner, s2Partner; // x of t's single paired with the atlas's s1 and s2; kNone: unpaired
        std::size_t named;          // the pane's own pairs named as dropped
    };
    const SCase cases[] = {
        {false, true, true, 102, kNone, 0},  {false, true, false, 102, kNone, 0},
        {false, false, true, 102, kNone, 0}, {false, false, false, 110, kNone, 0},
        {true, true, true, 110, 120, 0},     {true, true, false, 110, 120, 0},
        {true, false, true, 110, kNone, 1},  {true, false, false, 110, kNone, 0},
    };
    for (const SCase& c : cases)
    {
        SRun run = Before(!c.secondRun);
        run.tAfter = run.tBase;
        run.atlasAfter = run.atlasBase;
        AddSingle(run.tAfter, 110); // t's slot 3 in the first run, 2 in the second
        const int slot = run.tAfter.GetNumberOfSinglePoints() - 1;
        run.tHeld = run.tBase;
        run.atlasHeld = run.atlasBase;
        if (c.secondRun)
        {
            AddSingle(run.tHeld, 120); // into slot 2, which the run filled too
            Pair(run.tHeld, 2, 1);
            Pair(run.atlasHeld, 1, 2);
        }
        else
        {
            Pair(run.tHeld, 2, 0);
            Pair(run.atlasHeld, 0, 2);
        }
        Pair(run.tAfter, slot, 0);
        Pair(run.atlasAfter, 0, slot);

        CLandmarkData t;
        CLandmarkData atlas;
        const auto dropped = run.Settle(c.keepA, c.keepB, t, atlas);
        const std::string name = std::string(c.secondRun ? "second" : "first") + " run, pane A " +
                                 (c.keepA ? "Yes" : "No") + ", pane B " + (c.keepB ? "Yes" : "No");

        std::vector<std::pair<int, int>> mirrored;
        for (const auto& [a, b] : Pairs(atlas, "t"))
            mirrored.emplace_back(b, a);
        std::sort(mirrored.begin(), mirrored.end());
        EXPECT_EQ(Pairs(t, "atlas"), mirrored) << name;
        EXPECT_EQ(100, PartnerX(atlas, t, 4)) << name;
        EXPECT_EQ(101, PartnerX(atlas, t, 5)) << name;
        const auto expectX = [&](float expected, int a)
        {
            if (expected == kNone)
                EXPECT_TRUE(std::isnan(PartnerX(atlas, t, a))) << name << " s" << a + 1;
            else
                EXPECT_EQ(expected, PartnerX(atlas, t, a)) << name << " s" << a + 1;
        };
        expectX(c.s1Partner, 0);
        expectX(c.s2Partner, 1);
        EXPECT_EQ(c.named, dropped.size()) << name;
        if (!dropped.empty())
        {
            EXPECT_EQ("s2", dropped[0].label) << name;
            EXPECT_EQ("s3", dropped[0].partnerLabel) << name;
        }
    }
}
