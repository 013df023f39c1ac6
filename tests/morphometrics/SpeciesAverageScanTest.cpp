// The species average of a real scan (the bunny of tests/data, with its thin ears and concave neck):
// decimated, moved and turned copies, paired through five single points, average into one closed,
// manifold surface; so do they when one copy has a hole.

#include "AtlasScene.h"
#include "ScanAverage.h"

#include "fields/ComputeSpeciesAverage.h"

#include "project/CMeshList.h"
#include "project/CMeshName.h"

#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/MeshEdgeUses.h"
#include "toolbox/StreamTestSupport.h"
#include "toolbox/SurfaceColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using ScanAverage::LoadBunny;
using ScanAverage::OpenBelow;
using Point = Toolbox::CPoint<float>;

namespace
{

CMesh Decimated(const CMesh& mesh, int triangles)
{
    CMesh result;
    result.DecimateFrom(mesh, triangles, CProgressManager());
    return result;
}

// A turn by angle (radians) about the axis (unit), then a shift.
AtlasScene::Motion Turn(float angle, Toolbox::CVector<float> axis, Toolbox::CVector<float> shift)
{
    return [=](const Point& p)
    {
        const float c = std::cos(angle), s = std::sin(angle);
        const Toolbox::CVector<float> v(p.x, p.y, p.z);
        const float d = axis.Dot(v);
        const Toolbox::CVector<float> cross(axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z,
                                            axis.x * v.y - axis.y * v.x);
        return Point(v.x * c + cross.x * s + axis.x * d * (1 - c) + shift.x,
                     v.y * c + cross.y * s + axis.y * d * (1 - c) + shift.y,
                     v.z * c + cross.z * s + axis.z * d * (1 - c) + shift.z);
    };
}

class SpeciesAverageScanTest : public testing::TestWithParam<int>
{
protected:
    // The atlas is the scan itself; the two others are decimations of it (the second opened at its base
    // when open is set), each moved and turned.
    CMesh Average(bool open, int resolution)
    {
        const CMesh bunny = LoadBunny();
        // The scan's extreme points along -x, +x, +y, -z and +z (nose, tail, ear tip, flanks).
        std::vector<Point> points(5, bunny.GetVertex(0));
        for (int v = 0; v < bunny.GetVertexCount(); ++v)
        {
            const Point& p = bunny.GetVertex(v);
            const bool further[5] = {p.x<points[0].x, p.x> points[1].x, p.y > points[2].y,
                                     p.z<points[3].z, p.z> points[4].z};
            for (int k = 0; k < 5; ++k)
                if (further[k])
                    points[k] = p;
        }
        const CMesh second = Decimated(bunny, 2600);
        const CMesh third = Decimated(bunny, 2200);
        std::vector<CMeshBlend::CMeshData> specimens(3);
        AtlasScene::MakeScanSpecimen(specimens[0], "atlas.ply", bunny, points,
                                     [](const Point& p) { return p; });
        AtlasScene::MakeScanSpecimen(specimens[1], "s1.ply", second, points,
                                     Turn(0.5f, {0, 0.6f, 0.8f}, {3, -1, 2}));
        AtlasScene::MakeScanSpecimen(specimens[2], "s2.ply", open ? OpenBelow(third, 0.6f) : third, points,
                                     Turn(-0.8f, {1, 0, 0}, {-2, 4, 1}));
        for (std::size_t k = 1; k < specimens.size(); ++k)
            AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
        return ScanAverage::Average(specimens, folder, resolution);
    }

    StreamTest::TempFolder temp;
    std::string folder = temp.File("");
};

} // namespace

// Low, medium and high resolution of the species-average dialog.
INSTANTIATE_TEST_SUITE_P(Resolutions, SpeciesAverageScanTest, testing::Values(50, 150, 300));

TEST_P(SpeciesAverageScanTest, ClosedScansAverageIntoOneClosedManifoldSurface)
{
    const CMesh average = Average(false, GetParam());
    const MeshEdgeCounts counts = CountMeshEdges(average);
    EXPECT_EQ(0, counts.boundary);
    EXPECT_EQ(0, counts.nonManifold);
    EXPECT_EQ(1, counts.components);
    EXPECT_EQ("", ClosedManifoldReport(average, 2));
}

// An open scan's rim is capped in its plane; where only the cap reaches (below its missing base), the
// closed scans decide. So the average is closed as theirs are.
TEST_P(SpeciesAverageScanTest, AnOpenScanAmongClosedOnesStillAveragesIntoAClosedSurface)
{
    const CMesh average = Average(true, GetParam());
    const MeshEdgeCounts counts = CountMeshEdges(average);
    EXPECT_EQ(0, counts.boundary);
    EXPECT_EQ(0, counts.nonManifold);
    EXPECT_EQ(1, counts.components);
}

// A painted scan and an unpainted copy (decimated, moved and turned): the copy counts with the colour it is
// drawn in, so every vertex of the average takes the mean of the paint and the surface colour, none black.
TEST(SpeciesAverageColourTest, AnUncolouredScanBlendsWithTheColourItIsDrawnIn)
{
    const CMesh bunny = LoadBunny();
    CMesh painted = bunny;
    const CMesh::Color paint = {40, 200, 40};
    painted.SetColorSets({CMesh::ColorSet(static_cast<std::size_t>(bunny.GetVertexCount()), paint)},
                         {"default"});
    CMesh plain = Decimated(bunny, 2600);
    plain.SetColored(false);
    std::vector<Point> points;
    for (int v = 0; v < bunny.GetVertexCount(); v += bunny.GetVertexCount() / 6)
        points.push_back(bunny.GetVertex(v));
    std::vector<CMeshBlend::CMeshData> specimens(2);
    AtlasScene::MakeScanSpecimen(specimens[0], "atlas.ply", painted, points,
                                 [](const Point& p) { return p; });
    AtlasScene::MakeScanSpecimen(specimens[1], "s1.ply", plain, points,
                                 Turn(0.5f, {0, 0.6f, 0.8f}, {3, -1, 2}));
    AtlasScene::MirrorPairs(specimens[1].GetLandmarks(), specimens[0].GetLandmarks());
    StreamTest::TempFolder temp;
    const CMesh average = ScanAverage::Average(specimens, temp.File(""), 100);
    ASSERT_TRUE(average.IsColored());
    ASSERT_GT(average.GetVertexCount(), 1000);
    int black = 0, off = 0;
    for (int v = 0; v < average.GetVertexCount(); ++v)
    {
        const std::uint8_t* c = average.GetVertexColor(v);
        black += c[0] < 30 && c[1] < 30 && c[2] < 30 ? 1 : 0;
        for (int k = 0; k < 3; ++k)
            if (std::abs(c[k] - (paint[k] + kSurfaceColor[k]) / 2) > 12)
            {
                ++off;
                break;
            }
    }
    EXPECT_EQ(0, black);
    EXPECT_LT(off, average.GetVertexCount() / 100) << "of " << average.GetVertexCount();
}
