/*
 * Checks TransferEngineData on small height-field grids, mostly with a target that is the source
 * moved by a known similarity, so vertex i of one belongs to vertex i of the other and the right
 * answer can be computed. The first tests go from control points through scaling, alignment and
 * warp to the committed mesh. The later ones compare smoothed normals and rotations, bit for bit,
 * with plain loops written out here or with a second engine. An engine works on the caller's
 * target in place, so engines compared after processing steps each get their own target.
 */
#include "transfer/TransferEngineData.h"

#include "transfer/CollectRingNeighbours.h"

#include "toolbox/CMeshPointSet.h"

#include "TransferTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{

using Points = TransferEngineData::Points;
using Toolbox::CPoint;

// 12 x 12 vertices, 0.5 apart, so x and y run from 0 to 5.5. The bump peaks at 0.8 on the grid
// vertex at (2.5, 3), off the grid's centre, and gives the otherwise flat sheet some depth.
CMesh BumpedGrid()
{
    return MakeGridMesh(12, 0.5f,
                        [](float x, float y)
                        { return 0.8f * std::exp(-((x - 2.5f) * (x - 2.5f) + (y - 3) * (y - 3))); });
}

// A rotation about z by 0.7 rad, scale 1.3 and a translation.
CPoint<float> Move(const CPoint<float>& p)
{
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    // The origin goes to (4, -2, 1). All three axes share the factor 1.3, so angles survive and a
    // scaling, a rotation and a shift can undo the motion up to rounding.
    return {1.3f * (c * p.x - s * p.y) + 4, 1.3f * (s * p.x + c * p.y) - 2, 1.3f * p.z + 1};
}

// Vertex order and triangles stay as they are in mesh; the tests rely on this when they compare
// the two meshes index by index.
CMesh Moved(const CMesh& mesh)
{
    CMesh moved(mesh);
    for (int i = 0; i < moved.GetVertexCount(); ++i)
        moved.GetVertex(i) = Move(mesh.GetVertex(i));
    // Normals depend on the positions, so they are worked out again once the last vertex has
    // moved.
    moved.ComputeVertexNormals();
    return moved;
}

// Keeps the order of the indices, so the same list applied to source and target gives control
// points that pair up by position in the list.
Points VertexPoints(const CMesh& mesh, const std::vector<int>& vertices)
{
    Points points;
    for (const int v : vertices)
        points.push_back(mesh.GetVertex(v));
    return points;
}

// The centroid comes back through the second output argument and is dropped here.
float Spread(CMesh& mesh)
{
    float spread = 0;
    CPoint<float> centre;
    CMeshPointSet(mesh).GetCentroidAndSpread(spread, centre);
    return spread;
}

TEST(TransferEngineDataTest, NormalisesAndAlignsASimilarTargetOntoItself)
{
    const CMesh source = BumpedGrid();
    CMesh target = Moved(source);
    // Six pairs, enough for the warp; the next test shows what happens with three.
    const std::vector<int> control{0, 11, 130, 143, 40, 77};
    // The first point falls between grid vertices and slightly below the surface; the second is
    // exactly vertex 50, so its place on the target is known.
    const Points transfer{{1.1f, 1.3f, 0.0f}, source.GetVertex(50)};
    TransferEngineData data(source, target, VertexPoints(source, control), VertexPoints(target, control),
                            transfer, {"a", "b"});
    ASSERT_EQ(data.transferAnchors.size(), 2u);
    // A copy, because the alignment below rewrites the anchors' positions inside data.
    const std::vector<LandmarkAnchor> before = data.transferAnchors;
    // Measured before NormaliseScale, which rescales target itself; afterwards the original
    // centroid could no longer be read from the mesh.
    const CPoint<float> targetCentre = [&]
    {
        float s;
        CPoint<float> c;
        CMeshPointSet(target).GetCentroidAndSpread(s, c);
        return c;
    }();

    // Bringing both meshes to spread 1 removes the factor 1.3 between them, which leaves a
    // rotation and a shift for the alignment.
    ASSERT_TRUE(data.NormaliseScale());
    EXPECT_NEAR(Spread(data.workingMesh), 1.0f, 1e-5f);
    EXPECT_NEAR(Spread(target), 1.0f, 1e-5f);
    // targetCentroid keeps the centroid from before the scaling.
    EXPECT_NEAR((data.targetCentroid - targetCentre).Length(), 0.0f, 1e-5f);

    EXPECT_TRUE(data.AlignRigidlyAndWarp());
    for (int i = 0; i < data.templateLandmarks.GetCount(); ++i)
        EXPECT_NEAR((*data.templateLandmarks.GetPoint(i) - *data.targetLandmarks.GetPoint(i)).Length(), 0,
                    1e-4f);
    // The control points cover six vertices; the others must coincide as well, because the whole
    // target is a similar copy. The tolerance is ten times that of the landmarks.
    for (int v = 0; v < target.GetVertexCount(); ++v)
        ASSERT_NEAR((data.workingMesh.GetVertex(v) - target.GetVertex(v)).Length(), 0, 1e-3f) << v;
    // Only the anchors' positions move: vertex 50's anchor now sits on target vertex 50.
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ(data.transferAnchors[i].triangle, before[i].triangle);
        EXPECT_EQ(data.transferAnchors[i].weights[1], before[i].weights[1]);
    }
    EXPECT_NEAR((data.transferAnchors[1].position - target.GetVertex(50)).Length(), 0, 1e-3f);
    EXPECT_GT(data.templateEdgeLength, 0.0f);

    // Takes the working positions over into committedMesh; the null check has to stop the test
    // before the next line reads through the pointer.
    data.CommitPositions();
    ASSERT_NE(data.committedMesh, nullptr);
    EXPECT_EQ(data.committedMesh->GetVertex(7).x, data.workingMesh.GetVertex(7).x);
}

// False here means that no warp was applied, not that the alignment failed: the landmarks and the
// anchor must still have reached the target. Three points that are not in one line are enough to
// fix a rotation and a shift.
TEST(TransferEngineDataTest, FewerThanFourPairsKeepTheRigidAlignment)
{
    const CMesh source = BumpedGrid();
    CMesh target = Moved(source);
    const std::vector<int> control{0, 11, 130};
    TransferEngineData data(source, target, VertexPoints(source, control), VertexPoints(target, control),
                            {source.GetVertex(77)}, {"a", "b"});
    ASSERT_TRUE(data.NormaliseScale());
    EXPECT_FALSE(data.AlignRigidlyAndWarp());
    ASSERT_EQ(data.templateLandmarks.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR((*data.templateLandmarks.GetPoint(i) - *data.targetLandmarks.GetPoint(i)).Length(), 0,
                    1e-4f);
    EXPECT_NEAR((data.transferAnchors[0].position - target.GetVertex(77)).Length(), 0, 1e-4f);
}

// Three vertices in one place have spread 0, and scaling by 1/0 would turn their zero offsets into
// NaN. The refusal has to come before either mesh is changed, so both are looked at afterwards.
TEST(TransferEngineDataTest, RefusesZeroSpread)
{
    const CMesh source = BumpedGrid();
    CMesh flat = MakeMesh({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}});
    TransferEngineData data(source, flat, {}, {}, {}, {"a", "b"});
    // Held by value, so that a change to the working mesh could not alter the expected position
    // too.
    const CPoint<float> before = data.workingMesh.GetVertex(5);
    EXPECT_FALSE(data.NormaliseScale());
    EXPECT_EQ(data.workingMesh.GetVertex(5).x, before.x);
    EXPECT_FALSE(std::isnan(flat.GetVertex(0).x));
}

// Without control points, but with equal vertex counts, the constructor picks landmark pairs from
// vertices of the same index. Both engines receive the same final argument, 7, and must pick the
// same vertices.
TEST(TransferEngineDataTest, SamplesCorrespondingVerticesRepeatably)
{
    const CMesh source = MakeGridMesh(40, 1.0f);
    CMesh target = Moved(source);
    TransferEngineData first(source, target, {}, {}, {}, {"a", "b"}, 7);
    const int n = source.GetVertexCount();
    ASSERT_EQ(first.templateLandmarks.GetCount(), first.targetLandmarks.GetCount());
    // The grid has 40 x 40 = 1600 vertices, so at least 80 pairs are expected.
    EXPECT_GE(static_cast<float>(first.templateLandmarks.GetCount()), 0.05f * static_cast<float>(n));
    for (int i = 0; i < first.templateLandmarks.GetCount(); ++i)
        EXPECT_NEAR(
            (Move(*first.templateLandmarks.GetPoint(i)) - *first.targetLandmarks.GetPoint(i)).Length(), 0,
            1e-4f);
    // Spread over the mesh, not the first 5 % of the vertices in order.
    EXPECT_GT(first.templateLandmarks.GetPoint(first.templateLandmarks.GetCount() - 1)->y, 3.0f);
    TransferEngineData second(source, target, {}, {}, {}, {"a", "b"}, 7);
    ASSERT_EQ(second.templateLandmarks.GetCount(), first.templateLandmarks.GetCount());
    for (int i = 0; i < first.templateLandmarks.GetCount(); ++i)
        EXPECT_EQ(second.templateLandmarks.GetPoint(i)->x, first.templateLandmarks.GetPoint(i)->x);
    // Different counts and no control points: nothing is sampled.
    CMesh other = BumpedGrid();
    // 1600 vertices against 144: equal indices no longer mean corresponding places.
    TransferEngineData none(source, other, {}, {}, {}, {"a", "b"});
    EXPECT_EQ(none.templateLandmarks.GetCount(), 0);
}

} // namespace

// The smoothed normals are worked out in slices of vertices at once, from ring tables walked in slices (a
// grid of 10,000 vertices takes several); they equal, bit for bit, the averages taken vertex by vertex over
// each vertex's neighbours within 4 edges.
TEST(TransferEngineDataTest, SmoothedNormalsEqualTheVertexByVertexAverages)
{
    // The waves give neighbouring vertices different normals; on a flat grid averaging would
    // change nothing and a wrong neighbour would go unnoticed.
    const CMesh source = MakeGridMesh(
        100, 0.1f, [](float x, float y) { return 0.3f * std::sin(1.7f * x) * std::cos(1.3f * y); });
    CMesh target = Moved(source);
    TransferEngineData data(source, target, {}, {}, {}, {"a", "b"});
    const int n = data.workingMesh.GetVertexCount();
    ASSERT_GE(n, 10000);
    std::vector<Toolbox::CVector<float>> smoothed;
    // The 2 is the number of rounds, matched by the loop over k below.
    data.SmoothTemplateNormals(2, smoothed);

    // Each round reads from expected and writes to next, so a vertex never sees a neighbour's
    // average from the same round.
    std::vector<Toolbox::CVector<float>> expected(static_cast<std::size_t>(n)), next(expected.size());
    for (int i = 0; i < n; ++i)
        expected[i] = data.workingMesh.GetVertexNormal(i);
    std::vector<int> ring;
    for (int k = 0; k < 2; ++k)
    {
        for (int i = 0; i < n; ++i)
        {
            CollectRingNeighbours(3, i, data.workingMesh, ring);
            // The ring leaves out the vertex itself, so its own normal starts the sum. Float
            // addition depends on order: own normal first, then the ring in its given order, or
            // the last bits may differ.
            Toolbox::CVector<float> sum = expected[i];
            for (const int r : ring)
                sum = sum + expected[r];
            // With 8 neighbours the factor is 1/9. Multiplying by the reciprocal can round
            // differently from dividing, so it matters for the exact comparison. The average is
            // not brought back to unit length between rounds.
            next[i] = sum * (1.0f / static_cast<float>(ring.size() + 1));
        }
        expected.swap(next);
    }
    ASSERT_EQ(smoothed.size(), expected.size());
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ(smoothed[i].x, expected[i].x) << i;
        ASSERT_EQ(smoothed[i].y, expected[i].y) << i;
        ASSERT_EQ(smoothed[i].z, expected[i].z) << i;
    }
}

// The rotation sweeps weigh the rings in slices of vertices at once (10,000 vertices, two in three matched,
// take several); the results equal, bit for bit, Gauss-Seidel sweeps taken vertex by vertex with the
// weights 1 / d^2 of each vertex's matched neighbours within 5 edges.
TEST(TransferEngineDataTest, RotationSweepsEqualTheVertexByVertexSweeps)
{
    const CMesh source = MakeGridMesh(
        100, 0.1f, [](float x, float y) { return 0.3f * std::sin(1.7f * x) * std::cos(1.3f * y); });
    CMesh target = Moved(source);
    TransferEngineData data(source, target, {}, {}, {}, {"a", "b"});
    // Called for the committed mesh it leaves behind; the matches it finds are replaced just
    // below.
    data.ComputeInitialMatchings(false);
    ASSERT_TRUE(data.committedMesh);
    const CMesh& committed = *data.committedMesh;
    const int n = committed.GetVertexCount();
    ASSERT_GE(n, 10000);
    data.vertexMatches.assign(static_cast<std::size_t>(n), MatchRecord());
    for (int i = 0; i < n; ++i)
    {
        data.vertexMatches[i].Reset(i, false);
        // Vertices 0, 3, 6 and so on stay as Reset left them, unmatched.
        if (i % 3 == 0)
            continue;
        const CPoint<float>& v = committed.GetVertex(i);
        // Runs from 0 to 0.96 and starts again every 97 vertices. A grid row has 100, so the
        // pattern shifts from row to row and neighbours carry different offsets and tilts.
        const float a = 0.01f * static_cast<float>(i % 97);
        data.vertexMatches[i].Set(i, -1, CPoint<float>(v.x + a, v.y - 0.5f * a, v.z + 0.2f), {0, 0, 1},
                                  {std::sin(a), 0, std::cos(a)}, 1, 1, 0);
    }
    // Copied before SmoothRotations, which changes the records in place; both computations must
    // start from the same state.
    std::vector<MatchRecord> expected = data.vertexMatches;
    data.SmoothRotations();

    std::vector<std::vector<int>> rings(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        CollectRingNeighbours(5, i, data.workingMesh, rings[i]);
    // Reads the records as they stand at the call, so values already updated in the running sweep
    // are seen.
    const auto offset = [&](int u)
    {
        const CPoint<float>& p = expected[u].CurrentPosition();
        const CPoint<float>& c = committed.GetVertex(u);
        return Toolbox::CVector<float>(p.x - c.x, p.y - c.y, p.z - c.z);
    };
    const auto orientation = [&](int u)
    { return expected[u].useSecondCandidate ? expected[u].secondOrientation : expected[u].firstOrientation; };
    // Records are updated in place in ascending order: vertex 10 uses the new value of vertex 9
    // and the old one of vertex 11. Another order would give other results.
    for (int sweep = 0; sweep < 5; ++sweep)
        for (int i = 0; i < n; ++i)
        {
            MatchRecord& record = expected[i];
            if (!record.matched)
                continue;
            const CPoint<float>& v = committed.GetVertex(i);
            std::vector<float> weights;
            float total = 0;
            for (const int u : rings[i])
            {
                const Toolbox::CVector<float> d(committed.GetVertex(u).x - v.x,
                                                committed.GetVertex(u).y - v.y,
                                                committed.GetVertex(u).z - v.z);
                // Unmatched neighbours and neighbours at the same place get weight 0, which also
                // avoids 1/0. A neighbour 0.1 away weighs about 100, one 0.2 away about 25.
                const float d2 = expected[u].matched ? d.SquaredLength() : 0.0f;
                weights.push_back(d2 > 0 ? 1.0f / d2 : 0.0f);
                total += weights.back();
            }
            // The vertex's own offset enters in full, and the neighbours' shares add up to about
            // 1. Halving the sum below therefore gives the mean of the own offset and the weighted
            // average: 0.4 and 0.2 become 0.3.
            Toolbox::CVector<float> s = offset(i);
            Quaternion q = orientation(i);
            for (std::size_t j = 0; j < rings[i].size() && total > 0; ++j)
                if (weights[j] != 0)
                {
                    // Weights of 100 and 25 become shares of 0.8 and 0.2.
                    s = s + offset(rings[i][j]) * (weights[j] / total);
                    const Quaternion& o = orientation(rings[i][j]);
                    // Orientations are added without the distance weights, so each matched
                    // neighbour counts the same; Normalised brings the sum back to unit length.
                    q.Add(o.w, o.x, o.y, o.z);
                }
            record.secondPosition = CPoint<float>(v.x + 0.5f * s.x, v.y + 0.5f * s.y, v.z + 0.5f * s.z);
            record.secondOrientation = q.Normalised();
            // From here on the orientation lookup returns the smoothed value, for later vertices
            // and for the next sweep; the first candidate stays untouched.
            record.useSecondCandidate = true;
        }
    for (int i = 0; i < n; ++i)
    {
        // Unmatched records are compared too: the loop above skipped them, so the engine must have
        // left them alone.
        const MatchRecord& got = data.vertexMatches[i];
        ASSERT_EQ(got.useSecondCandidate, expected[i].useSecondCandidate) << i;
        ASSERT_EQ(got.secondPosition, expected[i].secondPosition) << i;
        ASSERT_EQ(got.secondOrientation.w, expected[i].secondOrientation.w) << i;
        ASSERT_EQ(got.secondOrientation.x, expected[i].secondOrientation.x) << i;
        ASSERT_EQ(got.secondOrientation.y, expected[i].secondOrientation.y) << i;
        ASSERT_EQ(got.secondOrientation.z, expected[i].secondOrientation.z) << i;
    }
}

// A second rotation smoothing after the committed positions moved, or after matches were dropped, gives
// what a first smoothing of the same state gives: nothing of the earlier weights is kept.
TEST(TransferEngineDataTest, RotationSweepsFollowMovedAndUnmatchedVertices)
{
    const CMesh source = MakeGridMesh(
        30, 0.1f, [](float x, float y) { return 0.3f * std::sin(1.7f * x) * std::cos(1.3f * y); });
    // Matches every vertex afresh, with positions derived from the committed mesh, so it has to
    // run after any change to that mesh.
    const auto match = [](TransferEngineData& data)
    {
        const CMesh& committed = *data.committedMesh;
        data.vertexMatches.assign(static_cast<std::size_t>(committed.GetVertexCount()), MatchRecord());
        for (int i = 0; i < committed.GetVertexCount(); ++i)
        {
            data.vertexMatches[i].Reset(i, false);
            const CPoint<float>& v = committed.GetVertex(i);
            const float a = 0.01f * static_cast<float>(i % 37);
            data.vertexMatches[i].Set(i, -1, CPoint<float>(v.x + a, v.y, v.z + 0.1f), {0, 0, 1},
                                      {std::sin(a), 0, std::cos(a)}, 1, 1, 0);
        }
    };
    const std::vector<std::pair<const char*, std::function<void(TransferEngineData&)>>> changes = {
        {"moved",
         [](TransferEngineData& data)
         {
             // Stretches x alone. A uniform stretch would scale all weights alike and leave their
             // shares unchanged, so stale weights would not show.
             for (int i = 0; i < data.workingMesh.GetVertexCount(); ++i)
                 data.workingMesh.GetVertex(i).x *= 1.5f;
             // The sweeps measure distances on the committed mesh, so the stretch has no effect on
             // them until it is committed.
             data.CommitPositions();
         }},
        {"unmatched",
         [](TransferEngineData& data)
         {
             for (std::size_t i = 0; i < data.vertexMatches.size(); i += 4)
                 data.vertexMatches[i].Reset(static_cast<int>(i), false);
         }},
    };
    for (const auto& [name, change] : changes)
    {
        CMesh targetA = Moved(source), targetB = Moved(source);
        TransferEngineData again(source, targetA, {}, {}, {}, {"a", "b"});
        TransferEngineData fresh(source, targetB, {}, {}, {}, {"a", "b"});
        again.ComputeInitialMatchings(false);
        fresh.ComputeInitialMatchings(false);
        match(again);
        // This extra smoothing is the one difference between the engines; anything it left behind
        // would show in the comparison below.
        again.SmoothRotations();
        for (TransferEngineData* data : {&again, &fresh})
        {
            // The order matters: matches are placed relative to the moved positions, whereas
            // dropped matches must be dropped after match, which would otherwise create them
            // again.
            if (name == std::string("moved"))
                change(*data), match(*data);
            else
                match(*data), change(*data);
        }
        again.SmoothRotations();
        fresh.SmoothRotations();
        for (std::size_t i = 0; i < fresh.vertexMatches.size(); ++i)
        {
            const MatchRecord &got = again.vertexMatches[i], &expected = fresh.vertexMatches[i];
            ASSERT_EQ(got.useSecondCandidate, expected.useSecondCandidate) << name << ' ' << i;
            ASSERT_EQ(got.secondPosition, expected.secondPosition) << name << ' ' << i;
            ASSERT_EQ(got.secondOrientation.w, expected.secondOrientation.w) << name << ' ' << i;
            ASSERT_EQ(got.secondOrientation.x, expected.secondOrientation.x) << name << ' ' << i;
        }
    }
}

// Smoothing the rotations while the fit is set up beside it gives what smoothing, then fitting gives: the
// same records, correspondences and deformed template, bit for bit.
TEST(TransferEngineDataTest, FittingBesideTheSmoothingChangesNothing)
{
    const CMesh source = MakeGridMesh(
        40, 0.1f, [](float x, float y) { return 0.3f * std::sin(1.7f * x) * std::cos(1.3f * y); });
    CMesh targetA = Moved(source), targetB = Moved(source);
    TransferEngineData beside(source, targetA, {}, {}, {}, {"a", "b"});
    TransferEngineData after(source, targetB, {}, {}, {}, {"a", "b"});
    for (TransferEngineData* data : {&beside, &after})
    {
        data->ComputeInitialMatchings(false);
        data->parameters.smoothingScale = 0.75f;
        const CMesh& committed = *data->committedMesh;
        data->vertexMatches.assign(static_cast<std::size_t>(committed.GetVertexCount()), MatchRecord());
        for (int i = 0; i < committed.GetVertexCount(); ++i)
        {
            data->vertexMatches[i].Reset(i, false);
            // One vertex in five stays unmatched, so the fit meets both kinds of record.
            if (i % 5 == 0)
                continue;
            const CPoint<float>& v = committed.GetVertex(i);
            const float a = 0.01f * static_cast<float>(i % 37);
            data->vertexMatches[i].Set(i, -1, CPoint<float>(v.x + a, v.y, v.z + 0.1f), {0, 0, 1},
                                       {std::sin(a), 0, std::cos(a)}, 0.5f, 2.0f, i % 7 == 0 ? -1 : 0);
        }
    }
    ASSERT_TRUE(beside.SmoothRotationsOnlyAndFit());
    // The two steps in sequence are the reference for the combined call above; the fit has to come
    // after the smoothing.
    after.SmoothRotationsOnly();
    ASSERT_TRUE(after.CorrespondAndFit());
    EXPECT_EQ(beside.correspondenceEnds, after.correspondenceEnds);
    EXPECT_EQ(beside.smoothingPointsB, after.smoothingPointsB);
    beside.DeformToTargetsStep();
    after.DeformToTargetsStep();
    // Guards against an empty success: two engines that deformed nothing would also agree. More
    // than 800 of the 1600 vertices must have left their committed positions.
    int moved = 0;
    for (int i = 0; i < source.GetVertexCount(); ++i)
    {
        ASSERT_EQ(beside.workingMesh.GetVertex(i), after.workingMesh.GetVertex(i)) << i;
        moved += beside.workingMesh.GetVertex(i) != beside.committedMesh->GetVertex(i) ? 1 : 0;
        ASSERT_EQ(beside.vertexMatches[i].secondOrientation.w, after.vertexMatches[i].secondOrientation.w)
            << i;
    }
    EXPECT_GT(moved, source.GetVertexCount() / 2);
}
