// Species averages of bunny scans with holes in their sides: the holes are capped like open rims, so the
// average reaches no lower than the lowest of its inputs; it is one closed surface but where every input
// has a hole.

#include "AtlasScene.h"
#include "ScanAverage.h"
#include "TreeScans.h"

#include "toolbox/MeshEdgeUses.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>

using Point = Toolbox::CPoint<float>;

namespace
{

// The height of the mesh's lowest triangle corner (a holed scan keeps its unused vertices).
float LowestY(const CMesh& mesh)
{
    float lowest = INFINITY;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            lowest = std::min(lowest, mesh.GetVertex(mesh.GetTriangle(t).GetVertex(k)).y);
    return lowest;
}

// The vertex of mesh nearest to p.
Point NearestVertex(const CMesh& mesh, const Point& p)
{
    Point best = mesh.GetVertex(0);
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        if ((mesh.GetVertex(v) - p).Length() < (best - p).Length())
            best = mesh.GetVertex(v);
    return best;
}

struct Figures
{
    float below = 0; // how far the average's lowest point lies below the inputs' lowest, in voxels
    int under = 0;   // the average's vertices below the inputs' lowest point
};

class SpeciesAverageHolesTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        bunny = ScanAverage::LoadBunny();
        points = TreeScans::ExtremePoints(bunny);
        float lo = INFINITY, hi = -INFINITY;
        for (int v = 0; v < bunny.GetVertexCount(); ++v)
            lo = std::min(lo, bunny.GetVertex(v).x), hi = std::max(hi, bunny.GetVertex(v).x);
        voxel = 1.4f * (hi - lo) / static_cast<float>(GetParam() - 1);
    }

    // Averages the meshes (the first the atlas; the others moved and turned) and measures the average's
    // lowest point against the lowest of the meshes.
    Figures Average(const std::vector<CMesh>& meshes, CMesh& average)
    {
        std::vector<CMeshBlend::CMeshData> specimens(meshes.size());
        float lowest = INFINITY;
        for (std::size_t k = 0; k < meshes.size(); ++k)
        {
            const float f = static_cast<float>(k); // the atlas stays where it is
            const auto motion = TreeScans::Move(0.7f * f, Point(f, -f, 2 * f), 1);
            AtlasScene::MakeScanSpecimen(specimens[k],
                                         k == 0 ? "atlas.ply" : "s" + std::to_string(k) + ".ply", meshes[k],
                                         points, motion);
            if (k > 0)
                AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
            lowest = std::min(lowest, LowestY(meshes[k]));
        }
        StreamTest::TempFolder temp;
        average = ScanAverage::Average(specimens, temp.File(""), GetParam());
        Figures figures;
        figures.below = (lowest - LowestY(average)) / voxel;
        for (int v = 0; v < average.GetVertexCount(); ++v)
            figures.under += average.GetVertex(v).y < lowest ? 1 : 0;
        std::cout << "[ figures  ] inputs' lowest " << lowest << ", average's " << LowestY(average) << " ("
                  << figures.below << " voxels below), " << figures.under << " vertices below\n";
        return figures;
    }

    // Points on the flanks and back, about mid-height.
    std::vector<Point> SidePoints(int count) const
    {
        const std::vector<Point> around = {Point(-1.0f, 4.0f, 3.6f), Point(1.5f, 3.5f, -3.6f),
                                           Point(3.0f, 5.5f, 2.5f), Point(-2.5f, 6.0f, -2.0f)};
        std::vector<Point> on;
        for (int k = 0; k < count; ++k)
            on.push_back(NearestVertex(bunny, around[static_cast<std::size_t>(k)]));
        return on;
    }

    static void ExpectOneClosedSurface(const CMesh& average)
    {
        const MeshEdgeCounts counts = CountMeshEdges(average);
        EXPECT_EQ(0, counts.boundary);
        EXPECT_EQ(0, counts.nonManifold);
        EXPECT_EQ(1, counts.components);
    }

    CMesh bunny;
    std::vector<Point> points;
    float voxel = 1;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Resolutions, SpeciesAverageHolesTest, testing::Values(50, 150));

// The bunny, a copy decimated to half its triangles, one with four small holes in its side and the
// decimated copy again, each moved and turned.
TEST_P(SpeciesAverageHolesTest, FourVariantsWithSmallHolesReachNoLowerThanTheirLowest)
{
    CMesh half;
    half.DecimateFrom(bunny, bunny.GetTriangleCount() / 2, CProgressManager());
    const CMesh holed = ScanAverage::Punch(bunny, SidePoints(4), 0.1f);
    ASSERT_GT(CountMeshEdges(holed).boundary, 0);
    CMesh average;
    const Figures figures = Average({bunny, half, holed, half}, average);
    ExpectOneClosedSurface(average);
    EXPECT_LT(figures.below, 1.0f);
}

// A scan with three holes in its side, beside the closed bunny (the average is closed) and beside a
// decimated copy holed alike (the average stays open at the holes they share, where they span more than a
// few voxels).
TEST_P(SpeciesAverageHolesTest, AScanWithThreeHolesInItsSideReachesNoLowerThanTheInputs)
{
    const CMesh holed = ScanAverage::Punch(bunny, SidePoints(3), 0.8f);
    CMesh half;
    half.DecimateFrom(bunny, bunny.GetTriangleCount() / 2, CProgressManager());
    for (const CMesh* other : {&bunny, &half})
    {
        SCOPED_TRACE(other == &bunny ? "beside the bunny" : "beside a holed decimated copy");
        CMesh average;
        const Figures figures =
            Average({other == &bunny ? bunny : ScanAverage::Punch(half, SidePoints(3), 0.8f), holed}, average);
        if (other == &bunny)
            ExpectOneClosedSurface(average);
        else if (GetParam() >= 150) // at 50 a hole spans a few voxels: its rim's band covers it
            EXPECT_GT(CountMeshEdges(average).boundary, 0);
        EXPECT_LT(figures.below, 1.0f);
    }
}
