/*
 * Checks the binary stream form of CLandmarkData: what is written, what older and foreign-endian
 * streams yield, and what a failed read must leave alone. Streams come either from StreamOf on a
 * real set or from BuildStream on a StreamSpec whose fields a test changes, and ReadBytes feeds
 * them to a set and reports through its last argument whether the version was too new. Failure
 * tests start from the same prepared target and compare it with a Snapshot taken before the read.
 * Success tests look at single values, or write the set again and compare bytes.
 */
#include "LandmarkTestSupport.h"
#include "StreamBuilder.h"

#include "landmarks/CLandmarkReadError.h"
#include "landmarks/PairLandmarkSets.h"

#include <cmath>
#include <limits>

using namespace LandmarkTest;

namespace
{
// Both messages are compared whole, so a change of wording, spacing or punctuation in the program
// has to be repeated here.
const char* const kNewerText = "The landmark data being loaded was created with a newer version of Tessorel. "
                               "This version of Tessorel is unable to read the landmark data.";
const char* const kErrorText = "An error occurred while reading the landmark data.";
// This is appended directly to the error text, so the leading line breaks belong to the expected
// string and set the question apart.
const char* const kDeleteQuestion =
    "\r\n\r\nDo you want to permanently delete the corrupt landmark data so you can re-create it?";

// What must not change when a read fails: the stream form and the bookkeeping outside it.
struct Snapshot
{
    // Comparing the whole written stream covers every stored primitive, pair and atlas at once, so
    // a new section of the stream is covered here without another field.
    std::vector<unsigned char> bytes;
    std::string modelName;
    // Checked apart from the bytes because a successful read leaves no active correspondence (-1),
    // so a failed read that reset the selection too early would show here.
    int active;
    bool modified;
    int correspondences;

    explicit Snapshot(const CLandmarkData& set)
        : bytes(StreamOf(set)), modelName(set.GetModelName()), active(set.GetActiveCorrespondenceIndex()),
          modified(set.IsModified()), correspondences(set.GetNumberOfCorrespondences())
    {
    }
    // Uses EXPECT rather than ASSERT, so one failure lists everything the read disturbed.
    void ExpectSame(const CLandmarkData& set) const
    {
        EXPECT_EQ(bytes, StreamOf(set));
        EXPECT_EQ(modelName, set.GetModelName());
        EXPECT_EQ(active, set.GetActiveCorrespondenceIndex());
        EXPECT_EQ(modified, set.IsModified());
        EXPECT_EQ(correspondences, set.GetNumberOfCorrespondences());
    }
};

// Builds a target that differs from a fresh set in each respect a Snapshot records: it has points,
// a curve, a model name and a selected correspondence. With an empty target, a failed read that
// cleared the set could go unnoticed.
CLandmarkData ReadTarget()
{
    CLandmarkData target = SetWithPoints(3);
    target.SetModelName("target.ply");
    target.AddCurve(0, 1, 2);
    target.SelectCorrespondence("x.ply");
    // Must come last, since the calls above edit the set. Starting from an unmodified state lets
    // the Snapshot catch a failed read that marks the set as modified.
    target.ClearModified();
    return target;
}
} // namespace

TEST(CLandmarkDataStreamTest, EmptySetIsWrittenByteForByte)
{
    // The first I32 is the revision. The 32 zero bytes are eight four-byte counts: points, single
    // points, curves, patches, flexible patches, dimensions, correspondences and groups. The four
    // -1 values in a row are the unset corners of the base plane, the last Bool says there is no
    // atlas, and the last I32 counts the entries of the flexible-pair section.
    CLandmarkData set;
    const std::vector<unsigned char> expected = StreamBytes()
                                                    .Start(534)
                                                    .I32(0)
                                                    .Zeros(32)
                                                    .Str("")
                                                    .Bool(false)
                                                    .I32(-1)
                                                    .Bool(false)
                                                    .I32(-1)
                                                    .I32(-1)
                                                    .I32(-1)
                                                    .I32(-1)
                                                    .Bool(false)
                                                    .I32(0)
                                                    .Get();
    // The expected bytes are in little-endian order, so the test stops here on another machine
    // instead of reporting a misleading difference.
    ASSERT_TRUE(Toolbox::IsLittleEndianMachine());
    EXPECT_EQ(75u, expected.size());
    EXPECT_EQ(expected, StreamOf(set));
}

TEST(CLandmarkDataStreamTest, RoundTripKeepsEveryPrimitiveKindSlotAndPair)
{
    const CLandmarkData original = FullSet();
    EXPECT_LANDMARKS_VALID(original);
    const std::vector<unsigned char> bytes = StreamOf(original);

    CLandmarkData read;
    // Starts with the opposite of the expected result, so the check below proves that the read
    // assigned it. Other tests that expect false from a true start rely on the same thing.
    bool newer = true;
    ASSERT_TRUE(ReadBytes(bytes, read, newer));
    EXPECT_FALSE(newer);
    EXPECT_LANDMARKS_VALID(read);
    // Equal bytes show that nothing written was lost in reading. They can't show a section that
    // the writer and the reader both leave out, which is why single values are checked below as
    // well.
    EXPECT_EQ(bytes, StreamOf(read)) << "the stream written back differs";

    EXPECT_EQ(original.GetRevision(), read.GetRevision());
    ASSERT_EQ(2, read.GetNumberOfCurves());
    // Indices of later curves depend on position, so an emptied curve must be stored as a slot.
    // Dropping it would give a count of 1 and shift whatever follows.
    EXPECT_FALSE(read.GetCurve(1).IsComplete()) << "the emptied slot keeps its place";
    EXPECT_EQ(17, read.GetCurve(0).GetSemiLandmarkCount());
    EXPECT_EQ("nasion", read.GetSinglePoint(1).GetName());
    EXPECT_EQ(9, read.GetPatch(0).GetDensityV());
    // 225 is 15 by 15, the largest grid a read accepts: the damaged streams below show 17 and even
    // sizes being refused.
    EXPECT_EQ(225, read.GetFlexiblePatch(0).GetColumns() * read.GetFlexiblePatch(0).GetRows());
    EXPECT_FLOAT_EQ(4.5f, read.GetDimension(0).GetLength());
    EXPECT_EQ(CDimension::kUnitsInches, read.GetDimension(0).GetUnits());
    // The outer parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ((std::array<int, 4>{8, 9, 10, 11}), read.GetBasePlane().GetPointIndices());
    EXPECT_EQ(1, read.GetNumberOfGroups());
    EXPECT_EQ((std::vector<std::string>{"s1", "c1"}), read.GetGroupMembers(read.GetGroupId(0)));

    ASSERT_EQ(2, read.GetNumberOfCorrespondences());
    const COneWayCurveCorrespondence* c = read.GetCorrespondence(0);
    EXPECT_EQ("other.stl", c->GetNameB());
    // The result is the position of the pair in the list, so 0 means found as the first pair, and
    // the lines below may use index 0.
    EXPECT_EQ(0, c->FindCurvePair(0, 2));
    EXPECT_TRUE(c->GetCurvePair(0).reversed);
    EXPECT_EQ(3, c->GetPatchPair(0).rotation);
    ASSERT_EQ(1, c->GetNumberOfFlexiblePatchPairs()) << "flexible-patch pairs survive a save";
    EXPECT_EQ(4, c->GetFlexiblePatchPair(0).b);
    // The second correspondence has a flexible pair of its own, which shows that the pairs are
    // handed back to the correspondence they came from.
    EXPECT_EQ(0, read.GetCorrespondence(1)->FindFlexiblePatchPair(0, 1));

    const CLandmarkAtlasLink& link = read.GetAtlasLink();
    ASSERT_TRUE(link.HasAtlas());
    EXPECT_FLOAT_EQ(0.25f, link.GetScale());
    EXPECT_EQ((std::vector<CLandmarkAtlasLink::CAtlasPair>{{0, 1}}), link.GetPlacedPairs());
    EXPECT_EQ((std::vector<CLandmarkAtlasLink::CAtlasPair>{{2, 10}}), link.GetFloatingPairs());
    ASSERT_NE(nullptr, read.GetAtlas());
    EXPECT_EQ(3, read.GetAtlas()->GetNumberOfPoints());
    EXPECT_EQ(1, read.GetAtlas()->GetNumberOfSinglePoints());
}

// Each row reads the same content stored by a program of that version; what the version lacks keeps its
// default in a fresh set.
TEST(CLandmarkDataStreamTest, OlderVersionsReadWithTheirDefaults)
{
    // Each threshold below names the first version that stores the value. For 516 the curve has 41
    // semi-landmarks and mode 2, but the revision stays 0 (stored from 520), no point is selected
    // (518) and there is no dimension (517). A new version needs its number here and a threshold
    // for each value it adds.
    for (unsigned v : {512u, 513u, 514u, 515u, 516u, 517u, 518u, 519u, 520u, 521u, 528u, 529u, 530u, 531u,
                       532u, 533u, 534u})
    {
        SCOPED_TRACE("version " + std::to_string(v));
        StreamSpec spec;
        spec.version = v;
        CLandmarkData set;
        bool newer = true;
        ASSERT_TRUE(ReadBytes(BuildStream(spec), set, newer));
        EXPECT_FALSE(newer);
        EXPECT_LANDMARKS_VALID(set);

        EXPECT_EQ(v >= 520 ? 42 : 0, set.GetRevision());
        ASSERT_EQ(2, set.GetNumberOfPoints());
        EXPECT_EQ(v >= 518, set.GetPoint(0).selected);
        EXPECT_EQ(v >= 531, set.GetPoint(1).missing);
        EXPECT_EQ(v >= 532, set.GetPoint(0).missingSymmetry);

        ASSERT_EQ(v >= 513 ? 1 : 0, set.GetNumberOfSinglePoints());
        // For 512 the count is 0 and index 0 is still asked for, so the expectations for that
        // version also fix what an index without a single point returns: no name, not selected,
        // group -1. The dimension below is handled in the same way for versions before 517.
        const CSingleLandmarkPoint& single = set.GetSinglePoint(0);
        EXPECT_EQ(v >= 514 ? "n" : "", single.GetName());
        EXPECT_EQ(v >= 519, single.IsSelected());
        EXPECT_EQ(v >= 521 ? 7 : -1, single.GetGroupId());
        EXPECT_EQ(v >= 531, single.IsAutoApply());

        ASSERT_EQ(1, set.GetNumberOfCurves());
        EXPECT_EQ(v >= 515 ? "n" : "", set.GetCurve(0).GetName());
        // Without stored densities a curve gets 10 semi-landmarks and a patch 5 by 5. From 515 the
        // stream's own values, 41 and 3 by 33, must replace these.
        EXPECT_EQ(v >= 515 ? 41 : 10, set.GetCurve(0).GetSemiLandmarkCount());
        EXPECT_EQ(v >= 516 ? 2 : 0, set.GetCurve(0).GetMode());
        EXPECT_EQ(v >= 515 ? 3 : 5, set.GetPatch(0).GetDensityU());
        EXPECT_EQ(v >= 515 ? 33 : 5, set.GetPatch(0).GetDensityV());
        EXPECT_EQ(v >= 516 ? 3 : 0, set.GetPatch(0).GetMode());

        EXPECT_EQ(v >= 530 ? 1 : 0, set.GetNumberOfFlexiblePatches());
        ASSERT_EQ(v >= 517 ? 1 : 0, set.GetNumberOfDimensions());
        EXPECT_FLOAT_EQ(v >= 529 ? 2.5f : 0.0f, set.GetDimension(0).GetLength());
        EXPECT_EQ(v >= 529 ? 3 : 0, set.GetDimension(0).GetUnits());

        ASSERT_EQ(1, set.GetNumberOfCorrespondences());
        const COneWayCurveCorrespondence* c = set.GetCorrespondence(0);
        EXPECT_EQ(v >= 513 ? 1 : 0, c->GetNumberOfSinglePointPairs());
        EXPECT_EQ(1, c->GetNumberOfCurvePairs());
        EXPECT_EQ(2, c->GetPatchPair(0).rotation);
        EXPECT_EQ(v >= 534 ? 1 : 0, c->GetNumberOfFlexiblePatchPairs());
        EXPECT_EQ(v >= 521 ? 1 : 0, set.GetNumberOfGroups());
        EXPECT_EQ(v >= 528 ? 1 : -1, set.GetBasePlane().GetPointIndex(1));
        EXPECT_FALSE(set.GetAtlasLink().HasAtlas());
    }
}

TEST(CLandmarkDataStreamTest, BigEndianStreamIsSwapped)
{
    StreamSpec spec;
    spec.bigEndian = true;
    // The atlas is a stream nested inside the outer one, so its values need swapping too, and the
    // outer stream must still be swapped after it ends.
    spec.atlas = true;
    CLandmarkData set;
    bool newer = false;
    ASSERT_TRUE(ReadBytes(BuildStream(spec), set, newer));
    EXPECT_EQ(42, set.GetRevision());
    EXPECT_FLOAT_EQ(1.0f, set.GetPoint(0).position.x);
    EXPECT_EQ(41, set.GetCurve(0).GetSemiLandmarkCount());
    // A float is swapped through its bytes like an integer, and 0.5 would come out as a quite
    // different number if this were missed.
    EXPECT_FLOAT_EQ(0.5f, set.GetAtlasLink().GetScale());
    EXPECT_EQ(0, set.GetCorrespondence(0)->FindFlexiblePatchPair(0, 5))
        << "the section after the nested stream";
}

// A version above 534 must be told apart from damage, in the outer stream and in the nested atlas
// alike, because the user's data is intact and must not be offered for deletion.
TEST(CLandmarkDataStreamTest, NewerVersionIsRefusedWithItsOwnText)
{
    struct Case
    {
        const char* name;
        StreamSpec spec;
    };
    StreamSpec outer;
    outer.version = 535;
    StreamSpec nested;
    nested.atlas = true;
    nested.nestedVersion = 535;
    StreamSpec huge;
    // As a signed 32-bit number this would be -1 and look older than every known version, so the
    // comparison has to be unsigned.
    huge.version = 0xFFFFFFFFu;
    for (const Case& c : {Case{"outer", outer}, Case{"nested atlas", nested}, Case{"huge", huge}})
    {
        SCOPED_TRACE(c.name);
        CLandmarkData target = ReadTarget();
        const Snapshot before(target);
        // Starts as false here, so that true can only come from the read.
        bool newer = false;
        EXPECT_FALSE(ReadBytes(BuildStream(c.spec), target, newer));
        EXPECT_TRUE(newer);
        before.ExpectSame(target);
        // Asks for the deletion question on purpose: the newer flag must win over the request.
        EXPECT_EQ(kNewerText, CLandmarkReadError::GetText(newer, true)) << "never offers deletion";
        EXPECT_FALSE(CLandmarkReadError::CanOfferDeletion(newer));
    }
}

TEST(CLandmarkDataStreamTest, ReadErrorTextOffersDeletionOnlyWhenAsked)
{
    EXPECT_EQ(kErrorText, CLandmarkReadError::GetText(false, false));
    // One side has to become a std::string first, as two character pointers can't be added.
    EXPECT_EQ(std::string(kErrorText) + kDeleteQuestion, CLandmarkReadError::GetText(false, true));
    EXPECT_TRUE(CLandmarkReadError::CanOfferDeletion(false));
}

TEST(CLandmarkDataStreamTest, TruncatedStreamFailsAtEveryCutAndChangesNothing)
{
    // The full set has an atlas and flexible pairs, so the cuts also fall inside the nested stream
    // and in the section after it. A cut in that last section comes when nearly everything has
    // been read, so the target may only be changed once the whole stream has proved good.
    const std::vector<unsigned char> bytes = StreamOf(FullSet());
    // Runs from the empty stream to one byte short of the full one; the full length is left out
    // because it reads successfully.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    {
        SCOPED_TRACE("cut at byte " + std::to_string(cut) + " of " + std::to_string(bytes.size()));
        CLandmarkData target = ReadTarget();
        const Snapshot before(target);
        bool newer = true;
        const std::vector<unsigned char> prefix(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        // ASSERT ends the test at the first bad cut, which keeps one fault from being reported for
        // each following byte.
        ASSERT_FALSE(ReadBytes(prefix, target, newer));
        // A cut inside the header must count as damage too, not as a newer version.
        EXPECT_FALSE(newer);
        before.ExpectSame(target);
    }
}

TEST(CLandmarkDataStreamTest, DamagedStreamsFailAndChangeNothing)
{
    constexpr int kHuge = std::numeric_limits<int>::max();
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one changes
        // a valid default spec, so the named damage is the only reason for the read to fail.
        void (*damage)(StreamSpec&);
    };
    // Huge counts must be refused before memory is reserved for them. The 50000 by 50000 grid has
    // 2,500,000,000 cells, more than an int can hold (2,147,483,647), so each side has to be
    // checked before the two are multiplied. The default stream has two points, which makes 2 the
    // first index out of range, while -1 is valid and means unset.
    const Case cases[] = {
        {"point count huge", [](StreamSpec& s) { s.pointCount = kHuge; }},
        {"point count negative", [](StreamSpec& s) { s.pointCount = -1; }},
        {"point count one too many", [](StreamSpec& s) { s.pointCount = 3; }},
        {"single-point count huge", [](StreamSpec& s) { s.singleCount = kHuge; }},
        {"curve count negative", [](StreamSpec& s) { s.curveCount = -5; }},
        {"patch count huge", [](StreamSpec& s) { s.patchCount = kHuge; }},
        {"flexible-patch count huge", [](StreamSpec& s) { s.flexCount = kHuge; }},
        {"dimension count huge", [](StreamSpec& s) { s.dimensionCount = kHuge; }},
        {"correspondence count huge", [](StreamSpec& s) { s.correspondenceCount = kHuge; }},
        {"single-point pair count huge", [](StreamSpec& s) { s.singlePairCount = kHuge; }},
        {"curve pair count negative", [](StreamSpec& s) { s.curvePairCount = -1; }},
        {"patch pair count huge", [](StreamSpec& s) { s.patchPairCount = kHuge; }},
        {"group count huge", [](StreamSpec& s) { s.groupCount = kHuge; }},
        {"group name length huge", [](StreamSpec& s) { s.groupNameLength = 0x7FFFFFFFu; }},
        {"flexible grid huge", [](StreamSpec& s) { s.flexColumns = s.flexRows = 50000; }},
        {"flexible grid even", [](StreamSpec& s) { s.flexColumns = s.flexRows = 4; }},
        {"flexible grid above 15", [](StreamSpec& s) { s.flexColumns = s.flexRows = 17; }},
        {"flexible grid negative", [](StreamSpec& s) { s.flexColumns = -3; }},
        {"flexible-pair section count wrong", [](StreamSpec& s) { s.flexSectionCount = 2; }},
        {"flexible pair count huge", [](StreamSpec& s) { s.flexPairCount = kHuge; }},
        {"atlas placed count huge", [](StreamSpec& s) { s.atlas = true, s.placedCount = kHuge; }},
        {"atlas floating count negative", [](StreamSpec& s) { s.atlas = true, s.floatingCount = -1; }},
        {"atlas point beyond the atlas", [](StreamSpec& s) { s.atlas = true, s.placedAtlasPoint = 2; }},
        {"atlas nested two levels", [](StreamSpec& s) { s.atlas = true, s.nestedAtlas = true; }},
        {"point index beyond the points", [](StreamSpec& s) { s.curveMiddle = 2; }},
        {"point index below -1", [](StreamSpec& s) { s.curveMiddle = -2; }},
        {"point coordinate not a number", [](StreamSpec& s) { s.pointX = std::nanf(""); }},
        {"point coordinate infinite",
         [](StreamSpec& s) { s.pointX = std::numeric_limits<float>::infinity(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamSpec spec;
        c.damage(spec);
        CLandmarkData target = ReadTarget();
        const Snapshot before(target);
        bool newer = true;
        EXPECT_FALSE(ReadBytes(BuildStream(spec), target, newer));
        // Damage must not be reported as a newer version, since that would show the wrong message
        // and withhold the offer to delete.
        EXPECT_FALSE(newer);
        before.ExpectSame(target);
    }
}

TEST(CLandmarkDataStreamTest, ReferencesLeftByEarlierProgramsAreRepaired)
{
    // Earlier programs left erased points' indices in the base plane and in incomplete primitives, and in
    // atlas pairs; such indices are unset (or the pair dropped) instead of failing the whole read.
    StreamSpec spec;
    spec.basePlaneCorner2 = 7;
    // Index 2 is out of range for two points, and as the middle of a curve it fails the read in
    // the test above. Here the second cell is unset, so the patch is incomplete and the bad index
    // is only cleared.
    spec.flexFirstCell = 2;
    spec.flexSecondCell = -1;
    spec.atlas = true;
    spec.placedOwnPoint = 5;
    CLandmarkData set;
    bool newer = false;
    ASSERT_TRUE(ReadBytes(BuildStream(spec), set, newer));
    EXPECT_LANDMARKS_VALID(set);
    EXPECT_EQ(-1, set.GetBasePlane().GetPointIndex(2));
    // The repair touches just the bad corner; its valid neighbour keeps its index.
    EXPECT_EQ(1, set.GetBasePlane().GetPointIndex(1));
    EXPECT_EQ(-1, set.GetFlexiblePatch(0).GetPointIndex(0, 0));
    EXPECT_TRUE(set.GetAtlasLink().GetPlacedPairs().empty());
    // Dropping the placed pair must not take the floating pairs with it.
    EXPECT_EQ(1u, set.GetAtlasLink().GetFloatingPairs().size());
}

TEST(CLandmarkDataStreamTest, CorrespondenceWithoutNameIsDroppedWithItsFlexiblePairs)
{
    StreamBytes b;
    // After the revision come six zero counts, for points, single points, curves, patches,
    // flexible patches and dimensions. The next value is the number of correspondences.
    b.Start(534).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0);
    b.I32(2);
    b.Str("a.ply").Str("").I32(0).I32(0).I32(0);
    b.Str("a.ply").Str("c.ply").I32(0).I32(0).I32(0);
    b.I32(0);
    b.Str("").Bool(false).I32(-1).Bool(false).I32(-1).I32(-1).I32(-1).I32(-1);
    b.Bool(false);
    // The trailing section has one entry for each stored correspondence, in order: a pair count,
    // then the pairs. The first entry holds pair 0 to 9, the second 0 to 5. The entry of the
    // dropped correspondence must still be read and thrown away; otherwise the one that stays
    // would receive 9 instead of 5.
    b.I32(2).I32(1).I32(0).I32(9).I32(1).I32(0).I32(5);
    CLandmarkData set;
    bool newer = false;
    ASSERT_TRUE(ReadBytes(b.Get(), set, newer));
    ASSERT_EQ(1, set.GetNumberOfCorrespondences());
    EXPECT_EQ("c.ply", set.GetCorrespondence(0)->GetNameB());
    ASSERT_EQ(1, set.GetCorrespondence(0)->GetNumberOfFlexiblePatchPairs());
    EXPECT_EQ(5, set.GetCorrespondence(0)->GetFlexiblePatchPair(0).b);
}

TEST(CLandmarkDataStreamTest, SectionsAnOlderStreamLacksKeepTheSetsOwn)
{
    CLandmarkData set = FullSet();
    // Clear leaves groups and atlas in place, and the two checks below confirm it. Without them
    // the test could not tell a kept section from an empty one.
    set.Clear();
    ASSERT_EQ(1, set.GetNumberOfGroups());
    ASSERT_TRUE(set.GetAtlasLink().HasAtlas());
    StreamSpec old;
    old.version = 520;
    bool newer = false;
    ASSERT_TRUE(ReadBytes(BuildStream(old), set, newer));
    EXPECT_EQ(1, set.GetNumberOfGroups()) << "no group section before 521";
    EXPECT_TRUE(set.GetAtlasLink().HasAtlas()) << "no atlas section before 532";

    // The 520 stream left the old atlas in the set and Clear keeps it, so the next read really has
    // something to remove.
    set.Clear();
    StreamSpec noAtlas;
    // From 532 the stream states whether there is an atlas. A stored no is an answer and replaces
    // the set's own atlas, unlike a section that is absent.
    noAtlas.version = 532;
    ASSERT_TRUE(ReadBytes(BuildStream(noAtlas), set, newer));
    EXPECT_FALSE(set.GetAtlasLink().HasAtlas());
    EXPECT_TRUE(set.GetAtlasLink().GetFloatingPairs().empty())
        << "a stream without atlas drops the old pairs";
    EXPECT_LANDMARKS_VALID(set);
}

TEST(CLandmarkDataStreamTest, ReadingAgainReplacesCorrespondencesAndOverwritesLists)
{
    const std::vector<unsigned char> bytes = BuildStream(StreamSpec());
    CLandmarkData set;
    bool newer = false;
    ASSERT_TRUE(ReadBytes(bytes, set, newer));
    // No Clear in between: the second read meets the results of the first and must replace them,
    // not add to them.
    ASSERT_TRUE(ReadBytes(bytes, set, newer));
    EXPECT_EQ(2, set.GetNumberOfPoints());
    ASSERT_EQ(1, set.GetNumberOfCorrespondences());
    EXPECT_EQ(1, set.GetCorrespondence(0)->GetNumberOfFlexiblePatchPairs());
    EXPECT_EQ(-1, set.GetActiveCorrespondenceIndex());
    // If the old correspondence were still present when repeats are merged, it would be counted
    // here as 1.
    EXPECT_EQ(0, set.GetDuplicatesMergedOnRead());
    EXPECT_LANDMARKS_VALID(set);
}

// A specimen that took over its atlas (Auto Apply) is written and read again as a pane does after every
// project task (Clear keeps the atlas link): the stream never grows.
TEST(CLandmarkDataStreamTest, SpecimenWithAnAtlasReadsBackTheSameEveryTime)
{
    CLandmarkData atlas = SetWithPoints(5);
    CLandmarkData specimen = SetWithPoints(5);
    atlas.SetModelName("a.ply");
    specimen.SetModelName("b.ply");
    for (int i = 0; i < 5; ++i)
    {
        atlas.AddSinglePoint(i);
        specimen.AddSinglePoint(i);
    }
    // Gives both sets an active correspondence, which the loop below dereferences, so this has to
    // come before it.
    PairLandmarkSets(atlas, specimen, nullptr, nullptr);
    for (int i = 0; i < 5; ++i)
    {
        atlas.GetActiveCorrespondence()->SetSinglePointPair(i, i);
        specimen.GetActiveCorrespondence()->SetSinglePointPair(i, i);
    }
    specimen.SetAtlasFromCorrespondence(atlas, 0.1f);
    // Every later round is compared with this first stream and not with the round before, so slow
    // growth would show as well.
    const std::vector<unsigned char> first = StreamOf(specimen);
    CLandmarkData pane = specimen;
    for (int read = 0; read < 3; ++read)
    {
        const std::vector<unsigned char> stored = StreamOf(pane);
        // The atlas link survives Clear, so the read meets an old atlas copy and must replace it.
        // Adding to it would raise the atlas's correspondence count above 1.
        pane.Clear();
        bool newer = false;
        ASSERT_TRUE(ReadBytes(stored, pane, newer));
        EXPECT_EQ(0, pane.GetDuplicatesMergedOnRead()) << "nothing repeated to merge, read " << read;
        EXPECT_EQ(first, StreamOf(pane)) << "read " << read;
        EXPECT_EQ(1, pane.GetNumberOfCorrespondences());
        ASSERT_NE(nullptr, pane.GetAtlas());
        EXPECT_EQ(1, pane.GetAtlas()->GetNumberOfCorrespondences()) << "read " << read;
    }
}

// Streams written by programs that repeated correspondences: each repeat is folded into the first
// correspondence to the same specimen (names compared by file title), its own pairs losing to the first's,
// in the set and in its atlas copy alike.
TEST(CLandmarkDataStreamTest, RepeatedCorrespondencesAreMergedOnRead)
{
    CLandmarkData set = SetWithPoints(3);
    set.SetModelName("a.ply");
    for (int i = 0; i < 3; ++i)
        set.AddSinglePoint(i);
    set.SelectCorrespondence("b.ply");
    set.GetActiveCorrespondence()->SetSinglePointPair(0, 0);
    set.SelectCorrespondence("c.ply");
    set.GetActiveCorrespondence()->SetSinglePointPair(2, 2);
    // Selected under a name of its own and renamed afterwards, so that the set holds three
    // correspondences, two of which name the same file apart from folder and letter case.
    set.SelectCorrespondence("d.ply");
    COneWayCurveCorrespondence& repeat = *set.GetCorrespondence(2);
    repeat.SetNameB("folder/B.PLY");
    repeat.SetSinglePointPair(0, 2);
    repeat.SetSinglePointPair(1, 1);
    CLandmarkData outer = SetWithPoints(3);
    // Puts the set with the repeat inside another one as its atlas, so the first read below has to
    // merge in the nested data only, and its one repeat must still be counted.
    outer.GetAtlasLink().SetAtlas(set, 1.0f);

    CLandmarkData read;
    bool newer = false;
    ASSERT_TRUE(ReadBytes(StreamOf(outer), read, newer));
    EXPECT_EQ(1, read.GetDuplicatesMergedOnRead());
    ASSERT_TRUE(ReadBytes(StreamOf(set), read, newer));
    // Still 1 and not 2: the count starts again with each read.
    EXPECT_EQ(1, read.GetDuplicatesMergedOnRead());
    ASSERT_EQ(2, read.GetNumberOfCorrespondences());
    const COneWayCurveCorrespondence& merged = *read.GetCorrespondence(0);
    EXPECT_EQ("b.ply", merged.GetNameB());
    // Pair 0 to 0 of the first correspondence stays and the repeat's 0 to 2 is dropped, since
    // point 0 is already paired. The repeat's 1 to 1 is free and is added, which makes two pairs.
    ASSERT_EQ(2, merged.GetNumberOfSinglePointPairs());
    EXPECT_EQ(0, merged.GetSinglePointPair(0).b) << "the first correspondence's pair wins";
    EXPECT_EQ(1, merged.GetSinglePointPair(1).a);
    EXPECT_EQ("c.ply", read.GetCorrespondence(1)->GetNameB());
    CLandmarkData again;
    ASSERT_TRUE(ReadBytes(StreamOf(read), again, newer));
    // The merged form is what gets written, so the next read finds nothing left to merge.
    EXPECT_EQ(0, again.GetDuplicatesMergedOnRead());
    EXPECT_LANDMARKS_VALID(read);
}

TEST(CLandmarkDataStreamTest, WriteKeepsTheAtlasOneLevelDeep)
{
    CLandmarkData inner = SetWithPoints(2);
    CLandmarkData middle = SetWithPoints(2);
    middle.GetAtlasLink().SetAtlas(inner, 1.0f);
    CLandmarkData outer = SetWithPoints(2);
    // The middle set has an atlas of its own, which must be left out of the copy. A stream with an
    // atlas inside an atlas is refused as damaged, so a set that kept both levels could be saved
    // but not loaded.
    outer.GetAtlasLink().SetAtlas(middle, 1.0f);
    ASSERT_NE(nullptr, outer.GetAtlas());
    EXPECT_EQ(nullptr, outer.GetAtlas()->GetAtlas()) << "the atlas's own atlas is not copied";
    EXPECT_LANDMARKS_VALID(outer);
    CLandmarkData read;
    bool newer = false;
    ASSERT_TRUE(ReadBytes(StreamOf(outer), read, newer));
    EXPECT_FALSE(read.GetAtlas()->GetAtlasLink().HasAtlas());
}
