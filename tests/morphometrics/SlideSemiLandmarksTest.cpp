// Semi-landmark sliding between Procrustes passes: which energy judges a step, points kept on the surface,
// rejected steps, the diagnostics folder and a whole sliding alignment.

#include "AtlasScene.h"

#include "morphometrics/AlignPointSets.h"
#include "morphometrics/CProcrustesAlignment.h"
#include "morphometrics/CSpecimenAlignment.h"
#include "morphometrics/ComputeAtlasLandmarkPoints.h"
#include "morphometrics/SlideSemiLandmarks.h"
#include "blobs/CLandmarkRecordSet.h"

#include "toolbox/CProgressManager.h"
#include "platform/Random.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using CMeshBlend::CMeshData;
using Point = Toolbox::CPoint<float>;

namespace
{

const AtlasScene::Motion kIdentity = [](const Point& p) { return p; };

// The atlas and one specimen with a curve whose middle point lies off centre, through the atlas point
// computation with sliding, and one Procrustes pass.
class SlideTest : public testing::Test
{
protected:
    void SetUp() override
    {
        specimens = std::vector<CMeshData>(2);
        AtlasScene::MakeSphereSpecimen(specimens[0], "atlas.ply", kIdentity, true, 0.5f);
        AtlasScene::MakeSphereSpecimen(
            specimens[1], "s1.ply", [](const Point& p) { return Point(p.x + 2, p.y, p.z); }, true, 0.3f);
        AtlasScene::MirrorPairs(specimens[1].GetLandmarks(), specimens[0].GetLandmarks());
        ASSERT_TRUE(ComputeAtlasLandmarkPoints(specimens, sets, CProgressManager(), false, nullptr, nullptr,
                                               true, nullptr, false, Recorder()));
        for (std::size_t k = 0; k < 2; ++k)
            work.emplace_back(specimens[k], sets.PointSets[k], sets.MeshVertices[k], true);
        CProcrustesAlignment procrustes(work, 2, weights, progress, report, true, 1);
        ASSERT_EQ(CProcrustesAlignment::Result::Done, procrustes.AlignInitial());
        ASSERT_EQ(CProcrustesAlignment::Result::Done, procrustes.ComputeOptimum());
        ASSERT_EQ(CProcrustesAlignment::Result::Done, procrustes.AlignToOptimum());
        optimum = procrustes.GetOptimum();
    }
    ReportFunction Recorder()
    {
        return [this](const std::string& text) { messages.push_back(text); };
    }

    std::vector<CMeshData> specimens;
    CLandmarkPointSets sets;
    std::vector<CSpecimenAlignment> work;
    std::vector<float> weights{1, 1};
    CProgressManager progress;
    ReportFunction report;
    CSimplePointSet optimum;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(SlideTest, AKeptSlideMovesOnlySlidingPointsAndKeepsThemOnTheSurface)
{
    CSpecimenAlignment& s = work[1];
    const CSimplePointSet before = s.source;
    ASSERT_TRUE(SlideSemiLandmarks(s, optimum, 1, 7, 0, Recorder()));
    // The surface in the normalised frame: a sphere around the vertex centroid.
    float spread = 0;
    Point centre;
    sets.MeshVertices[1].GetCentroidAndSpread(spread, centre);
    const float radius = std::sqrt(spread);
    const auto& use = specimens[1].GetPointSets().UsePoints;
    int moved = 0;
    for (int i = 0; i < s.source.GetCount(); ++i)
    {
        const Toolbox::CVector<float> d = *s.source.GetPoint(i) - centre;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        EXPECT_NEAR(radius, distance, 0.02f * radius) << i;
        // Points that do not slide only go through the fit and back.
        const Toolbox::CVector<float> shift = *s.source.GetPoint(i) - *before.GetPoint(i);
        const bool same = std::sqrt(shift.x * shift.x + shift.y * shift.y + shift.z * shift.z) < 1e-5f;
        if (!use[static_cast<std::size_t>(i)].Slides)
        {
            EXPECT_TRUE(same) << i;
        }
        moved += same ? 0 : 1;
    }
    EXPECT_GT(moved, 0);
    EXPECT_FLOAT_EQ(0.5f, s.stepFactor);
}

TEST_F(SlideTest, ARejectedSlideKeepsTheLandmarksAndLowersTheStep)
{
    // With no point allowed to slide, the sliding step fails.
    for (CUsePoint& u : specimens[1].GetPointSets().UsePoints)
        u.Slides = 0;
    CSpecimenAlignment& s = work[1];
    const CSimplePointSet source = s.source;
    const CSimplePointSet aligned = s.aligned;
    StreamTest::TempFolder folder;
    setenv("TESSOREL_DIAGNOSTICS", folder.File("").c_str(), 1);
    EXPECT_FALSE(SlideSemiLandmarks(s, optimum, 1, 7, 0, Recorder()));
    EXPECT_FALSE(SlideSemiLandmarks(s, optimum, 1, 7, 1, Recorder()));
    unsetenv("TESSOREL_DIAGNOSTICS");
    EXPECT_FLOAT_EQ(0.5f / 1.5f / 1.5f, s.stepFactor);
    for (int i = 0; i < source.GetCount(); ++i)
    {
        EXPECT_EQ(*source.GetPoint(i), *s.source.GetPoint(i)) << i;
        EXPECT_EQ(*aligned.GetPoint(i), *s.aligned.GetPoint(i)) << i;
    }
    std::ifstream file(folder.File("1_7_bending_energy.txt"));
    std::string first, second;
    std::getline(file, first);
    std::getline(file, second);
    EXPECT_EQ(0u, first.find("0: ")) << first;
    EXPECT_NE(std::string::npos, first.find(" -> Couldn't jiggle for some reason")) << first;
    EXPECT_EQ(0u, second.find("1: ")) << second;
    EXPECT_FALSE(std::filesystem::exists(folder.File("1_7_0_begin.comp")))
        << "record sets of kept slides only";
}

// A kept slide with a diagnostics folder writes three record sets: the aligned mesh, the landmarks before,
// unprojected and after, each with two half-transparent ticks of length 0.01 along its direction.
TEST_F(SlideTest, AKeptSlideWritesItsRecordSets)
{
    CSpecimenAlignment& s = work[1];
    const CSimplePointSet before = s.aligned;
    StreamTest::TempFolder folder;
    setenv("TESSOREL_DIAGNOSTICS", folder.File("").c_str(), 1);
    const bool kept = SlideSemiLandmarks(s, optimum, 1, 7, 2, Recorder());
    unsetenv("TESSOREL_DIAGNOSTICS");
    ASSERT_TRUE(kept);
    const int n = before.GetCount();
    for (const char* stage : {"begin", "unprojected", "end"})
    {
        SCOPED_TRACE(stage);
        CLandmarkRecordSet set;
        std::string error;
        ASSERT_TRUE(set.LoadFile(folder.File(std::string("1_7_2_") + stage + ".comp"), error)) << error;
        ASSERT_EQ(1u, set.meshes.size());
        EXPECT_EQ(static_cast<std::size_t>(specimens[1].GetMesh().GetVertexCount()),
                  set.meshes[0].vertices.size());
        EXPECT_EQ(static_cast<std::size_t>(specimens[1].GetMesh().GetTriangleCount()),
                  set.meshes[0].triangles.size());
        EXPECT_EQ(s.vertices.GetPoint(0)->x, set.meshes[0].vertices[0].x) << "the aligned vertices";
        ASSERT_EQ(static_cast<std::size_t>(n), set.points.size());
        ASSERT_EQ(2u * n, set.segments.size());
        for (int i = 0; i < n; ++i)
        {
            const CPointRecord& p = set.points[static_cast<std::size_t>(i)];
            EXPECT_EQ(6, p.c);
            if (std::string(stage) == "begin")
            {
                EXPECT_EQ(before.GetPoint(i)->x, p.x) << i;
            }
            if (std::string(stage) == "end")
            {
                EXPECT_EQ(s.aligned.GetPoint(i)->x, p.x) << i;
            }
            const CTwoPointRecord& plus = set.segments[2 * static_cast<std::size_t>(i)];
            const CTwoPointRecord& minus = set.segments[2 * static_cast<std::size_t>(i) + 1];
            EXPECT_EQ(0.5f, plus.header.alpha);
            EXPECT_EQ(p.x, plus.first.x);
            const float dx = plus.second.x - p.x, dy = plus.second.y - p.y, dz = plus.second.z - p.z;
            const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
            EXPECT_TRUE(std::abs(length - 0.01f) < 1e-4f || length == 0.0f) << i << ": " << length;
            EXPECT_NEAR(p.x - dx, minus.second.x, 1e-6f) << i;
        }
    }
}

TEST(SlidingEnergyTest, TheEnergyTheSlideMinimisesJudges)
{
    // Look for a step that lowers the energy of the spline from the optimum onto the configuration and
    // raises that of the spline the other way; the judgement must follow the first.
    Platform::CRandom15 random(11);
    auto jitter = [&](float scale) { return scale * (static_cast<float>(random.Next()) / 32767.0f - 0.5f); };
    int found = 0;
    for (int attempt = 0; attempt < 400 && found < 3; ++attempt)
    {
        CSimplePointSet optimum, before, after;
        for (int i = 0; i < 8; ++i)
        {
            const Point p(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1),
                          static_cast<float>(i >> 2));
            optimum.AddPoint(p, false, 0);
            const Point b(p.x + jitter(0.4f), p.y + jitter(0.4f), p.z + jitter(0.4f));
            before.AddPoint(b, false, 0);
            after.AddPoint(Point(b.x + jitter(0.2f), b.y + jitter(0.2f), b.z + jitter(0.2f)), false, 0);
        }
        const bool lowersMinimised = SlidingEnergy(optimum, after) < SlidingEnergy(optimum, before);
        const bool raisesOther = SlidingEnergy(after, optimum) > SlidingEnergy(before, optimum);
        if (lowersMinimised && raisesOther)
        {
            ++found;
            EXPECT_TRUE(IsSlideEnergyAccepted(optimum, before, after));
            EXPECT_FALSE(IsSlideEnergyAccepted(optimum, after, before));
        }
    }
    EXPECT_EQ(3, found);
}

TEST_F(SlideTest, AlignmentWithSlidingGivesFiniteMeshes)
{
    std::vector<CMesh> meshes;
    CSimplePointSet reference;
    CAlignmentOptions options;
    options.report = Recorder();
    ASSERT_TRUE(AlignPointSets(specimens, weights, sets, meshes, reference, CProgressManager(), nullptr,
                               nullptr, true, 0, options));
    ASSERT_EQ(2u, meshes.size());
    for (const CMesh& mesh : meshes)
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            ASSERT_TRUE(std::isfinite(mesh.GetVertex(v).x) && std::isfinite(mesh.GetVertex(v).z)) << v;
    EXPECT_TRUE(messages.empty()) << messages.front();
}


// A slide that snaps semi-landmarks onto a fixed landmark (here every point of the curve list is one of
// the curve's ends) is rejected and leaves no two landmarks in one place.
TEST_F(SlideTest, ASlideThatPutsTwoLandmarksInOnePlaceIsRejected)
{
    CSpecimenAlignment& s = work[1];
    const auto& names = sets.PointSets[1].Names;
    const auto row = [&](const std::string& name)
    { return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin()); };
    ASSERT_LT(row("C001-010"), s.aligned.GetCount());
    ASSERT_EQ(1u, s.alignedCurves.size());
    s.alignedCurves[0] = {*s.aligned.GetPoint(row("C001-001")), *s.aligned.GetPoint(row("C001-010"))};
    const CSimplePointSet aligned = s.aligned;
    StreamTest::TempFolder folder;
    setenv("TESSOREL_DIAGNOSTICS", folder.File("").c_str(), 1);
    EXPECT_FALSE(SlideSemiLandmarks(s, optimum, 1, 7, 0, Recorder()));
    unsetenv("TESSOREL_DIAGNOSTICS");
    std::ifstream file(folder.File("1_7_bending_energy.txt"));
    std::string line;
    std::getline(file, line);
    EXPECT_NE(std::string::npos, line.find("Two landmarks in one place")) << line;
    for (int i = 0; i < aligned.GetCount(); ++i)
        EXPECT_EQ(*aligned.GetPoint(i), *s.aligned.GetPoint(i)) << i;
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Two landmarks in one place in the reference and the specimen: nothing slides, and the one message names
// both landmarks and the specimen (the same words every step, so a run shows it once).
TEST_F(SlideTest, TwoLandmarksInOnePlaceAreNamedWithTheSpecimen)
{
    CSpecimenAlignment& s = work[1];
    optimum.SetPoint(5, *optimum.GetPoint(4));
    s.aligned.SetPoint(5, *s.aligned.GetPoint(4));
    EXPECT_FALSE(SlideSemiLandmarks(s, optimum, 1, 7, 0, Recorder()));
    EXPECT_FALSE(SlideSemiLandmarks(s, optimum, 1, 7, 1, Recorder()));
    const std::string expected = "Semi-landmarks were not slid: the landmarks " + sets.PointSets[1].Names[4] +
                                 " and " + sets.PointSets[1].Names[5] + " lie in one place: s1.ply";
    EXPECT_EQ((std::vector<std::string>{expected, expected}), messages);
    // Only the reference's repeat: the specimen is not named.
    messages.clear();
    CSpecimenAlignment& atlas = work[0];
    EXPECT_FALSE(SlideSemiLandmarks(atlas, optimum, 0, 7, 0, Recorder()));
    EXPECT_TRUE(messages.empty()) << messages.front();
}
