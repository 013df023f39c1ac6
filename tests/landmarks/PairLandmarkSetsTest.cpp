#include "LandmarkTestSupport.h"

#include "landmarks/CheckCommonAtlas.h"
#include "landmarks/ClearActiveCorrespondences.h"
#include "landmarks/OrientPatchGrid.h"
#include "landmarks/PairLandmarkSets.h"
#include "landmarks/PairWithAtlasInTurn.h"

#include <algorithm>

using namespace LandmarkTest;
using CCorrespondence = COneWayCurveCorrespondence;

namespace
{
struct SinglePair
{
    int a, b;
};
struct CurvePair
{
    int a, b;
    bool reversed;
};
struct PatchPair
{
    int a, b;
    bool flip;
    int rotation;
};

// The pairs a correspondence should hold, written out by hand.
struct Expected
{
    std::vector<SinglePair> singles;
    std::vector<CurvePair> curves;
    std::vector<PatchPair> patches;
};

void ExpectPairs(const CCorrespondence& c, const Expected& expected)
{
    ASSERT_EQ(expected.singles.size(), std::size_t(c.GetNumberOfSinglePointPairs()));
    for (std::size_t i = 0; i < expected.singles.size(); ++i)
    {
        EXPECT_EQ(expected.singles[i].a, c.GetSinglePointPair(int(i)).a) << "single pair " << i;
        EXPECT_EQ(expected.singles[i].b, c.GetSinglePointPair(int(i)).b) << "single pair " << i;
    }
    ASSERT_EQ(expected.curves.size(), std::size_t(c.GetNumberOfCurvePairs()));
    for (std::size_t i = 0; i < expected.curves.size(); ++i)
    {
        const CCorrespondence::CCurvePairing& p = c.GetCurvePair(int(i));
        EXPECT_EQ(expected.curves[i].a, p.a) << "curve pair " << i;
        EXPECT_EQ(expected.curves[i].b, p.b) << "curve pair " << i;
        EXPECT_EQ(expected.curves[i].reversed, p.reversed) << "curve pair " << i;
    }
    ASSERT_EQ(expected.patches.size(), std::size_t(c.GetNumberOfPatchPairs()));
    for (std::size_t i = 0; i < expected.patches.size(); ++i)
    {
        const CCorrespondence::CPatchPairing& p = c.GetPatchPair(int(i));
        EXPECT_EQ(expected.patches[i].a, p.a) << "patch pair " << i;
        EXPECT_EQ(expected.patches[i].b, p.b) << "patch pair " << i;
        EXPECT_EQ(expected.patches[i].flip, p.flip) << "patch pair " << i;
        EXPECT_EQ(expected.patches[i].rotation, p.rotation) << "patch pair " << i;
    }
}

// Gives set a correspondence to other (created when missing) holding the listed pairs; leaves it active.
void Pair(CLandmarkData& set, const std::string& other, const Expected& pairs)
{
    set.SelectCorrespondence(other);
    CCorrespondence& c = *set.GetActiveCorrespondence();
    for (const SinglePair& p : pairs.singles)
        c.SetSinglePointPair(p.a, p.b);
    for (const CurvePair& p : pairs.curves)
        c.SetCurvePair(p.a, p.b, p.reversed);
    for (const PatchPair& p : pairs.patches)
        c.SetPatchPair(p.a, p.b, p.flip, p.rotation);
}

CLandmarkData Named(const std::string& name)
{
    CLandmarkData set;
    set.SetModelName(name);
    return set;
}

// A and B, each paired with X but never with each other.
void PairedThroughX(CLandmarkData& a, CLandmarkData& b)
{
    a = Named("dir/a.ply");
    b = Named("b.ply");
    Pair(a, "x.ply",
         {{{0, 2}, {1, 0}, {3, 4}}, {{0, 1, false}, {1, 0, true}}, {{0, 0, false, 1}, {1, 1, true, 2}}});
    Pair(b, "other/X.PLY",
         {{{5, 2}, {6, 4}, {7, 9}}, {{2, 1, true}, {3, 0, true}}, {{4, 0, false, 3}, {5, 1, false, 2}}});
}
} // namespace

TEST(PairLandmarkSetsTest, SetsPairedWithAThirdAreComposedThroughIt)
{
    CLandmarkData a, b;
    PairedThroughX(a, b);
    std::vector<std::string> names;
    PairLandmarkSets(a, b, nullptr, &names);
    EXPECT_EQ(std::vector<std::string>{"x.ply"}, names);
    ASSERT_NE(nullptr, a.GetActiveCorrespondence());
    EXPECT_EQ("b.ply", a.GetActiveCorrespondence()->GetNameB());
    EXPECT_EQ("dir/a.ply", b.GetActiveCorrespondence()->GetNameB());
    // Through x: singles 0 and 3 of A meet 5 and 6 of B (x 0 and x 9 have no partner); curves are reversed
    // when exactly one side is; patch 0 (x turned 1) meets 4 (x turned 3), patch 1 (flipped) meets 5.
    ExpectPairs(*a.GetActiveCorrespondence(),
                {{{0, 5}, {3, 6}}, {{0, 2, true}, {1, 3, false}}, {{0, 4, false, 2}, {1, 5, true, 0}}});
    ExpectPairs(*b.GetActiveCorrespondence(),
                {{{5, 0}, {6, 3}}, {{2, 0, true}, {3, 1, false}}, {{4, 0, false, 2}, {5, 1, true, 0}}});
    EXPECT_TRUE(a.GetActiveCorrespondence()->IsModified());
    EXPECT_TRUE(b.GetActiveCorrespondence()->IsModified());
}

TEST(PairLandmarkSetsTest, AThirdSpecimenThatPairsNothingDoesNotHideTheSharedOne)
{
    // Both were once shown beside y (empty correspondences, listed first), and both are paired with x.
    CLandmarkData a = Named("a.ply"), b = Named("b.ply");
    Pair(a, "y.ply", {});
    Pair(b, "y.ply", {});
    Pair(a, "x.ply", {{{0, 2}, {1, 3}}, {}, {}});
    Pair(b, "x.ply", {{{5, 2}}, {}, {}});
    std::vector<std::string> names;
    PairLandmarkSets(a, b, nullptr, &names);
    EXPECT_EQ(std::vector<std::string>{"x.ply"}, names);
    ExpectPairs(*a.GetActiveCorrespondence(), {{{0, 5}}, {}, {}});
    ExpectPairs(*b.GetActiveCorrespondence(), {{{5, 0}}, {}, {}});
}

TEST(PairLandmarkSetsTest, ComposedPatchPairsOrientOneGridOntoTheOther)
{
    // For every orientation of a -> x and b -> x: with a's grid G, x's grid is G oriented by (f1, q1) and
    // b's grid B is the one that (f2, q2) orients onto x's. The composed pair must orient G onto B, and the
    // pair back B onto G.
    const CPatch::CIndexGrid g = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int f1 = 0; f1 < 2; ++f1)
    {
        for (int q1 = 0; q1 < 4; ++q1)
        {
            for (int f2 = 0; f2 < 2; ++f2)
            {
                for (int q2 = 0; q2 < 4; ++q2)
                {
                    SCOPED_TRACE(testing::Message()
                                 << "a -> x " << f1 << "/" << q1 << ", b -> x " << f2 << "/" << q2);
                    const CPatch::CIndexGrid x = OrientPatchGrid(g, f1, q1);
                    // b's grid is one of the eight orientations of x's.
                    CPatch::CIndexGrid inB{};
                    for (int k = 0; k < 8; ++k)
                    {
                        const CPatch::CIndexGrid candidate = OrientPatchGrid(x, k / 4 == 1, k % 4);
                        if (OrientPatchGrid(candidate, f2, q2) == x)
                            inB = candidate;
                    }
                    CLandmarkData a = Named("a"), b = Named("b");
                    Pair(a, "x", {{}, {}, {{0, 0, f1 == 1, q1}}});
                    Pair(b, "x", {{}, {}, {{0, 0, f2 == 1, q2}}});
                    PairLandmarkSets(a, b, nullptr, nullptr);
                    ASSERT_EQ(1, a.GetActiveCorrespondence()->GetNumberOfPatchPairs());
                    const CCorrespondence::CPatchPairing& there =
                        a.GetActiveCorrespondence()->GetPatchPair(0);
                    const CCorrespondence::CPatchPairing& back = b.GetActiveCorrespondence()->GetPatchPair(0);
                    EXPECT_EQ(inB, OrientPatchGrid(g, there.flip, there.rotation));
                    EXPECT_EQ(g, OrientPatchGrid(inB, back.flip, back.rotation));
                    EXPECT_TRUE(there.rotation >= 0 && there.rotation < 4);
                }
            }
        }
    }
}

TEST(PairLandmarkSetsTest, DirectlyPairedSetsKeepThePairsBothMapBack)
{
    CLandmarkData a = Named("a.ply"), b = Named("b.ply");
    Pair(a, "b.ply", {{{0, 1}, {1, 0}, {2, 2}}, {{0, 0, true}}, {}});
    Pair(b, "a.ply", {{{1, 0}, {0, 1}, {2, 5}}, {{0, 0, true}}, {}});
    ClearActiveCorrespondences(a, b);
    EXPECT_EQ(nullptr, a.GetActiveCorrespondence());
    EXPECT_EQ(1, a.GetNumberOfCorrespondences()) << "clearing creates and removes nothing";
    std::vector<std::string> names;
    PairLandmarkSets(a, b, nullptr, &names);
    EXPECT_EQ((std::vector<std::string>{"a.ply", "b.ply"}), names);
    ExpectPairs(*a.GetActiveCorrespondence(), {{{0, 1}, {1, 0}}, {{0, 0, true}}, {}});
    ExpectPairs(*b.GetActiveCorrespondence(), {{{1, 0}, {0, 1}}, {{0, 0, true}}, {}});
}

TEST(PairLandmarkSetsTest, SetPairedWithItselfListsItsNameOnce)
{
    CLandmarkData a = SetWithPoints(3);
    a.SetModelName("a.ply");
    a.AddSinglePoint(0);
    a.AddSinglePoint(1);
    std::vector<std::string> names;
    PairLandmarkSets(a, a, nullptr, &names);
    EXPECT_EQ(std::vector<std::string>{"a.ply"}, names);
    ExpectPairs(*a.GetActiveCorrespondence(), {{{0, 0}, {1, 1}}, {}, {}});
}

TEST(PairLandmarkSetsTest, SelectionKeepsThePairsOfSelectedPrimitives)
{
    CLandmarkData a, b;
    PairedThroughX(a, b);
    CPrimitiveSelection selection;
    selection.singlePoints = {0};
    selection.curves = {1};
    PairLandmarkSets(a, b, &selection, nullptr);
    ExpectPairs(*a.GetActiveCorrespondence(), {{{0, 5}}, {{1, 3, false}}, {}});
    ExpectPairs(*b.GetActiveCorrespondence(), {{{5, 0}}, {{3, 1, false}}, {}});
}

TEST(PairLandmarkSetsTest, WithoutACommonSpecimenNothingIsComposed)
{
    CLandmarkData a = Named("a.ply"), b = Named("b.ply");
    Pair(a, "x.ply", {{{0, 2}}, {}, {}});
    Pair(b, "y.ply", {{{5, 2}}, {}, {}});
    std::vector<std::string> names;
    PairLandmarkSets(a, b, nullptr, &names);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(a.GetActiveCorrespondence()->HasPairs());
    EXPECT_FALSE(b.GetActiveCorrespondence()->HasPairs());
}

TEST(PairLandmarkSetsTest, CommonAtlasIsTheSetPairedWithMost)
{
    CLandmarkData s0 = Named("s0.ply"), s1 = Named("s1.ply"), s2 = Named("s2.ply");
    Pair(s0, "s1.ply", {{{0, 0}}, {}, {}});
    Pair(s1, "s0.ply", {{{0, 0}}, {}, {}});
    Pair(s0, "s2.ply", {{{0, 0}}, {}, {}});
    Pair(s2, "s0.ply", {{{0, 0}}, {}, {}});
    std::vector<std::string> names = {"stale"};
    // s0 takes part in every pairing with itself, s1 and s2, and in s1 with s2 as their common specimen.
    EXPECT_TRUE(CheckCommonAtlas({&s2, &s1, &s0}, names));
    EXPECT_EQ((std::vector<std::string>{"s0.ply", "s1.ply", "s2.ply"}), names);

    std::vector<std::string> none = {"stale"};
    EXPECT_FALSE(CheckCommonAtlas({}, none));
    EXPECT_TRUE(none.empty());
}

// Catalogue numbers hold dots: "AMNH.1001" and "AMNH.1002" are two specimens, each with its own
// correspondence, paired directly and through a third, and both offered as atlases. A stored name with the
// mesh's extension or in a folder still names the same specimen.
TEST(PairLandmarkSetsTest, NamesWithDotsAreDistinctSpecimens)
{
    CLandmarkData a = Named("AMNH.1001"), b = Named("AMNH.1002");
    Pair(a, "AMNH.1002", {{{0, 1}, {1, 0}}, {}, {}});
    Pair(b, "scans/AMNH.1001.ply", {{{1, 0}, {0, 1}}, {}, {}});
    Pair(a, "AMNH.1003", {{{0, 7}}, {}, {}});
    EXPECT_EQ(2, a.GetNumberOfCorrespondences()) << "a's pairing with 1003 is not its pairing with 1002";
    std::vector<std::string> names;
    PairLandmarkSets(a, b, nullptr, &names);
    EXPECT_EQ((std::vector<std::string>{"AMNH.1001", "AMNH.1002"}), names);
    EXPECT_EQ("AMNH.1002", a.GetActiveCorrespondence()->GetNameB());
    ExpectPairs(*a.GetActiveCorrespondence(), {{{0, 1}, {1, 0}}, {}, {}});
    ExpectPairs(*b.GetActiveCorrespondence(), {{{1, 0}, {0, 1}}, {}, {}});

    CLandmarkData c = Named("AMNH.1001"), d = Named("AMNH.1002");
    Pair(c, "AMNH.1003", {{{0, 2}, {1, 3}}, {}, {}});
    Pair(d, "AMNH.1003.stl", {{{5, 2}}, {}, {}});
    names.clear();
    PairLandmarkSets(c, d, nullptr, &names);
    EXPECT_EQ(std::vector<std::string>{"AMNH.1003"}, names) << "composed through the third specimen";
    ExpectPairs(*c.GetActiveCorrespondence(), {{{0, 5}}, {}, {}});

    std::vector<std::string> atlases;
    CLandmarkData e = Named("AMNH.1001"), f = Named("AMNH.1002");
    Pair(e, "AMNH.1002", {{{0, 0}}, {}, {}});
    Pair(f, "AMNH.1001", {{{0, 0}}, {}, {}});
    EXPECT_TRUE(CheckCommonAtlas({&e, &f}, atlases));
    EXPECT_EQ((std::vector<std::string>{"AMNH.1001", "AMNH.1002"}), atlases);
}

// A specimen renamed after it was paired with the atlas: its record names its old name, and the atlas's
// record names that old name too. Neither counts for the new name, so pairing finds no pair on either
// side, and pairing afresh writes new records on both sides beside the old ones, which are kept (also
// through a stored stream) and count again once the specimen takes its old name back.
TEST(PairLandmarkSetsTest, ARenamedSpecimenIsUnpairedUntilItTakesItsOldNameAgain)
{
    CLandmarkData atlas = Named("atlas"), specimen = Named("spec");
    Pair(atlas, "spec", {{{0, 0}, {1, 1}, {2, 2}}, {}, {}});
    Pair(specimen, "atlas", {{{0, 0}, {1, 1}, {2, 2}}, {}, {}});

    specimen.SetModelName("spec renamed");
    PairLandmarkSets(atlas, specimen, nullptr, nullptr);
    for (const CLandmarkData* set : {&atlas, &specimen})
    {
        CPrimitiveSelection paired;
        set->GetPairedPrimitives(&paired);
        EXPECT_TRUE(paired.singlePoints.empty()) << set->GetModelName();
        EXPECT_EQ(2, set->GetNumberOfCorrespondences()) << set->GetModelName();
    }
    EXPECT_EQ("spec renamed", specimen.GetActiveCorrespondence()->GetNameA());
    EXPECT_EQ("spec renamed", atlas.GetActiveCorrespondence()->GetNameB());

    // Paired afresh under the new name.
    atlas.GetActiveCorrespondence()->SetSinglePointPair(0, 1);
    specimen.GetActiveCorrespondence()->SetSinglePointPair(1, 0);
    PairLandmarkSets(atlas, specimen, nullptr, nullptr);
    ExpectPairs(*atlas.GetActiveCorrespondence(), {{{0, 1}}, {}, {}});
    ExpectPairs(*specimen.GetActiveCorrespondence(), {{{1, 0}}, {}, {}});

    // Stored and read back, both of the specimen's records stay apart.
    CLandmarkData stored;
    bool newer = false;
    ASSERT_TRUE(ReadBytes(StreamOf(specimen), stored, newer));
    EXPECT_EQ(0, stored.GetDuplicatesMergedOnRead());
    EXPECT_EQ(2, stored.GetNumberOfCorrespondences());

    stored.SetModelName("spec");
    PairLandmarkSets(atlas, stored, nullptr, nullptr);
    ExpectPairs(*atlas.GetActiveCorrespondence(), {{{0, 0}, {1, 1}, {2, 2}}, {}, {}});
    ExpectPairs(*stored.GetActiveCorrespondence(), {{{0, 0}, {1, 1}, {2, 2}}, {}, {}});
}

namespace
{
// The pairs a correspondence holds (null: none), to compare two pairings.
Expected PairsOf(const CCorrespondence* c)
{
    Expected pairs;
    for (int i = 0; c && i < c->GetNumberOfSinglePointPairs(); ++i)
        pairs.singles.push_back({c->GetSinglePointPair(i).a, c->GetSinglePointPair(i).b});
    for (int i = 0; c && i < c->GetNumberOfCurvePairs(); ++i)
        pairs.curves.push_back({c->GetCurvePair(i).a, c->GetCurvePair(i).b, c->GetCurvePair(i).reversed});
    for (int i = 0; c && i < c->GetNumberOfPatchPairs(); ++i)
        pairs.patches.push_back({c->GetPatchPair(i).a, c->GetPatchPair(i).b, c->GetPatchPair(i).flip,
                                 c->GetPatchPair(i).rotation});
    return pairs;
}
} // namespace

TEST(PairLandmarkSetsTest, AnAtlasPairedInTurnMeetsEverySpecimenAsAFreshCopyWould)
{
    // The atlas pairs s1 directly and x; s2 is paired through x; s3 pairs nothing; s5 knows only s2 and
    // s4 only s3, specimens the atlas itself never paired: a record the atlas gained while pairing s2 or
    // s3 must not pair them through it.
    CLandmarkData atlas = Named("Atlas.ply");
    Pair(atlas, "s1.ply", {{{0, 0}, {1, 1}}, {{0, 0, false}}, {}});
    Pair(atlas, "x.ply", {{{0, 3}, {1, 4}}, {}, {}});
    std::vector<CLandmarkData> specimens = {Named("s1.ply"), Named("s2.ply"), Named("s3.ply"),
                                            Named("s5.ply"), Named("s4.ply")};
    Pair(specimens[0], "atlas.ply", {{{0, 0}, {1, 1}}, {{0, 0, false}}, {}});
    Pair(specimens[1], "x.ply", {{{2, 3}, {5, 4}}, {}, {}});
    Pair(specimens[3], "s2.ply", {{{0, 2}, {1, 5}}, {}, {}});
    Pair(specimens[4], "s3.ply", {{{0, 0}}, {}, {}});
    const CLandmarkData stored = atlas;
    CPrimitiveSelection twoPointsSelection;
    twoPointsSelection.singlePoints = {0, 1};
    const CPrimitiveSelection* twoPoints = &twoPointsSelection;
    const std::vector<std::size_t> expectedSingles = {2, 2, 0, 0, 0};
    for (const CPrimitiveSelection* selection : {static_cast<const CPrimitiveSelection*>(nullptr), twoPoints})
    {
        for (std::size_t k = 0; k < specimens.size(); ++k)
        {
            SCOPED_TRACE(specimens[k].GetModelName() + (selection ? " with a selection" : ""));
            CLandmarkData freshAtlas = stored;
            CLandmarkData freshOwn = specimens[k];
            PairLandmarkSets(freshAtlas, freshOwn, selection, nullptr);
            CLandmarkData own = specimens[k];
            Expected seen;
            PairWithAtlasInTurn(atlas, own, selection,
                                [&](const CLandmarkData& paired)
                                { seen = PairsOf(paired.GetActiveCorrespondence()); });
            EXPECT_EQ(expectedSingles[k], seen.singles.size());
            ExpectPairs(*freshAtlas.GetActiveCorrespondence(), seen);
            ExpectPairs(*freshOwn.GetActiveCorrespondence(), PairsOf(own.GetActiveCorrespondence()));
        }
    }
    ASSERT_EQ(stored.GetNumberOfCorrespondences(), atlas.GetNumberOfCorrespondences());
    for (int i = 0; i < stored.GetNumberOfCorrespondences(); ++i)
    {
        EXPECT_EQ(stored.GetCorrespondence(i)->GetNameB(), atlas.GetCorrespondence(i)->GetNameB());
        ExpectPairs(*stored.GetCorrespondence(i), PairsOf(atlas.GetCorrespondence(i)));
    }
}
