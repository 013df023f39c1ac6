/*
 * Checks COpenMeshWrapper and the matching passes of TransferEngineData on small square grids
 * whose results can be worked out by hand. The wrapper tests move vertices, turn match records
 * into targets and weights, then fit and deform. The engine tests place a target grid 0.5 above
 * the template and call ComputeInitialMatchings before any other pass. They then edit or read
 * vertexMatches directly, since the passes leave their results there. In those records kind 0 is a
 * free match, -1 an anchor, -2 a vertex left out and 1 a vertex without a match.
 */
#include "transfer/COpenMeshWrapper.h"
#include "transfer/TransferEngineData.h"

#include "TransferTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Toolbox::CPoint;
using Toolbox::CVector;

TEST(SurfaceWrapperTest, HoldsEveryTemplateVertexAndMovesThemInBothSurfaces)
{
    const CMesh grid = MakeGridMesh(4, 1.0f);
    COpenMeshWrapper plain(grid, grid, {}, std::vector<float>(16, 20.5f));
    // A 4 x 4 grid has 16 vertices. This constructor takes a list of floats and leaves the wrapper
    // without a fitter.
    EXPECT_EQ(plain.GetCount(), 16);
    EXPECT_FALSE(plain.HasFitter());

    COpenMeshWrapper wrapper(grid, grid, {}, 1.0f, nullptr);
    ASSERT_EQ(wrapper.GetCount(), 16);
    wrapper.SetPoint(5, CPoint<float>(0.25f, 0.5f, 0.75f));
    CPoint<float> p;
    ASSERT_TRUE(wrapper.GetVertexPosition(p, 5));
    EXPECT_EQ(p, CPoint<float>(0.25f, 0.5f, 0.75f));
    CVector<float> n;
    // Valid indices run from 0 to 15, so 16 is one past the end and -1 lies before the start; both
    // must be refused with false.
    EXPECT_FALSE(wrapper.GetVertexPosition(p, 16));
    EXPECT_FALSE(wrapper.GetVertexNormal(n, -1));
    // The copy starts with vertex 5 unmoved, so the new position can only have come from the
    // wrapper.
    CMesh copy = grid;
    ASSERT_TRUE(wrapper.CopyToMesh(copy));
    EXPECT_EQ(copy.GetVertex(5), CPoint<float>(0.25f, 0.5f, 0.75f));
}

TEST(SurfaceWrapperTest, MovingAllVerticesAtOnceEqualsMovingThemOneByOne)
{
    const CMesh grid = MakeGridMesh(5, 1.0f);
    CMesh bent = MakeGridMesh(5, 1.0f, [](float x, float y) { return 0.1f * x * x - 0.05f * x * y; });
    TransferParameters parameters;
    parameters.smoothingScale = 0.75f;
    COpenMeshWrapper single(grid, grid, {}, 1.0f, &parameters), whole(grid, grid, {}, 1.0f, &parameters);
    for (int i = 0; i < bent.GetVertexCount(); ++i)
        single.SetPoint(i, bent.GetVertex(i));
    // The vertex-by-vertex route needs this sync after its last move, while SetPointsAndSync does
    // both in one call.
    single.SyncTexturedMesh();
    whole.SetPointsAndSync(bent);
    // Match every vertex to a point above it; both wrappers must fit and deform identically.
    std::vector<MatchRecord> records(25);
    for (int k = 0; k < 25; ++k)
    {
        const CPoint<float>& v = bent.GetVertex(k);
        // On the 5 x 5 grid k % 6 == 0 picks vertices 0, 6, 12, 18 and 24, the diagonal, as
        // anchors. The other 20 become free matches.
        records[k].Set(k, k, CPoint<float>(v.x, v.y, v.z + 0.2f), {0, 0, 1}, {0, 0, 1}, 0.5f, 2.0f,
                       k % 6 == 0 ? -1 : 0);
    }
    CMesh a = grid, b = grid;
    for (COpenMeshWrapper* wrapper : {&single, &whole})
    {
        COpenMeshWrapper::Points model, matched, inner, anchors;
        // The fit and the deformation take no arguments and work from what this call stores in the
        // wrapper, so it has to come first.
        wrapper->BuildCorrespondences(records, model, matched, inner, anchors);
        ASSERT_TRUE(wrapper->RunTexturedFit());
        wrapper->DeformToTargets();
        wrapper->CopyToMesh(wrapper == &single ? a : b);
    }
    for (int i = 0; i < 25; ++i)
    {
        EXPECT_EQ(a.GetVertex(i), b.GetVertex(i)) << i;
        // Without this check two wrappers that both failed to move would also compare equal.
        EXPECT_NE(a.GetVertex(i), bent.GetVertex(i)) << i;
        CVector<float> n, m;
        ASSERT_TRUE(single.GetVertexNormal(n, i) && whole.GetVertexNormal(m, i));
        EXPECT_EQ(n, m) << i;
    }
}

TEST(SurfaceWrapperTest, CorrespondencesTakeOneEntryPerRecordByKind)
{
    const CMesh grid = MakeGridMesh(3, 1.0f);
    COpenMeshWrapper wrapper(grid, grid, {}, 1.0f, nullptr);
    COpenMeshWrapper::Points model, matched, inner, anchors;
    EXPECT_EQ(wrapper.BuildCorrespondences({}, model, matched, inner, anchors), 0);
    EXPECT_TRUE(wrapper.GetTargetPoints().empty());

    // One record per kind -2, -1, 0, 1, 2 on vertices 0..4; the kind-0 record uses its second candidate.
    std::vector<MatchRecord> records(5);
    const int kinds[5] = {-2, -1, 0, 1, 2};
    for (int k = 0; k < 5; ++k)
    {
        // The weights 0.1 * k and 1 + k differ for each record, so the weight lists checked below
        // show which records went into them.
        records[k].Set(k, k, CPoint<float>(float(k), 10, 0), {0, 0, 1}, {0, 0, 1}, 0.1f * k, 1.0f + k,
                       kinds[k]);
        records[k].kind = kinds[k];
    }
    records[2].secondPosition = CPoint<float>(7, 8, 9);
    // The real part comes first, so this is a half turn about x, recognised below by its x
    // component of 1.
    records[2].secondOrientation = Quaternion(0, 1, 0, 0);
    records[2].useSecondCandidate = true;

    ASSERT_EQ(wrapper.BuildCorrespondences(records, model, matched, inner, anchors), 5);
    const auto& targets = wrapper.GetTargetPoints();
    const auto& orientations = wrapper.GetTargetOrientations();
    ASSERT_EQ(targets.size(), 5u);
    ASSERT_EQ(orientations.size(), 5u);
    // Kinds -2 and 1 keep their slot but get a zero position and the identity rotation. The
    // record's y was 10, so a y of 0 proves that its position was not taken over.
    for (const int k : {0, 3})
    {
        EXPECT_EQ(targets[k].position[0], 0.0f);
        EXPECT_EQ(targets[k].position[1], 0.0f);
        EXPECT_EQ(orientations[k].orientation.w, 1.0f);
    }
    EXPECT_EQ(targets[2].position[0], 7.0f);
    EXPECT_EQ(orientations[2].orientation.x, 1.0f);
    EXPECT_EQ(targets[4].position[0], 4.0f);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(targets[k].kind, kinds[k]);
    // Weights exist only for kinds -1, 0 and 2, here records 1, 2 and 4. The lists are therefore
    // shorter than the target list and cannot be indexed by target.
    EXPECT_EQ(wrapper.GetOrientationWeights(), (std::vector<float>{0.1f, 0.2f, 0.4f}));
    EXPECT_EQ(wrapper.GetPositionWeights(), (std::vector<float>{2.0f, 3.0f, 5.0f}));
    // Kind -2 fills inner, kind -1 fills anchors, and kind 0 fills model and matched as a pair.
    // Kinds 1 and 2 appear in none of the four lists.
    EXPECT_EQ(inner, COpenMeshWrapper::Points{grid.GetVertex(0)});
    EXPECT_EQ(anchors, COpenMeshWrapper::Points{grid.GetVertex(1)});
    EXPECT_EQ(model, COpenMeshWrapper::Points{grid.GetVertex(2)});
    EXPECT_EQ(matched, COpenMeshWrapper::Points{CPoint<float>(7, 8, 9)});
}

// Engine data over a grid onto a copy lifted by 0.5, set up for the passes.
struct LiftedGrid : ::testing::Test
{
    CMesh grid = MakeGridMesh(8, 1.0f);
    CMesh target = MakeGridMesh(8, 1.0f, [](float, float) { return 0.5f; });
};

TEST_F(LiftedGrid, RotationSmoothingMovesALoneMatchHalfWayBackPerSweep)
{
    TransferEngineData data(grid, target, {}, {}, {}, {"a", "b"});
    data.ComputeInitialMatchings(false);
    data.vertexMatches.assign(64, MatchRecord());
    // Blank records for all 64 vertices make vertex 27, in the inside of the grid, the only match.
    for (int i = 0; i < 64; ++i)
        data.vertexMatches[i].Reset(i, false);
    const CPoint<float> v = data.committedMesh->GetVertex(27);
    data.vertexMatches[27].Set(27, -1, CPoint<float>(v.x, v.y, v.z + 1), {0, 0, 1}, {0, 0, 1}, 1, 1, 0);
    data.SmoothRotations();
    const MatchRecord& record = data.vertexMatches[27];
    EXPECT_TRUE(record.useSecondCandidate);
    // The match starts 1 above its vertex and is halved by each sweep, so 1/32 means five sweeps:
    // 1/2, 1/4, 1/8, 1/16, 1/32.
    EXPECT_NEAR(record.secondPosition.z - v.z, 1.0f / 32, 1e-6f);
    EXPECT_FALSE(data.vertexMatches[26].useSecondCandidate);
}

TEST_F(LiftedGrid, SurfaceMatchingFindsTheFacingTargetAndLeavesOpposedVerticesUnmatched)
{
    // A finer lifted grid over the same square: no sampled pairs, so the template stays 0.5 below it.
    target = MakeGridMesh(9, 7.0f / 8, [](float, float) { return 0.5f; });
    TransferEngineData data(grid, target, {}, {}, {}, {"a", "b"});
    data.ComputeInitialMatchings(true);
    data.MatchToTarget();
    // Every template vertex faces the lifted grid straight above it.
    int matched = 0;
    for (const MatchRecord& record : data.vertexMatches)
        if (record.matched)
        {
            ++matched;
            EXPECT_EQ(record.kind, 0);
            const CPoint<float>& v = data.workingMesh.GetVertex(record.templateVertex);
            EXPECT_NEAR(record.firstPosition.x, v.x, 1e-4f);
            EXPECT_NEAR(record.firstPosition.y, v.y, 1e-4f);
            EXPECT_NEAR(record.firstPosition.z - v.z, 0.5f, 1e-4f); // centroids keep their places
        }
    // The checks in the loop run only for matched records, so the count is what proves that no
    // vertex was skipped.
    EXPECT_EQ(matched, 64);

    // A target facing the other way matches nothing.
    CMesh flipped = target;
    for (int t = 0; t < flipped.GetTriangleCount(); ++t)
    {
        // Swapping the last two corners reverses the winding. The normals have to be recomputed
        // afterwards, or they would still point the old way.
        const int order[3] = {0, 2, 1};
        flipped.GetTriangle(t).Permute(order);
    }
    flipped.ComputeVertexNormals();
    TransferEngineData opposed(grid, flipped, {}, {}, {}, {"a", "b"});
    opposed.ComputeInitialMatchings(true);
    opposed.MatchToTarget();
    for (const MatchRecord& record : opposed.vertexMatches)
        EXPECT_EQ(record.kind, 1);
}

TEST_F(LiftedGrid, LaterTranslationPassesKeepAnchorsAndRematchOnlyFreeVertices)
{
    target = MakeGridMesh(9, 7.0f / 8, [](float, float) { return 0.5f; });
    TransferEngineData data(grid, target, {}, {}, {}, {"a", "b"});
    data.ComputeInitialMatchings(false);
    data.ProjectionMatching(false);
    EXPECT_EQ(data.passCounter, 1);
    for (const MatchRecord& record : data.vertexMatches)
        EXPECT_EQ(record.kind, 0);
    data.vertexMatches[10].kind = -1;
    // The target is flat at z = 0.5, so (9, 9, 9) is a marker that no fresh match can produce. It
    // must survive on the anchor and vanish from free vertex 12.
    data.vertexMatches[10].firstPosition = CPoint<float>(9, 9, 9);
    data.vertexMatches[11].kind = -2;
    data.vertexMatches[12].firstPosition = CPoint<float>(9, 9, 9);
    data.vertexMatches[12].useSecondCandidate = true;
    data.ProjectionMatching(false);
    EXPECT_EQ(data.passCounter, 2);
    EXPECT_EQ(data.vertexMatches[10].firstPosition, CPoint<float>(9, 9, 9));
    EXPECT_EQ(data.vertexMatches[11].kind, -2);
    EXPECT_NE(data.vertexMatches[12].firstPosition, CPoint<float>(9, 9, 9));
    EXPECT_FALSE(data.vertexMatches[12].useSecondCandidate);
    data.ProjectionMatching(true);
    // Only the calls with false have advanced the counter; the one with true leaves it at 2.
    EXPECT_EQ(data.passCounter, 2);
}

} // namespace
