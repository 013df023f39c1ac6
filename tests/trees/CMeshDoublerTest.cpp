/*
 * Drives a CMeshDoubler through its cycle: step to the next ring entry, fill its mesh and
 * landmarks, then release, transform or blend them. FillCurrent writes through what the doubler
 * hands out, so NextBuffer comes before it for the data to land in the entry that the test then
 * reads. Each test builds its own doubler, and the x coordinates of the quads tell which fill a
 * result came from.
 */
#include "trees/CMeshDoubler.h"

#include "MeshLoaderTestMeshes.h"
#include "trees/BlendLoaderShape.h"
#include "trees/CLoaderSettings.h"

#include <gtest/gtest.h>

namespace
{
using P = Toolbox::CPoint<float>;

// Fills the doubler's current entry as the accurate loader thread does.
void FillCurrent(CMeshDoubler& doubler, float x)
{
    FillQuadMesh(*doubler.GetMesh(), {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}});
    doubler.GetLandmarkPoints() = MakePointSet({{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}});
}
} // namespace

TEST(CMeshDoublerTest, RingAdvancesAndWraps)
{
    CMeshDoubler doubler;
    EXPECT_FALSE(doubler.IsReady());
    EXPECT_FALSE(doubler.IsPreview());
    doubler.NextBuffer();
    EXPECT_TRUE(doubler.IsReady());
    // The first step lands on entry 1, not 0, and the ten further steps below must come back to
    // it, which holds only while the ring length divides ten.
    EXPECT_EQ(doubler.GetCurrentIndex(), 1);
    EXPECT_EQ(doubler.GetMesh(), &doubler.GetRingMesh(1));
    for (int k = 0; k < 10; ++k)
        doubler.NextBuffer();
    EXPECT_EQ(doubler.GetCurrentIndex(), 1);
    EXPECT_EQ(doubler.GetMesh(), &doubler.GetRingMesh(1));
}

TEST(CMeshDoublerTest, ReleaseKeepsTheCurrentEntryAndFreesOlderOnes)
{
    CMeshDoubler doubler;
    // Two full turns of the ring: the release start passes 9 while current is 0, 1, ...
    for (int step = 0; step < 2 * CMeshDoubler::kRingSize; ++step)
    {
        doubler.NextBuffer();
        FillCurrent(doubler, static_cast<float>(step));
        doubler.ReleaseBuffers();
        SCOPED_TRACE(step);
        // The count is asserted first because an emptied mesh has no vertex 0 to read. The x of
        // that vertex is the step number, so a mesh left over from the previous turn would show.
        ASSERT_EQ(doubler.GetMesh()->GetVertexCount(), 4);
        EXPECT_FLOAT_EQ(doubler.GetMesh()->GetVertex(0).x, static_cast<float>(step));
    }
    int filled = 0;
    for (int k = 0; k < CMeshDoubler::kRingSize; ++k)
        filled += doubler.GetRingMesh(k).GetVertexCount() > 0 ? 1 : 0;
    EXPECT_EQ(filled, 1);
}

TEST(CMeshDoublerTest, TransformsActOnTheCurrentEntry)
{
    CMeshDoubler doubler;
    doubler.NextBuffer();
    FillCurrent(doubler, 0);
    // Vertex 2 and landmark 2 both start at (1, 1, 0), so a scale of 3 about the origin takes both
    // to (3, 3, 0).
    doubler.GetCentre() = {0, 0, 0};
    doubler.GetScale() = 3.0f;
    doubler.ScaleAboutCentre();
    EXPECT_FLOAT_EQ(doubler.GetMesh()->GetVertex(2).x, 3.0f);
    EXPECT_FLOAT_EQ(doubler.GetLandmarkPoints().GetPoint(2)->y, 3.0f);

    // Without settings, or settings without a reference frame, the alignment does nothing.
    doubler.AlignToBasePlane();
    CLoaderSettings settings;
    doubler.SetLoaderSettings(&settings);
    doubler.AlignToBasePlane();
    EXPECT_FLOAT_EQ(doubler.GetMesh()->GetVertex(2).x, 3.0f);

    // The 3 x 3 square's corners in reference order give the rectangle (0, 3) x (0, 3) at z = 1.
    doubler.GetLandmarkPoints() = MakePointSet({{0, 3, 0}, {3, 3, 0}, {3, 0, 0}, {0, 0, 0}});
    doubler.GetBaseCorners() = {0, 1, 2, 3};
    // The frame is set after the settings were handed over, so the doubler has to read them
    // through its pointer at the time of the call. Landmark 1 and mesh vertex 2 are the same
    // corner (3, 3, 0), and both rise to z = 1, halfway between 0 and 2.
    settings.SetReferenceFrame({0, 3, 0, 3, 0, 2});
    doubler.AlignToBasePlane();
    EXPECT_NEAR(doubler.GetLandmarkPoints().GetPoint(1)->x, 3.0f, 1e-4f);
    EXPECT_NEAR(doubler.GetLandmarkPoints().GetPoint(1)->z, 1.0f, 1e-4f);
    EXPECT_NEAR(doubler.GetMesh()->GetVertex(2).z, 1.0f, 1e-4f);
}

TEST(CMeshDoublerTest, BlendsGiveTheCurrentRingShapeAndRefuseBeforeTheFirstEntry)
{
    CMeshDoubler doubler;
    CMesh mesh;
    CSimplePointSet points;
    EXPECT_FALSE(BlendLoaderMesh(&doubler, mesh));
    EXPECT_FALSE(BlendLoaderPoints(&doubler, points));
    EXPECT_FALSE(BlendLoaderMesh(nullptr, mesh));
    EXPECT_FALSE(doubler.SetBlend(0.5f));
    float blend = -1.0f;
    EXPECT_FALSE(doubler.GetBlend(&blend));
    EXPECT_EQ(doubler.GetTargetMesh(), nullptr);

    doubler.NextBuffer();
    FillCurrent(doubler, 7);
    ASSERT_TRUE(BlendLoaderMesh(&doubler, mesh));
    ASSERT_EQ(mesh.GetVertexCount(), 4);
    EXPECT_FLOAT_EQ(mesh.GetVertex(1).x, 8.0f);
    ASSERT_TRUE(BlendLoaderPoints(&doubler, points));
    ASSERT_EQ(points.GetCount(), 4);
    EXPECT_FLOAT_EQ(points.GetPoint(3)->x, 7.0f);
}
