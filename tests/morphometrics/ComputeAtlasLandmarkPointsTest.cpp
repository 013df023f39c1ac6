// The atlas point computation on tiny specimens: row names and order, duplicates, reversed curves, turned
// patches, missing and incomplete primitives, use points, the correspondence report and the base-plane
// rows.

#include "AtlasScene.h"

#include "morphometrics/ComputeAtlasLandmarkPoints.h"
#include "morphometrics/PairFilesWithAtlas.h"

#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

using CMeshBlend::CMeshData;

namespace
{

// Absolute tolerance per coordinate, in the units of the specimens' float points.
constexpr float kTolerance = 1e-4f;

// Both ends are included and numbers are padded to three digits: Range("C001-", 2, 9) gives the
// eight names C001-002 to C001-009.
std::vector<std::string> Range(const char* prefix, int first, int last)
{
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%s%03d", prefix, i);
        names.push_back(text);
    }
    return names;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> lists)
{
    std::vector<std::string> all;
    for (const auto& list : lists)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

// The atlas and the given further specimens on planes, with the run's messages recorded.
class AtlasPointsTest : public testing::Test
{
protected:
    // Specimen 0 is the atlas, and variants[i] becomes specimen i + 1, named "s1.ply" for i = 0.
    // The atlas must be built before the loop, because MirrorPairs works on its landmarks as well
    // as the specimen's. The specimens are replaced on each call, but sets and messages are not,
    // so a test that calls this twice has to clear what it compares.
    void Make(const std::vector<AtlasScene::CVariant>& variants)
    {
        specimens = std::vector<CMeshData>(variants.size() + 1);
        for (CMeshData& s : specimens)
            AtlasScene::MakePlane(s.GetMesh());
        AtlasScene::BuildAtlas(specimens[0].GetLandmarks());
        for (std::size_t i = 0; i < variants.size(); ++i)
        {
            CLandmarkData& data = specimens[i + 1].GetLandmarks();
            AtlasScene::BuildSpecimen(data, "s" + std::to_string(i + 1) + ".ply", variants[i]);
            AtlasScene::MirrorPairs(data, specimens[0].GetLandmarks());
        }
    }
    // Fills sets and appends any reported text to messages. The defaults ask for points only,
    // without sliding.
    bool Run(bool allowDuplicates, bool pointsOnly = true, bool slide = false)
    {
        return ComputeAtlasLandmarkPoints(specimens, sets, CProgressManager(), pointsOnly, nullptr, nullptr,
                                          slide, nullptr, allowDuplicates,
                                          [this](const std::string& text) { messages.push_back(text); });
    }
    void ExpectSameRows(int a, int b)
    {
        const CSpecimenPoints& x = sets.PointSets[a];
        const CSpecimenPoints& y = sets.PointSets[b];
        // The names must match before the loop, since it runs over a's row count and reads b at
        // the same index. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(x.Names, y.Names);
        for (int r = 0; r < x.Points.GetCount(); ++r)
        {
            const auto& p = *x.Points.GetPoint(r);
            const auto& q = *y.Points.GetPoint(r);
            EXPECT_NEAR(p.x, q.x, kTolerance) << x.Names[r];
            EXPECT_NEAR(p.y, q.y, kTolerance) << x.Names[r];
            EXPECT_NEAR(p.z, q.z, kTolerance) << x.Names[r];
        }
    }

    // Index 0 is the atlas here and in sets.PointSets, so one index names the same specimen in
    // both.
    std::vector<CMeshData> specimens;
    CLandmarkPointSets sets;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(AtlasPointsTest, RowsAreNamedAndOrderedAlikeOnEverySpecimen)
{
    // Without duplicates the curve loses its first and last samples, leaving 2 + 8 + 25 = 35 rows;
    // with them there are 2 + 10 + 25 = 37. The patch has all 25 rows either way.
    const std::vector<std::string> shared =
        Concat({{"S001", "S002"}, Range("C001-", 2, 9), Range("P001-", 1, 25)});
    const std::vector<std::string> duplicated =
        Concat({{"S001", "S002"}, Range("C001-", 1, 10), Range("P001-", 1, 25)});
    for (bool allowDuplicates : {false, true})
    {
        SCOPED_TRACE(allowDuplicates ? "duplicates allowed" : "no duplicates");
        Make({AtlasScene::CVariant(), AtlasScene::CVariant()});
        // Starts the second pass from empty sets, so nothing of the first pass can satisfy its
        // checks.
        sets = CLandmarkPointSets();
        ASSERT_TRUE(Run(allowDuplicates));
        ASSERT_EQ(3u, sets.PointSets.size());
        EXPECT_EQ(allowDuplicates ? duplicated : shared, sets.PointSets[0].Names);
        ExpectSameRows(0, 1);
        ExpectSameRows(0, 2);
        EXPECT_EQ(sets.PointSets[0].Points.GetCount(), sets.PointSets[0].Normals.GetCount());
        // This is the curve's full sample count; it stays 10 even when only eight curve rows are
        // output.
        EXPECT_EQ(10, sets.CurveSemiLandmarks[0]);
        EXPECT_EQ(5, sets.PatchDensityU[0]);
        EXPECT_TRUE(messages.empty());
    }
    // Curve rows lie on the surface, between the curve's ends.
    const int row = 2;
    // The sets are those of the last pass, with duplicates allowed, so row 2 comes right after
    // S001 and S002 and is C001-001, the curve's first sample, at x = -6.
    EXPECT_NEAR(0.0f, sets.PointSets[0].Points.GetPoint(row)->z, kTolerance);
    EXPECT_NEAR(-6.0f, sets.PointSets[0].Points.GetPoint(row)->x, kTolerance);
}

TEST_F(AtlasPointsTest, ReversedCurvesAndTurnedPatchesAreSampledInTheAtlasDirection)
{
    // Each variant differs from the atlas in one way only, so the k in a failure's trace points at
    // the cause: 1 is the reversed curve, 2 to 4 are the patch turned k - 1 times.
    std::vector<AtlasScene::CVariant> variants(4);
    variants[0].reversedCurve = true;
    variants[1].patchTurns = 1;
    variants[2].patchTurns = 2;
    variants[3].patchTurns = 3;
    Make(variants);
    ASSERT_TRUE(Run(false));
    for (int k = 1; k <= 4; ++k)
    {
        SCOPED_TRACE(k);
        ExpectSameRows(0, k);
    }
}

TEST_F(AtlasPointsTest, MissingAndIncompletePrimitivesKeepTheirRowsFlaggedMissing)
{
    std::vector<AtlasScene::CVariant> variants(2);
    variants[0].missingSingle0 = true;
    variants[1].incompleteCurve = true;
    Make(variants);
    ASSERT_TRUE(Run(false));
    const CSpecimenPoints& missing = sets.PointSets[1];
    const CSpecimenPoints& incomplete = sets.PointSets[2];
    // Names stay complete on a specimen that lacks a primitive. Row r therefore means the same
    // landmark on every specimen, and only the missing flag differs.
    ASSERT_EQ(sets.PointSets[0].Names, missing.Names);
    ASSERT_EQ(sets.PointSets[0].Names, incomplete.Names);
    // Row 0 is S001, made from the single point left out here; its point and its normal are both
    // flagged, while row 1 is untouched.
    EXPECT_TRUE(missing.Points.IsMissing(0));
    EXPECT_TRUE(missing.Normals.IsMissing(0));
    EXPECT_FALSE(missing.Points.IsMissing(1));
    for (int r = 0; r < incomplete.Points.GetCount(); ++r)
    {
        // A search with rfind limited to position 0 is a test for the prefix, so this is true for
        // curve rows alone. An incomplete curve loses all its rows, not just some samples.
        const bool curveRow = incomplete.Names[r].rfind("C001", 0) == 0;
        EXPECT_EQ(curveRow, incomplete.Points.IsMissing(r)) << incomplete.Names[r];
        // Rows flagged missing still hold finite coordinates, so no NaN reaches code that reads
        // them without looking at the flag.
        EXPECT_TRUE(std::isfinite(incomplete.Points.GetPoint(r)->x));
    }
}

TEST_F(AtlasPointsTest, CorrespondenceReportWhenNothingIsPairedWithEverySpecimen)
{
    // The atlas stands alone, so the message's list of detected primitives is empty and the advice
    // follows its heading directly.
    Make({});
    EXPECT_FALSE(Run(false));
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(
        "The selected meshes have inconsistent correspondences to the atlas. The following landmark "
        "primitives were detected:\r\n\r\nReview the above primitives to identify problem atlas "
        "correspondences. Inconsistent primitive numbers can indicate possible problems.\r\n\r\n"
        "Open Edit > Correspondences... with the atlas \"atlas.ply\" in A and each specimen in B, and "
        "pair the same atlas primitives in every specimen; or leave the specimens that differ out of the "
        "selection.",
        messages[0]);

    // Two specimens that pair no atlas primitive in common (s1 only single point 0, s2 all but it) are
    // named, with where to pair them.
    Make({AtlasScene::CVariant(), AtlasScene::CVariant(), AtlasScene::CVariant()});
    // Make leaves the message of the first run in place, and the count below expects only the new
    // one.
    messages.clear();
    // s1 keeps single point 0 and loses the rest, while s2 loses exactly that point. Each still
    // pairs something, but no primitive is left that all the specimens share.
    COneWayCurveCorrespondence* first = specimens[1].GetLandmarks().GetActiveCorrespondence();
    first->RemoveSinglePointPair(1);
    first->RemoveCurvePair(0);
    first->RemovePatchPair(0);
    specimens[2].GetLandmarks().GetActiveCorrespondence()->RemoveSinglePointPair(0);
    // Make mirrored the pairs before these removals, so the mirroring is repeated on the edited
    // correspondences.
    for (int k = 1; k <= 3; ++k)
        AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
    EXPECT_FALSE(Run(false));
    ASSERT_EQ(1u, messages.size());
    const std::string& text = messages[0];
    EXPECT_EQ(0u, text.find("The selected meshes have inconsistent correspondences to the atlas."));
    EXPECT_NE(
        std::string::npos,
        text.find("These specimens lack atlas primitives that other selected specimens pair:\r\n"
                  "\ts1.ply\r\n\ts2.ply\r\nOpen Edit > Correspondences... with the atlas \"atlas.ply\""))
        << text;
    // s3 pairs every primitive, so it must not appear as the last entry of the list of lacking
    // specimens.
    EXPECT_EQ(std::string::npos, text.find("\ts3.ply\r\nOpen")) << text;

    // A specimen without a correspondence to the atlas is named, with what to do.
    Make({AtlasScene::CVariant()});
    messages.clear();
    CLandmarkData& lone = specimens[1].GetLandmarks();
    // Assigning empty data drops the name and the correspondence along with the landmarks. The
    // name is set again for the message, and one point is added so that the specimen counts as
    // having landmarks but no pairing.
    lone = CLandmarkData();
    lone.SetModelName("lone.ply");
    lone.AddSinglePoint(AtlasScene::AddPoint(lone, 0, 0));
    EXPECT_FALSE(Run(false));
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(
        "These specimens have no correspondence with the atlas \"atlas.ply\" for the exported "
        "primitives:\r\n\tlone.ply\r\nPair each of them with the atlas in Edit > Correspondences... (the "
        "atlas in A, the specimen in B), or leave them out of the selection.",
        messages[0]);

    // An atlas without landmarks is said to lack them, not listed as lacking a correspondence with itself.
    Make({AtlasScene::CVariant()});
    messages.clear();
    // The specimen keeps its own landmarks; only the atlas is emptied, and the report must then
    // blame the atlas alone.
    specimens[0].GetLandmarks() = CLandmarkData();
    specimens[0].GetLandmarks().SetModelName("bunny_openmesh");
    EXPECT_FALSE(Run(false));
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("The atlas \"bunny_openmesh\" holds no landmarks, so no specimen can correspond with it. "
              "Choose an atlas that holds the landmarks, or place them on \"bunny_openmesh\" and pair the "
              "specimens with it in Edit > Correspondences... (the atlas in A, the specimen in B).",
              messages[0]);
}

// A specimen that holds no landmarks (a species average) beside one that holds landmarks but no pairing:
// each is named with the way that works for it, Edit > Correspondences for the one and Landmark Transfer
// for the other; Blend Meshes, whose specimens are files, names Landmark Transfer too.
TEST_F(AtlasPointsTest, ASpecimenWithoutLandmarksIsToldOfLandmarkTransfer)
{
    Make({AtlasScene::CVariant(), AtlasScene::CVariant()});
    CLandmarkData& lone = specimens[1].GetLandmarks();
    lone = CLandmarkData();
    lone.SetModelName("lone.ply");
    lone.AddSinglePoint(AtlasScene::AddPoint(lone, 0, 0));
    // No point is added here, unlike for lone.ply, and that alone moves this specimen into the
    // message's second paragraph. Both paragraphs arrive in a single message.
    specimens[2].GetLandmarks() = CLandmarkData();
    specimens[2].GetLandmarks().SetModelName("study average");
    EXPECT_FALSE(Run(false));
    ASSERT_EQ(1u, messages.size());
    const std::string transfer =
        "with Landmark Transfer, which places them and pairs them with the atlas: select \"atlas.ply\" and "
        "them "
        "in the project tree, choose Custom Plugins > TessorelTransfer > Landmark Transfer (type 4, landmark "
        "primitive control points and mesh) and keep \"atlas.ply\" as the Template (atlas); then run this "
        "again, or leave them out of the selection.";
    EXPECT_EQ(
        "These specimens have no correspondence with the atlas \"atlas.ply\" for the exported "
        "primitives:\r\n\tlone.ply\r\nPair each of them with the atlas in Edit > Correspondences... (the "
        "atlas in A, the specimen in B), or leave them out of the selection.\r\n\r\nThese specimens hold "
        "no landmarks, so none of them can correspond with the atlas \"atlas.ply\":\r\n\tstudy "
        "average\r\nGive them the landmarks of the atlas \"atlas.ply\" " +
            transfer,
        messages[0]);

    // The file route is called directly with its own two entries, the atlas first. The second has
    // nothing but a name, from which the message derives the landmark file's name by appending
    // ".corr".
    std::vector<CMeshData> files(2);
    AtlasScene::BuildAtlas(files[0].GetLandmarks());
    files[1].GetLandmarks().SetModelName("study average.ply");
    messages.clear();
    EXPECT_FALSE(
        PairFilesWithAtlas(files, "blend", [this](const std::string& text) { messages.push_back(text); }));
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(0u,
              messages[0].find("The landmark file of \"study average.ply\" (study average.ply.corr) holds no "
                               "landmarks, so it cannot be paired with the atlas \"atlas.ply\""))
        << messages[0];
    EXPECT_NE(std::string::npos,
              messages[0].find("Give it the landmarks of the atlas \"atlas.ply\" with Landmark "
                               "Transfer"))
        << messages[0];
    EXPECT_NE(std::string::npos,
              messages[0].find("then export its mesh with its landmark file again, or leave it "
                               "out, and blend again."))
        << messages[0];
}

TEST_F(AtlasPointsTest, CancelAnswersFalse)
{
    Make({AtlasScene::CVariant()});
    CProgressManager progress;
    int calls = 0;
    // The callback answers true for calls 1 to 4 and false from the fifth on, so the run is
    // stopped while under way and not at its start. The lambda captures nothing; the counter
    // reaches it through the user pointer and has to live as long as the callback is used.
    progress.SetProgressCallback([](int, int, void* user) { return ++*static_cast<int*>(user) < 5; }, &calls);
    // The report callback is null here, so the false result is the only sign of the cancellation.
    EXPECT_FALSE(ComputeAtlasLandmarkPoints(specimens, sets, progress, true, nullptr, nullptr, false, nullptr,
                                            false, nullptr));
}

TEST_F(AtlasPointsTest, InfoValuesAreTheAtlasRowsOfTheBasePlaneCorners)
{
    Make({AtlasScene::CVariant()});
    CLandmarkData& atlas = specimens[0].GetLandmarks();
    // Corners 0 and 1 are set crosswise, on single points 1 and 0, so that a result which merely
    // counted the corners would fail.
    ASSERT_TRUE(atlas.SetBasePlanePoint(0, atlas.GetSinglePoint(1).GetPointIndex()));
    ASSERT_TRUE(atlas.SetBasePlanePoint(1, atlas.GetSinglePoint(0).GetPointIndex()));
    ASSERT_TRUE(atlas.SetBasePlanePoint(2, atlas.GetPatch(0).GetPointIndices()[8]));
    ASSERT_TRUE(Run(false));
    ASSERT_EQ(4u, sets.InfoValues.size());
    EXPECT_EQ(1, sets.InfoValues[0]);
    EXPECT_EQ(0, sets.InfoValues[1]);
    // The corner lies on the patch's control point 8, which is sampled last: with duplicates left
    // out, its row is 2 + 8 + 24 = 34. The name is compared instead of the number, so the check
    // does not depend on the count of curve rows.
    EXPECT_EQ("P001-025", sets.PointSets[0].Names[static_cast<std::size_t>(sets.InfoValues[2])]);
    // Corner 3 was never set, and -1 marks it as having no row.
    EXPECT_EQ(-1, sets.InfoValues[3]);
}

TEST_F(AtlasPointsTest, UsePointsOfAPatchFollowItsEdges)
{
    Make({AtlasScene::CVariant()});
    // Duplicates are allowed, which keeps the curve's end samples and gives the 37 rows that the
    // fixed indices below count on. Use points need the full run with sliding, not the points-only
    // default.
    ASSERT_TRUE(Run(true, false, true));
    // The run stores the use points in the specimen itself, while the rows they belong to are in
    // sets; the two must have equal length, as they are matched by index.
    const CUsePointSets& use = specimens[1].GetPointSets();
    const CSpecimenPoints& rows = sets.PointSets[1];
    ASSERT_EQ(static_cast<std::size_t>(rows.Points.GetCount()), use.UsePoints.size());
    // Rows: 2 single points, 10 curve samples, 25 patch samples; slide curves: the curve, then the
    // patch's four edges and interior.
    ASSERT_EQ(6u, use.SlideCurves.size());
    EXPECT_EQ(128u, use.SlideCurves[0].size());
    EXPECT_EQ(48u * 48u, use.SlideCurves[5].size());
    // Single points stay fixed, and so do the curve's end samples in rows 2 and 11. Row 3, between
    // them, slides along slide curve 0.
    EXPECT_EQ(0, use.UsePoints[0].Slides);
    EXPECT_EQ(0, use.UsePoints[2].Slides);
    EXPECT_EQ(1, use.UsePoints[3].Slides);
    EXPECT_EQ(0, use.UsePoints[3].SlideCurve);
    EXPECT_EQ(0, use.UsePoints[11].Slides);
    for (int s = 0; s < 25; ++s)
    {
        // Patch samples start at 2 + 10 = 12 and run row by row in a 5 by 5 grid.
        const CUsePoint& u = use.UsePoints[static_cast<std::size_t>(12 + s)];
        const int row = s / 5;
        const int column = s % 5;
        // Rows are tested before columns, so a corner belongs to the first or last row's edge: s =
        // 4 (row 0, column 4) gives curve 1, not 4. s = 9 (row 1, column 4) gives 4, and s = 7
        // (row 1, column 2) is interior and gives -1.
        const int expected = row == 0 ? 1 : row == 4 ? 2 : column == 0 ? 3 : column == 4 ? 4 : -1;
        EXPECT_EQ(expected, u.SlideCurve) << s;
        // Only the four corners are fixed. Interior samples slide too, although their curve index
        // is -1, so that index must not be read as meaning a fixed point.
        EXPECT_EQ(s == 0 || s == 4 || s == 20 || s == 24 ? 0 : 1, u.Slides) << s;
        EXPECT_EQ(3, u.Primitive);
    }
}
