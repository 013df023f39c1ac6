// The morph job works on copies of the specimens and gives what the pane computes in place.
#include "editor/CMorphJob.h"

#include "editor/FillMorphMeshes.h"
#include "toolbox/CMeshPointSet.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using Point = Toolbox::CPoint<float>;

CMesh Bunny()
{
    CMesh mesh;
    std::string error;
    EXPECT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", mesh, CProgressManager(), error))
        << error;
    mesh.Update(CProgressManager());
    return mesh;
}

// The bunny bent: every vertex moved by a smooth function of its position, and coloured.
CMesh Bent(const CMesh& bunny)
{
    CMesh mesh = bunny;
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
    {
        Point& p = mesh.GetVertex(i);
        p = Point(p.x + 0.3f * p.y * p.y, 1.2f * p.y, p.z + 0.1f * std::sin(10.0f * p.x));
    }
    mesh.Allocate(mesh.GetVertexCount(), mesh.GetTriangleCount()); // marks it coloured, keeps positions
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        mesh.GetVertexColor(i)[0] = static_cast<std::uint8_t>(i % 251);
    for (int t = 0; t < bunny.GetTriangleCount(); ++t)
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(bunny.GetTriangle(t).GetVertex(c)));
    mesh.SetUpdateFlags(CMesh::kUpdateAll);
    mesh.Update(CProgressManager());
    return mesh;
}

// Landmarks: the same vertices of both meshes.
void Landmarks(const CMesh& a, const CMesh& b, CSimplePointSet& la, CSimplePointSet& lb)
{
    for (int k = 0; k < 12; ++k)
    {
        const int v = (k * 7919) % a.GetVertexCount();
        la.AddPoint(a.GetVertex(v), false, 0);
        lb.AddPoint(b.GetVertex(v), false, 0);
    }
}

Point HalfSize(const CMesh& mesh)
{
    const Toolbox::CBoundingBox& box = mesh.GetBounds();
    return Point((box.GetMaxX() - box.GetMinX()) / 2, (box.GetMaxY() - box.GetMinY()) / 2,
                 (box.GetMaxZ() - box.GetMinZ()) / 2);
}

void ExpectSameMesh(const CMesh& expected, const CMesh& actual)
{
    ASSERT_EQ(expected.GetVertexCount(), actual.GetVertexCount());
    ASSERT_EQ(expected.GetTriangleCount(), actual.GetTriangleCount());
    EXPECT_EQ(expected.IsColored(), actual.IsColored());
    for (int i = 0; i < expected.GetVertexCount(); ++i)
    {
        ASSERT_EQ(expected.GetVertex(i), actual.GetVertex(i)) << "vertex " << i;
        if (expected.IsColored())
        {
            ASSERT_EQ(0, std::memcmp(expected.GetVertexColor(i), actual.GetVertexColor(i), 3)) << i;
        }
    }
    for (int t = 0; t < expected.GetTriangleCount(); ++t)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(expected.GetTriangle(t).GetVertex(c), actual.GetTriangle(t).GetVertex(c)) << t;
}
} // namespace

// On the bunny scan and a bent, coloured copy: with landmarks and without, the job's surfaces, energies
// and alignment equal those of the in-place computation, and its result is untouched by a change of the
// specimens after the copies were taken.
TEST(CMorphJob, EqualsTheMorphComputedInPlace)
{
    CMesh a = Bunny();
    CMesh b = Bent(a);
    for (const bool withLandmarks : {true, false})
    {
        SCOPED_TRACE(withLandmarks ? "landmarks" : "no landmarks");
        CSimplePointSet la;
        CSimplePointSet lb;
        if (withLandmarks)
            Landmarks(a, b, la, lb);
        CAToBMorph inPlace;
        ASSERT_EQ(CAToBMorph::Status::Ok,
                  inPlace.Align(CMeshPointSet(a), CMeshPointSet(b), la, lb, HalfSize(a), HalfSize(b)));
        CSimplePointSet pointsA;
        CSimplePointSet pointsB;
        ASSERT_EQ(CAToBMorph::Status::Ok, inPlace.Warp(0.3f, false, pointsA, pointsB));
        CMesh red;
        CMesh blue;
        CMesh combined;
        FillMorphMeshes(a, b, pointsA, pointsB, red, blue, combined);

        CMorphJob::CInput input;
        input.a = *CMorphJob::Snapshot(a);
        input.b = *CMorphJob::Snapshot(b);
        input.landmarksA = la;
        input.landmarksB = lb;
        input.t = 0.3f;
        input.alpha = 0.5f;
        input.morph = std::make_unique<CAToBMorph>();
        // The specimens change after the copies: the job does not see it.
        CMesh changedA = a;
        a.GetVertex(0) = Point(100, 100, 100);
        const std::atomic<bool> cancel{false};
        const CMorphJob::CResult result = CMorphJob::Run(std::move(input), cancel);
        a = changedA;
        ASSERT_TRUE(result.complete);
        EXPECT_EQ(CAToBMorph::Status::Ok, result.aligned);
        EXPECT_EQ(CAToBMorph::Status::Ok, result.warped);
        ExpectSameMesh(red, result.red);
        ExpectSameMesh(blue, result.blue);
        ExpectSameMesh(combined, result.combined);
        EXPECT_EQ(inPlace.GetRedEnergy(), result.morph->GetRedEnergy());
        EXPECT_EQ(inPlace.GetBlueEnergy(), result.morph->GetBlueEnergy());
        EXPECT_FLOAT_EQ(0.5f, result.combined.GetAlpha());
        // The surfaces come updated: nothing is left for the first frame but drawing.
        EXPECT_TRUE(result.combined.HasRenderBuffers());
    }
}

// A refused alignment is handed back without surfaces; a cancelled job stops; a mesh with a triangle whose
// corner is not set cannot be copied.
TEST(CMorphJob, RefusalsCancelAndUncopyableMeshes)
{
    const CMesh a = Bunny();
    CMorphJob::CInput input;
    input.a = *CMorphJob::Snapshot(a);
    input.b = *CMorphJob::Snapshot(a);
    input.landmarksA.AddPoint(Point(0, 0, 0), false, 0);
    input.landmarksB.AddPoint(Point(0, 0, 0), false, 0);
    input.morph = std::make_unique<CAToBMorph>();
    const std::atomic<bool> running{false};
    const CMorphJob::CResult refused = CMorphJob::Run(std::move(input), running);
    EXPECT_TRUE(refused.complete);
    EXPECT_EQ(CAToBMorph::Status::TooFewPoints, refused.aligned);
    EXPECT_EQ(0, refused.combined.GetVertexCount());

    CMorphJob::CInput second;
    second.a = *CMorphJob::Snapshot(a);
    second.morph = std::make_unique<CAToBMorph>();
    const std::atomic<bool> cancelled{true};
    EXPECT_FALSE(CMorphJob::Run(std::move(second), cancelled).complete);

    CMesh open;
    open.Allocate(3, 1);
    EXPECT_FALSE(CMorphJob::Snapshot(open).has_value());
}
