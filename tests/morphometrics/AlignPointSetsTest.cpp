// Procrustes and thin-plate-spline alignment of sphere specimens: a shape under rigid motions, weights,
// failed fits, cancelling, the extra specimen, threads, and the rigid-only form.

#include "AtlasScene.h"

#include "morphometrics/AlignPointSets.h"
#include "morphometrics/AlignToWeightedAverage.h"
#include "morphometrics/ComputeAtlasLandmarkPoints.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

#include <cmath>

using CMeshBlend::CMeshData;
using Point = Toolbox::CPoint<float>;

namespace
{

// An absolute distance in model coordinates, for results that should agree up to float rounding
// and the fit's own precision.
constexpr float kTolerance = 2e-3f;

// A rotation by angle about the axis (1, 2, 3) followed by a translation.
AtlasScene::Motion RigidMotion(float angle, float tx, float ty, float tz)
{
    // Rodrigues' formula: v cos + (k x v) sin + k (k . v)(1 - cos), with k the axis divided by its
    // length, the root of 1 + 4 + 9. At angle 0 it leaves v as it is and just the translation
    // remains. The work is done in double and narrowed at the end, and the capture is by value
    // because the motion outlives this call.
    return [=](const Point& p)
    {
        const double k[3] = {1 / std::sqrt(14.0), 2 / std::sqrt(14.0), 3 / std::sqrt(14.0)};
        const double c = std::cos(angle), s = std::sin(angle);
        const double d = k[0] * p.x + k[1] * p.y + k[2] * p.z;
        const double cross[3] = {k[1] * p.z - k[2] * p.y, k[2] * p.x - k[0] * p.z, k[0] * p.y - k[1] * p.x};
        const double v[3] = {p.x, p.y, p.z};
        double r[3];
        for (int i = 0; i < 3; ++i)
            r[i] = v[i] * c + cross[i] * s + k[i] * d * (1 - c);
        return Point(static_cast<float>(r[0] + tx), static_cast<float>(r[1] + ty),
                     static_cast<float>(r[2] + tz));
    };
}

const AtlasScene::Motion kIdentity = [](const Point& p) { return p; };

float Distance(const Point& a, const Point& b)
{
    const Toolbox::CVector<float> d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Sphere specimens through the atlas point computation, ready to align.
class AlignTest : public testing::Test
{
protected:
    // Builds one specimen per motion, with specimen 0 as the atlas, pairs the others with it and
    // fills sets from them. Align needs those sets, so Make comes first unless a test fills them
    // by hand. A failed ASSERT here ends Make but not the test that called it.
    void Make(const std::vector<AtlasScene::Motion>& motions, bool curve = false, bool slide = false)
    {
        specimens = std::vector<CMeshData>(motions.size());
        for (std::size_t k = 0; k < motions.size(); ++k)
            AtlasScene::MakeSphereSpecimen(specimens[k],
                                           k == 0 ? "atlas.ply" : "s" + std::to_string(k) + ".ply",
                                           motions[k], curve, k == 0 ? 0.5f : 0.35f);
        for (std::size_t k = 1; k < motions.size(); ++k)
            AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
        sets = CLandmarkPointSets();
        ASSERT_TRUE(ComputeAtlasLandmarkPoints(specimens, sets, CProgressManager(), false, nullptr, nullptr,
                                               slide, nullptr, false, Recorder()));
    }
    // The lambda holds this, so it must not outlive the fixture. Messages from Make and Align
    // gather in the same list until a test clears it.
    ReportFunction Recorder()
    {
        return [this](const std::string& text) { messages.push_back(text); };
    }
    // Runs on the fixture's own sets, meshes and reference, so a second call in one test starts
    // from what the first one left there.
    bool Align(const std::vector<float>& weights, const CProgressManager& progress = CProgressManager(),
               int threads = 1, bool slide = false)
    {
        CAlignmentOptions options;
        options.report = Recorder();
        options.threadCount = threads;
        return AlignPointSets(specimens, weights, sets, meshes, reference, progress, nullptr, nullptr, slide,
                              7, options);
    }

    std::vector<CMeshData> specimens;
    CLandmarkPointSets sets;
    std::vector<CMesh> meshes;
    CSimplePointSet reference;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(AlignTest, OneShapeUnderRigidMotionsAlignsOntoItself)
{
    Make({kIdentity, RigidMotion(0.7f, 3, -2, 1), RigidMotion(-2.1f, -5, 0, 4)});
    ASSERT_TRUE(Align({1, 1, 1}));
    ASSERT_EQ(3u, meshes.size());
    for (std::size_t k = 1; k < 3; ++k)
    {
        ASSERT_EQ(meshes[0].GetVertexCount(), meshes[k].GetVertexCount());
        ASSERT_EQ(specimens[k].GetMesh().GetTriangleCount(), meshes[k].GetTriangleCount());
        // Vertices can be compared index by index because the specimens come from the same sphere,
        // moved differently. A sample of one in 17 is enough for rigid motions.
        for (int v = 0; v < meshes[0].GetVertexCount(); v += 17)
            EXPECT_NEAR(0.0f, Distance(meshes[0].GetVertex(v), meshes[k].GetVertex(v)), kTolerance)
                << k << " " << v;
    }
    // The optimum is the shape itself: its distances are those of the atlas's landmarks.
    ASSERT_EQ(sets.PointSets[0].Points.GetCount(), reference.GetCount());
    // The reference may lie in another pose than the atlas's landmarks, so distances from point 0
    // are compared instead of coordinates; a rigid motion leaves them unchanged.
    for (int i = 1; i < reference.GetCount(); ++i)
        EXPECT_NEAR(Distance(*sets.PointSets[0].Points.GetPoint(0), *sets.PointSets[0].Points.GetPoint(i)),
                    Distance(*reference.GetPoint(0), *reference.GetPoint(i)), kTolerance);
    EXPECT_TRUE(messages.empty());
}

TEST_F(AlignTest, WeightsOneAndZeroGiveTheFirstSpecimensShape)
{
    // The second specimen is stretched along x: a different shape.
    Make({kIdentity, [](const Point& p) { return Point(1.6f * p.x, p.y, 0.7f * p.z); }});
    ASSERT_TRUE(Align({1, 0}));
    const CSimplePointSet& first = sets.PointSets[0].Points;
    // Checking the distance of each pair of points, not just those from point 0, fixes the whole
    // shape up to a mirror image, whatever pose the reference has.
    for (int i = 0; i < first.GetCount(); ++i)
        for (int j = i + 1; j < first.GetCount(); ++j)
            EXPECT_NEAR(Distance(*first.GetPoint(i), *first.GetPoint(j)),
                        Distance(*reference.GetPoint(i), *reference.GetPoint(j)), kTolerance);
    // Both outputs take that shape: mesh 1 equals mesh 0 wherever the spline interpolates exactly, so the
    // two warped meshes are close everywhere on this smooth shape.
    float worst = 0;
    for (int v = 0; v < meshes[0].GetVertexCount(); ++v)
        worst = std::max(worst, Distance(meshes[0].GetVertex(v), meshes[1].GetVertex(v)));
    EXPECT_LT(worst, 0.25f);
}

TEST_F(AlignTest, UnequalPointCountsFailTheFirstFit)
{
    CLandmarkPointSets manual;
    specimens = std::vector<CMeshData>(2);
    manual.PointSets.resize(2);
    manual.MeshVertices.resize(2);
    for (int k = 0; k < 2; ++k)
    {
        AtlasScene::MakePlane(specimens[static_cast<std::size_t>(k)].GetMesh());
        // Specimen 0 gets 13 points and specimen 1 gets 12, the counts the message below reports.
        // Point 7, for example, lies at (3, 1, 1).
        for (int i = 0; i < 13 - k; ++i)
            manual.PointSets[static_cast<std::size_t>(k)].Points.AddPoint(
                Point(static_cast<float>(i % 4), static_cast<float>(i / 4), static_cast<float>(i % 3)), false,
                0);
        for (int v = 0; v < specimens[static_cast<std::size_t>(k)].GetMesh().GetVertexCount(); ++v)
            manual.MeshVertices[static_cast<std::size_t>(k)].AddPoint(
                specimens[static_cast<std::size_t>(k)].GetMesh().GetVertex(v), false, 0);
    }
    sets = manual;
    // Five empty meshes and one reference point serve as marks: after the failed run the mesh
    // count is still 5, while the reference has been emptied.
    meshes.resize(5);
    reference.AddPoint(Point(1, 1, 1), false, 0);
    EXPECT_FALSE(Align({1, 1}));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ("Horns setmapping failed: 1 (LM 12 | LM0 13)", messages[0]);
    EXPECT_EQ(5u, meshes.size());
    EXPECT_EQ(0, reference.GetCount());
    // The rigid-only form reports the same and leaves the record alone.
    messages.clear();
    // This must be a copy, since a reference would follow any change the call makes to the set.
    const CSimplePointSet before = sets.PointSets[1].Points;
    EXPECT_FALSE(AlignToWeightedAverage(specimens, {1, 1}, sets, Recorder()));
    // The rigid-only form adds a second, general message after that of the failed fit.
    EXPECT_EQ((std::vector<std::string>{"Horns setmapping failed: 1 (LM 12 | LM0 13)", "something wrong"}),
              messages);
    EXPECT_EQ(*before.GetPoint(3), *sets.PointSets[1].Points.GetPoint(3));
}

TEST_F(AlignTest, CancelDuringConversionStillSucceedsWithTheRestEmpty)
{
    Make({kIdentity, RigidMotion(0.4f, 1, 1, 1), RigidMotion(1.0f, 0, 2, 0)});
    struct State
    {
        bool converting = false;
        std::vector<std::string> texts;
    } state;
    CProgressManager progress;
    // The message callback notes the stage texts in order and raises the flag when conversion
    // begins. The progress callback below reads that flag and asks for a cancel by returning
    // false, so the earlier stages run undisturbed.
    progress.SetMessageCallback(
        [](const char* text, void* user)
        {
            auto* s = static_cast<State*>(user);
            s->texts.push_back(text);
            s->converting = std::string(text) == "Converting pointsets to meshes...";
            return true;
        },
        &state);
    progress.SetProgressCallback([](int, int, void* user) { return !static_cast<State*>(user)->converting; },
                                 &state);
    ASSERT_TRUE(Align({1, 1, 1}, progress));
    const std::vector<std::string> texts = {
        "Computing alignment optimum...", "Aligning mesh points to optimum weighted average...",
        "Performing thin plate spline alignment...", "Converting pointsets to meshes..."};
    EXPECT_EQ(texts, state.texts);
    // The vector keeps one entry per specimen even after the cancel. The first mesh was converted
    // before it took effect; the last stays empty.
    ASSERT_EQ(3u, meshes.size());
    EXPECT_GT(meshes[0].GetVertexCount(), 0);
    EXPECT_EQ(0, meshes[2].GetVertexCount());

    // A cancel before the conversion fails the run and leaves the outputs alone.
    state = State();
    // Just the report of step 2 out of 10 returns false, which cancels the run at that point. This
    // callback ignores its user pointer, hence the nullptr.
    progress.SetProgressCallback([](int step, int total, void*) { return !(step == 2 && total == 10); },
                                 nullptr);
    std::vector<CMesh> kept = meshes;
    EXPECT_FALSE(Align({1, 1, 1}, progress));
    EXPECT_EQ(kept.size(), meshes.size());
    // The reference is emptied by the cancelled run, as it is after a failed fit.
    EXPECT_EQ(0, reference.GetCount());
}

TEST_F(AlignTest, ExtraSpecimenGivesOneMeshAndThreadsGiveTheSameResult)
{
    Make({kIdentity, [](const Point& p) { return Point(1.3f * p.x, p.y, p.z); }, RigidMotion(2.0f, 1, 0, 0)});
    ASSERT_TRUE(Align({1, 1, 1}, CProgressManager(), 1));
    // A copy is needed because the next Align writes to the same meshes.
    const std::vector<CMesh> single = meshes;
    ASSERT_TRUE(Align({1, 1, 1}, CProgressManager(), 4));
    // The comparison is exact, without a tolerance: the way the work is split among threads must
    // not change a single bit of a coordinate's value.
    for (std::size_t k = 0; k < single.size(); ++k)
        for (int v = 0; v < single[k].GetVertexCount(); ++v)
            ASSERT_EQ(single[k].GetVertex(v), meshes[k].GetVertex(v)) << k << " " << v;

    // The third specimen as the extra of the first two.
    std::vector<CMeshData> two(2);
    AtlasScene::MakeSphereSpecimen(two[0], "atlas.ply", kIdentity);
    AtlasScene::MakeSphereSpecimen(two[1], "s1.ply",
                                   [](const Point& p) { return Point(1.3f * p.x, p.y, p.z); });
    CMeshData extra;
    AtlasScene::MakeSphereSpecimen(extra, "s2.ply", RigidMotion(2.0f, 1, 0, 0));
    AtlasScene::MirrorPairs(two[1].GetLandmarks(), two[0].GetLandmarks());
    // The extra is paired with the atlas like an ordinary specimen, although it stays out of the
    // vector that is averaged.
    AtlasScene::MirrorPairs(extra.GetLandmarks(), two[0].GetLandmarks());
    CLandmarkPointSets twoSets;
    CLandmarkPointSets extraSets;
    ASSERT_TRUE(ComputeAtlasLandmarkPoints(two, twoSets, CProgressManager(), false, &extra, &extraSets, false,
                                           nullptr, false, Recorder()));
    ASSERT_EQ(1u, extraSets.PointSets.size());
    ASSERT_EQ(1u, extraSets.InverseScales.size());
    CAlignmentOptions options;
    options.report = Recorder();
    // The weights cover the two averaged specimens and the extra has none. With an extra given,
    // meshes ends up holding that one result instead of a mesh per specimen, even though it held
    // three before.
    ASSERT_TRUE(AlignPointSets(two, {1, 1}, twoSets, meshes, reference, CProgressManager(), &extra,
                               &extraSets, false, 0, options));
    ASSERT_EQ(1u, meshes.size());
    EXPECT_EQ(extra.GetMesh().GetTriangleCount(), meshes[0].GetTriangleCount());
    EXPECT_EQ(extra.GetMesh().GetVertexCount(), meshes[0].GetVertexCount());
}

TEST_F(AlignTest, RigidOnlyFormAlignsTheRecordInPlace)
{
    Make({kIdentity, RigidMotion(0.9f, 2, 3, 4)});
    // This form has no output arguments: sets is both the input and the result, so the points are
    // read from it after the call.
    ASSERT_TRUE(AlignToWeightedAverage(specimens, {1, 1}, sets, Recorder()));
    const CSimplePointSet& a = sets.PointSets[0].Points;
    const CSimplePointSet& b = sets.PointSets[1].Points;
    // Coordinates are compared directly here, not distances within a set, because both sets should
    // now lie in one common frame.
    for (int i = 0; i < a.GetCount(); ++i)
        EXPECT_NEAR(0.0f, Distance(*a.GetPoint(i), *b.GetPoint(i)), kTolerance) << i;
    // One mesh vertex is checked as well, to show that the recorded vertices were moved along with
    // the landmark points.
    EXPECT_NEAR(0.0f, Distance(*sets.MeshVertices[0].GetPoint(9), *sets.MeshVertices[1].GetPoint(9)),
                kTolerance);
}
