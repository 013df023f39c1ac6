#include "transfer/BlobLandmark.h"
#include "transfer/TexturedFitter.h"

#include "TransferTestBunny.h"
#include "TransferTestMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{

constexpr float kTolerance = 1e-4f;

// A blob of a gently curved 6 x 6 grid and a fitter that mirrors it.
class TexturedFitterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_mesh = MakeGridMesh(6, 1.0f, [](float x, float y) { return 0.1f * x * x - 0.05f * y * y; });
        m_blob.InitialiseFromMeshes(m_mesh, m_mesh, m_indexMap, {1.0f});
        m_fitter.BuildFromBlob(m_blob, 1.0f);
    }

    // One target per vertex of the given kind; kind-0 targets sit at the vertex moved by offset.
    std::vector<TargetPoint> Targets(int kind, const Toolbox::CVector<float>& offset = {0, 0, 0}) const
    {
        std::vector<TargetPoint> targets;
        for (int i = 0; i < m_mesh.GetVertexCount(); ++i)
        {
            Toolbox::CPoint<float> p = m_mesh.GetVertex(i);
            p += offset;
            targets.push_back({i, {p.x, p.y, p.z}, kind});
        }
        return targets;
    }

    static std::vector<TargetOrientation> Identity(const std::vector<TargetPoint>& targets)
    {
        std::vector<TargetOrientation> orientations;
        for (const TargetPoint& t : targets)
            orientations.push_back({t.match, Quaternion(), t.kind});
        return orientations;
    }

    Toolbox::CPoint<float> BlobPoint(int i) const
    {
        const BlobMesh::Point& p = m_blob.point(m_blob.vertex_handle(i));
        return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    }

    CMesh m_mesh;
    BlobLandmark m_blob;
    std::map<int, int> m_indexMap;
    TransferParameters m_parameters;
    TexturedFitter m_fitter{&m_parameters};
};

TEST_F(TexturedFitterTest, BuildsFromTheBlob)
{
    const TexturedMesh& mesh = m_fitter.GetMesh();
    EXPECT_EQ(36u, mesh.vertices.size());
    EXPECT_EQ(50u, mesh.faces.size());
    EXPECT_EQ(m_mesh.GetVertex(20), mesh.vertices[20]);
    EXPECT_EQ(30 + 30 + 25, mesh.CountEdges()) << "rows, columns and diagonals";
    EXPECT_GT(mesh.vertexNormals[14].z, 0);
    const auto perpendicular = TexturedMesh::PerpendicularVector({3, -1, 2});
    EXPECT_EQ(Toolbox::CVector<float>(-2, 0, 3), perpendicular) << "smallest component y";
}

// On a real scan and on a fan whose edges are shared by up to three faces: every edge lists its faces in
// face order, and the first two faces of an edge are each other's neighbours; a face that repeats a corner
// is refused.
TEST(TexturedMeshTest, EdgeFacesAndFaceNeighboursFollowTheFaceOrder)
{
    const CMesh bunny = TransferTestBunny::Load();
    ASSERT_GT(bunny.GetTriangleCount(), 3000);
    const std::vector<std::vector<Tripplet>> cases = {
        [&]
        {
            std::vector<Tripplet> list;
            for (int t = 0; t < bunny.GetTriangleCount(); ++t)
                list.push_back({{bunny.GetTriangle(t).GetVertex(0), bunny.GetTriangle(t).GetVertex(1),
                                 bunny.GetTriangle(t).GetVertex(2)}});
            return list;
        }(),
        {{{0, 1, 2}}, {{1, 0, 3}}, {{0, 4, 1}}, {{2, 1, 3}}},
    };
    for (const std::vector<Tripplet>& faces : cases)
    {
        TexturedMesh mesh;
        mesh.faces = faces;
        int n = 0;
        for (const Tripplet& f : faces)
            n = std::max({n, f.v[0] + 1, f.v[1] + 1, f.v[2] + 1});
        mesh.vertices.assign(static_cast<std::size_t>(n), TexturedMesh::Point(0, 0, 0));
        ASSERT_TRUE(mesh.BuildEdgeFaces());
        std::map<std::pair<int, int>, std::vector<int>> expected;
        for (int f = 0; f < static_cast<int>(faces.size()); ++f)
            for (const auto& [c, d] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}})
                expected[{std::min(faces[f].v[c], faces[f].v[d]), std::max(faces[f].v[c], faces[f].v[d])}]
                    .push_back(f);
        EXPECT_EQ(mesh.edgeFaces, expected);
        mesh.BuildFaceNeighbours();
        std::vector<std::vector<int>> neighbours(faces.size());
        for (const auto& [edge, list] : expected)
            if (list.size() >= 2)
            {
                neighbours[list[0]].push_back(list[1]);
                neighbours[list[1]].push_back(list[0]);
            }
        EXPECT_EQ(mesh.faceNeighbours, neighbours);
    }
    TexturedMesh repeated;
    repeated.vertices.assign(3, TexturedMesh::Point(0, 0, 0));
    repeated.faces = {{{0, 1, 2}}, {{1, 2, 1}}};
    EXPECT_FALSE(repeated.BuildEdgeFaces());
}

TEST_F(TexturedFitterTest, AllPinnedKeepsFramesAndPositions)
{
    const std::vector<TargetPoint> pinned = Targets(-1);
    ASSERT_TRUE(m_fitter.Fit(pinned, {}, {}));
    const std::vector<float> framesAtFit = m_fitter.GetMesh().frames;
    m_parameters.smoothingScale = 1;
    m_fitter.DeformToTargets(pinned, Identity(pinned));
    const TexturedMesh& mesh = m_fitter.GetMesh();
    const std::vector<double>& solution = mesh.GetFrameSolution();
    const std::size_t c = 36;
    for (std::size_t k = 0; k < c; ++k)
        for (std::size_t l = 0; l < 3; ++l)
            for (std::size_t r = 0; r < 3; ++r)
                ASSERT_NEAR(framesAtFit[9 * k + 3 * l + r], solution[r * 3 * c + l * c + k], kTolerance);
    for (int i = 0; i < 36; ++i)
    {
        EXPECT_NEAR(0, (BlobPoint(i) - m_mesh.GetVertex(i)).Length(), kTolerance) << i;
    }
}

TEST_F(TexturedFitterTest, TargetsAreReachedByTheSmoothingScale)
{
    const Toolbox::CVector<float> offset(0.5f, -0.25f, 1.0f);
    for (const float scale : {1.0f, 0.75f})
    {
        SCOPED_TRACE(scale);
        m_blob.InitialiseFromMeshes(m_mesh, m_mesh, m_indexMap, {1.0f});
        m_fitter.BuildFromBlob(m_blob, 1.0f);
        const std::vector<TargetPoint> targets = Targets(0, offset);
        ASSERT_TRUE(m_fitter.Fit(targets, std::vector<float>(36, 1.0f), std::vector<float>(36, 2.0f)));
        m_parameters.smoothingScale = scale;
        m_fitter.DeformToTargets(targets, Identity(targets));
        for (int i = 0; i < 36; ++i)
        {
            Toolbox::CPoint<float> expected = m_mesh.GetVertex(i);
            expected += offset * scale;
            ASSERT_NEAR(0, (BlobPoint(i) - expected).Length(), kTolerance) << i;
        }
    }
}

TEST_F(TexturedFitterTest, LeftOutVerticesStayAndWeightsPairByMatch)
{
    // Row y = 0 is left out (kind -2), row y = 5 pinned with one pinned entry moved to the front of the
    // list, vertex 15 rides along (kind 1); every other vertex is held where it is, except vertex 7,
    // which is pulled up by 1.
    std::vector<TargetPoint> targets = Targets(0);
    for (int i = 0; i < 6; ++i)
        targets[i].kind = -2;
    for (int i = 30; i < 36; ++i)
        targets[i].kind = -1;
    targets[15].kind = 1;
    targets[7].position[2] += 1;
    std::swap(targets[6], targets[30]);
    // One weight per entry of kind other than -2 and 1. Pinned entries carry 0: read for the first kind-0
    // target (vertex 7), it would let that vertex stay down.
    std::vector<float> weights;
    for (const TargetPoint& t : targets)
        if (t.kind != -2 && t.kind != 1)
            weights.push_back(t.kind == -1 ? 0.0f : 3.0f);
    ASSERT_TRUE(m_fitter.Fit(targets, weights, weights));
    EXPECT_EQ(30, m_fitter.GetMesh().GetConstraintCount());
    m_parameters.smoothingScale = 1;
    m_fitter.DeformToTargets(targets, Identity(targets));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_mesh.GetVertex(i), BlobPoint(i)) << "left out: " << i;
    for (int i = 30; i < 36; ++i)
        EXPECT_NEAR(0, (BlobPoint(i) - m_mesh.GetVertex(i)).Length(), 0.05f) << "pinned: " << i;
    EXPECT_GT(BlobPoint(7).z - m_mesh.GetVertex(7).z, 0.3f) << "pulled up by its own weight";
    EXPECT_TRUE(std::isfinite(BlobPoint(15).z)) << "rides along";
}

TEST_F(TexturedFitterTest, FitsThatCannotBeSetUpAnswerFalse)
{
    const std::vector<TargetPoint> good = Targets(-1);
    std::vector<TargetPoint> outside = good;
    outside[3].match = 99;
    std::vector<TargetPoint> twice = good;
    twice[3].match = 4;
    const std::vector<TargetPoint> unconstrained = Targets(-2);
    const std::vector<TargetPoint> noAnchor = Targets(1);
    const std::vector<TargetPoint> noWeights = Targets(0);
    const std::vector<TargetPoint>* refused[] = {&outside, &twice, &unconstrained, &noAnchor, &noWeights};
    for (const std::vector<TargetPoint>* targets : refused)
        EXPECT_FALSE(m_fitter.Fit(*targets, {}, {}));
    EXPECT_FALSE(m_fitter.GetMesh().HasFit());
    // Deforming without a fit changes nothing.
    m_fitter.DeformToTargets(good, Identity(good));
    EXPECT_EQ(m_mesh.GetVertex(7), BlobPoint(7));

    // A zero-length edge.
    CMesh pinch = m_mesh;
    pinch.GetVertex(7) = pinch.GetVertex(8);
    BlobLandmark blob;
    std::map<int, int> indexMap;
    blob.InitialiseFromMeshes(pinch, pinch, indexMap, {1.0f});
    TexturedFitter fitter(&m_parameters);
    fitter.BuildFromBlob(blob, 1.0f);
    EXPECT_FALSE(fitter.Fit(good, {}, {}));
}

TEST_F(TexturedFitterTest, OrientationsTurnTheSurface)
{
    // Pin the middle row; ask every other vertex to turn its frame by 10 degrees about x.
    std::vector<TargetPoint> targets = Targets(0);
    for (int i = 12; i < 18; ++i)
        targets[i].kind = -1;
    std::vector<TargetOrientation> orientations = Identity(targets);
    Quaternion turn;
    turn.FromAxisAngle({1, 0, 0}, 10.0f * static_cast<float>(M_PI) / 180.0f);
    for (TargetOrientation& o : orientations)
        o.orientation = turn;
    ASSERT_TRUE(m_fitter.Fit(targets, std::vector<float>(36, 2.0f), std::vector<float>(36, 0.1f)));
    m_fitter.DeformByOrientations(orientations);
    // The far row bends towards +z (a turn about x lifts +y).
    EXPECT_GT(BlobPoint(33).z - m_mesh.GetVertex(33).z, 0.1f);
    EXPECT_LT(BlobPoint(3).z - m_mesh.GetVertex(3).z, -0.1f);
    for (int i = 12; i < 18; ++i)
        EXPECT_NEAR(0, (BlobPoint(i) - m_mesh.GetVertex(i)).Length(), 0.05f) << i;
}

} // namespace
