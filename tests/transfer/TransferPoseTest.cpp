// A landmark-free target in any pose: the atlas scan of tests/data/average-peg decimated to 10% (quadric
// decimation: none of the atlas's triangles), turned about each axis and moved. The template's pose on
// it is found from the surfaces alone; every transferred landmark is measured against its known place
// (the atlas's landmark under the same motion), as a share of the bunny's height. A nearly symmetric shape
// leaves the pose undecided, and the words say so; wrongly paired control landmarks give a wrong transfer,
// which is done only with a poor-fit note.

#include "TransferTestAtlas.h"
#include "TransferTestBunny.h"
#include "TransferTestSurface.h"

#include "transfer/SurfaceNearest.h"
#include "transfer/TransferEngineData.h"

#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

using namespace TransferTestAtlas;

// The atlas, its copies decimated to 25% (the template of the whole transfers, for speed) and to 10% (the
// targets) and the motion's centre, read and made once for every test.
struct Atlas
{
    Scan scan;
    CMesh templateMesh;
    CMesh decimated;
    float height = 0;
    Motion still; // about the atlas's vertex centroid, moved by (0.3, -0.1, 0.2)
};

const Atlas& TheAtlas()
{
    static const Atlas atlas = []
    {
        Atlas a;
        a.scan = ReadScan(kAtlas);
        a.templateMesh = Decimated(a.scan.mesh, 0.25);
        a.decimated = Decimated(a.scan.mesh, 0.1);
        a.height = Height(a.scan.mesh);
        a.still.centre = VertexCentroid(a.scan.mesh);
        a.still.move = Toolbox::CVector<float>(0.3f, -0.1f, 0.2f);
        return a;
    }();
    return atlas;
}

struct TurnCase
{
    const char* name;
    Motion motion;
};

std::vector<TurnCase> Turns(const Motion& still)
{
    std::vector<TurnCase> cases = {{"12 about y, then 8 about x", TurnAbout(0, 8, TurnAbout(1, 12, still))}};
    static const char* names[3][3] = {{"45 about x", "90 about x", "180 about x"},
                                      {"45 about y", "90 about y", "180 about y"},
                                      {"45 about z", "90 about z", "180 about z"}};
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k)
            cases.push_back({names[axis][k], TurnAbout(axis, k == 0 ? 45 : k == 1 ? 90 : 180, still)});
    return cases;
}

// The template's pose found by the transfer's set-up (scaled as the transfer scales), against the turn.
TEST(TransferPoseTest, TheTurnOfADecimatedCopyIsFoundAboutEveryAxis)
{
    const Atlas& atlas = TheAtlas();
    ASSERT_GT(atlas.decimated.GetVertexCount(), 3000);
    for (const TurnCase& c : Turns(atlas.still))
    {
        CMesh target = Moved(atlas.decimated, c.motion);
        TransferEngineData data(atlas.scan.mesh, target, {}, {}, {}, {"atlas", c.name});
        ASSERT_TRUE(data.NormaliseScale());
        data.AlignRigidlyAndWarp();
        ASSERT_TRUE(data.poseSearched) << c.name;
        CRigidPose truth;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                truth.rotation[i][j] = c.motion.rotation[i][j];
        EXPECT_LT(data.templatePose.pose.TurnTo(truth), 1.0) << c.name;
        EXPECT_TRUE(data.templatePose.decided) << c.name << ": another pose " << data.templatePose.otherTurn
                                               << " degrees away fits within " << data.templatePose.otherGap;
    }
}

// Every landmark against its known place, through the whole transfer, without control landmarks: within
// 0.5% of the height at the median and 2.5% at the largest, and no poor-fit note.
void ExpectLandsRight(const TransferOutcome& outcome, const std::vector<TransferLandmark>& known,
                      const Motion& motion, float height, const std::string& what)
{
    ASSERT_EQ(outcome.status, TransferOutcome::Status::Done) << what << ": " << outcome.why;
    ASSERT_EQ(outcome.landmarks.size(), known.size()) << what;
    const std::vector<float> misses = Misses(outcome.landmarks, known, motion);
    std::printf("%s: median %.2f%%, largest %.2f%% of the height\n", what.c_str(),
                100 * Median(misses) / height, 100 * Largest(misses) / height);
    EXPECT_LT(Median(misses), 0.005f * height) << what;
    EXPECT_LT(Largest(misses), 0.025f * height) << what;
    EXPECT_FALSE(outcome.poorFit) << what << ": " << outcome.notes;
    EXPECT_FALSE(outcome.poseUndecided) << what << ": " << outcome.notes;
}

TEST(TransferPoseTest, LandmarksLandWhereTheyBelongOnATurnedDecimatedCopy)
{
    const Atlas& atlas = TheAtlas();
    StreamTest::TempFolder folder;
    for (const TurnCase& c : {TurnCase{"180 about x", TurnAbout(0, 180, atlas.still)},
                              TurnCase{"90 about z", TurnAbout(2, 90, atlas.still)}})
    {
        CMesh target = Moved(atlas.decimated, c.motion);
        const TransferOutcome outcome = TransferLandmarks(9, atlas.templateMesh, atlas.scan.landmarks, target,
                                                          {}, {"atlas", c.name}, folder.File(""));
        ExpectLandsRight(outcome, atlas.scan.landmarks, c.motion, atlas.height, c.name);
    }
}

// A species average (of the atlas and its moved copy, at the dialog's Low resolution) as the template,
// holding the atlas's landmarks where they lie on its surface (the average is the atlas's shape on other
// triangles), transferred onto the decimated copy turned a quarter about x.
TEST(TransferPoseTest, ASpeciesAverageAsTemplateFindsTheTurnedTarget)
{
    const Atlas& atlas = TheAtlas();
    StreamTest::TempFolder folder;
    const CMesh average = AverageOfTheScans(folder.File(""), 50);
    ASSERT_GT(average.GetTriangleCount(), 0);
    const SurfaceNearest surface(average);
    std::vector<TransferLandmark> onAverage = atlas.scan.landmarks;
    for (TransferLandmark& landmark : onAverage)
        landmark.position = surface.Closest(landmark.position);
    const Motion motion = TurnAbout(0, 90, atlas.still);
    CMesh target = Moved(atlas.decimated, motion);
    const TransferOutcome outcome =
        TransferLandmarks(9, average, onAverage, target, {}, {"average", "turned"}, folder.File(""));
    ExpectLandsRight(outcome, atlas.scan.landmarks, motion, atlas.height, "average onto 90 about x");
}

// An ellipsoid with a faint bump, tessellated again and turned: half a turn about any of its axes lays it
// onto itself nearly as well, so the words say that the pose is not decided and how to fix it; three
// control landmarks on the target decide it, and the landmarks then land where they belong.
TEST(TransferPoseTest, ANearlySymmetricShapeSaysItsPoseIsUndecidedAndControlLandmarksDecideIt)
{
    CMesh shape = TransferTestSurface::Build(12, 0, false);
    for (int v = 0; v < shape.GetVertexCount(); ++v)
    {
        const Point& p = shape.GetVertex(v);
        const TransferTestSurface::Direction d =
            TransferTestSurface::Normalised({p.x / 1.5, p.y / 1.0, p.z / 0.8});
        const double bump =
            1 + 0.02 * std::exp(-((d.x - 0.6) * (d.x - 0.6) + (d.y - 0.8) * (d.y - 0.8) + d.z * d.z) / 0.05);
        shape.GetVertex(v) = Point(static_cast<float>(1.5 * bump * d.x), static_cast<float>(bump * d.y),
                                   static_cast<float>(0.8 * bump * d.z));
    }
    shape.ComputeVertexNormals();
    std::vector<TransferLandmark> landmarks;
    for (int v = 0; v < shape.GetVertexCount(); v += 97)
        landmarks.push_back({std::to_string(landmarks.size() + 1), 0, 0, shape.GetVertex(v), {0, 0, 0}});
    Motion motion = TurnAbout(2, 30, TurnAbout(1, 20, Motion{}));
    motion.move = Toolbox::CVector<float>(3, -1, 2);
    const CMesh turned = TransferTestBunny::Resplit(Moved(shape, motion));
    StreamTest::TempFolder folder;

    CMesh target = turned;
    const TransferOutcome alone =
        TransferLandmarks(9, shape, landmarks, target, {}, {"ellipsoid", "turned"}, folder.File(""));
    ASSERT_EQ(alone.status, TransferOutcome::Status::Done) << alone.why;
    EXPECT_TRUE(alone.poseUndecided) << alone.notes;
    EXPECT_NE(alone.notes.find("the target's shape does not decide the template's pose: turned "),
              std::string::npos)
        << alone.notes;
    EXPECT_NE(alone.notes.find("three or more control landmarks on the target"), std::string::npos)
        << alone.notes;

    // Three landmarks placed on the target where they belong, paired by name.
    std::vector<TransferLandmark> control;
    for (const std::size_t k : {0u, 5u, 11u})
        control.push_back({landmarks[k].name, 0, 0, motion(landmarks[k].position), {0, 0, 0}});
    target = turned;
    const TransferOutcome fixed =
        TransferLandmarks(9, shape, landmarks, target, control, {"ellipsoid", "turned"}, folder.File(""));
    ASSERT_EQ(fixed.status, TransferOutcome::Status::Done) << fixed.why;
    EXPECT_FALSE(fixed.poseUndecided) << fixed.notes;
    const std::vector<float> misses = Misses(fixed.landmarks, landmarks, motion);
    EXPECT_LT(Largest(misses), 0.08f) << fixed.notes; // the shape is 3 units long
}

// The poor-fit judgement on the same target: transferred without control landmarks the result is right
// and carries no poor-fit note (above); with three control landmarks paired the wrong way round, the pose
// they give is wrong, the landmarks land far from their places, and the transfer is done only with a
// poor-fit note.
TEST(TransferPoseTest, AWrongTransferIsDoneOnlyWithAPoorFit)
{
    const Atlas& atlas = TheAtlas();
    StreamTest::TempFolder folder;
    const Motion motion = TurnAbout(1, 45, atlas.still);
    // Three spread landmarks: the highest, the lowest and the one farthest from both along x.
    const std::vector<TransferLandmark>& known = atlas.scan.landmarks;
    std::size_t high = 0, low = 0, side = 0;
    for (std::size_t i = 0; i < known.size(); ++i)
    {
        high = known[i].position.y > known[high].position.y ? i : high;
        low = known[i].position.y < known[low].position.y ? i : low;
        side = std::abs(known[i].position.x) > std::abs(known[side].position.x) ? i : side;
    }
    const std::size_t picked[3] = {high, low, side};
    std::vector<TransferLandmark> control;
    for (int k = 0; k < 3; ++k) // each name placed where the next landmark belongs
        control.push_back(
            {known[picked[k]].name, 0, 0, motion(known[picked[(k + 1) % 3]].position), {0, 0, 0}});
    CMesh target = Moved(atlas.decimated, motion);
    const TransferOutcome outcome = TransferLandmarks(9, atlas.templateMesh, known, target, control,
                                                      {"atlas", "mislabelled"}, folder.File(""));
    ASSERT_EQ(outcome.status, TransferOutcome::Status::Done) << outcome.why;
    const std::vector<float> misses = Misses(outcome.landmarks, known, motion);
    std::printf("wrongly paired: median %.2f%% of the height\n", 100 * Median(misses) / atlas.height);
    ASSERT_GT(Median(misses), 0.05f * atlas.height) << "the pairing should have turned the template";
    EXPECT_TRUE(outcome.poorFit) << outcome.notes;
    EXPECT_NE(outcome.notes.find("poor fit: "), std::string::npos) << outcome.notes;
}

} // namespace
