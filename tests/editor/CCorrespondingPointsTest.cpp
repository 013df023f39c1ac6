#include "editor/CCorrespondingPoints.h"

#include "landmarks/CLandmarkData.h"
#include "project/CMeshData.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CPlyFile.h"

#include <gtest/gtest.h>

#include <cmath>

using CMeshBlend::CMeshData;
using Point = Toolbox::CPoint<float>;

namespace
{
// Two specimens on the square [-10, 10]^2 of the plane z = 0, landmark points one unit above it.
class CCorrespondingPointsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (CMeshData* specimen : {&a, &b})
        {
            const std::string ply =
                "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
                "property float z\nelement face 2\nproperty list uchar int vertex_indices\n"
                "end_header\n-10 -10 0\n10 -10 0\n10 10 0\n-10 10 0\n3 0 1 2\n3 0 2 3\n";
            Toolbox::CMemoryFile file;
            file.Assign(ply.data(), ply.size());
            std::string error;
            ASSERT_TRUE(CPlyFile::Read(file, specimen->GetMesh(), false, CProgressManager(), error)) << error;
            specimen->GetMeshSearch().Build(specimen->GetMesh());
        }
        a.GetLandmarks().SelectCorrespondence("b");
    }
    static int Add(CMeshData& specimen, float x, float y, bool missing = false, bool selected = false)
    {
        CLandmarkPoint point;
        point.position = Point(x, y, 1);
        point.normal = Toolbox::CVector<float>(0, 0, 1);
        point.missing = missing;
        point.selected = selected;
        return specimen.GetLandmarks().FindOrAddPoint(point, -1);
    }
    COneWayCurveCorrespondence& Pairs() { return *a.GetLandmarks().GetActiveCorrespondence(); }

    CMeshData a;
    CMeshData b;
};

void ExpectSame(const CSimplePointSet& x, const CSimplePointSet& y)
{
    ASSERT_EQ(x.GetCount(), y.GetCount());
    for (int i = 0; i < x.GetCount(); ++i)
    {
        EXPECT_NEAR(x.GetPoint(i)->x, y.GetPoint(i)->x, 1e-4f) << i;
        EXPECT_NEAR(x.GetPoint(i)->y, y.GetPoint(i)->y, 1e-4f) << i;
    }
}
} // namespace

// Single points pair by the active correspondence; a pair naming no point is skipped; a missing point
// is flagged unless it is selected.
TEST_F(CCorrespondingPointsTest, SinglePointPairsAndTheirFlags)
{
    for (int i = 0; i < 3; ++i)
    {
        a.GetLandmarks().AddSinglePoint(Add(a, float(i), 0, i == 1, false));
        b.GetLandmarks().AddSinglePoint(Add(b, float(i), 5, i == 2, true));
    }
    Pairs().SetSinglePointPair(0, 2);
    Pairs().SetSinglePointPair(1, 1);
    Pairs().SetSinglePointPair(2, 7); // no single point 7 in B
    CCorrespondingPoints points;
    ASSERT_TRUE(points.Build(a, b, false));
    ASSERT_EQ(points.GetA().GetCount(), 2);
    ASSERT_EQ(points.GetB().GetCount(), 2);
    EXPECT_FLOAT_EQ(points.GetA().GetPoint(0)->x, 0);
    EXPECT_FLOAT_EQ(points.GetB().GetPoint(0)->x, 2);
    EXPECT_FALSE(points.GetA().IsMissing(0));
    EXPECT_FALSE(points.GetB().IsMissing(0)); // missing but selected
    EXPECT_TRUE(points.GetA().IsMissing(1));
}

// A's curve runs the other way round from B's: paired reversed, the samples of both sides coincide;
// the curve's ends, owned by paired single points, come only from the single points.
TEST_F(CCorrespondingPointsTest, ReversedCurvesPairUpAndSharedEndsComeOnce)
{
    const int a0 = Add(a, -4, 0);
    const int a1 = Add(a, 0, 3);
    const int a2 = Add(a, 4, 0);
    a.GetLandmarks().AddCurve(a0, a1, a2);
    const int b0 = Add(b, 4, 0);
    const int b1 = Add(b, 0, 3);
    const int b2 = Add(b, -4, 0);
    b.GetLandmarks().AddCurve(b0, b1, b2);
    a.GetLandmarks().AddSinglePoint(a0);
    b.GetLandmarks().AddSinglePoint(b2);
    Pairs().SetCurvePair(0, 0, true);
    Pairs().SetSinglePointPair(0, 0);
    CCorrespondingPoints points;
    ASSERT_TRUE(points.Build(a, b, false));
    const int samples = a.GetLandmarks().GetCurve(0).GetSemiLandmarkCount();
    EXPECT_EQ(points.GetA().GetCount(), 1 + samples - 1); // the shared end a0 only once
    ExpectSame(points.GetA(), points.GetB());
}

// The lists follow every change of the inputs, whatever the modified flags say, and are kept otherwise.
TEST_F(CCorrespondingPointsTest, RebuildsOnRevisionsAndPairsOnly)
{
    for (int i = 0; i < 4; ++i)
    {
        a.GetLandmarks().AddSinglePoint(Add(a, float(i), 0));
        b.GetLandmarks().AddSinglePoint(Add(b, float(i), 1));
        Pairs().SetSinglePointPair(i, i);
    }
    CCorrespondingPoints points;
    ASSERT_TRUE(points.Build(a, b, false));
    EXPECT_FALSE(points.Build(a, b, false));

    a.GetLandmarks().ClearModified();
    b.GetLandmarks().ClearModified();
    CLandmarkPoint moved = b.GetLandmarks().GetPoint(3);
    moved.position = Point(9, 9, 1);
    b.GetLandmarks().SetPoint(3, moved, false);
    b.GetLandmarks().ClearModified();
    ASSERT_TRUE(points.Build(a, b, false));
    EXPECT_FLOAT_EQ(points.GetB().GetPoint(3)->x, 9);

    Pairs().RemoveSinglePointPair(0);
    a.GetLandmarks().ClearModified();
    ASSERT_TRUE(points.Build(a, b, false));
    EXPECT_EQ(points.GetA().GetCount(), 3);
    EXPECT_TRUE(points.Build(b, a, false)); // the other pair order
}
