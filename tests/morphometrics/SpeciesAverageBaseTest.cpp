// Species averages of the bunny scan with copies cut open at their base: the open rim is capped near its
// plane, so the average reaches no lower than the closed atlas's base, or than the rim where every scan is
// open, and stays one closed surface without an inner wall.

#include "AtlasScene.h"
#include "ScanAverage.h"

#include "toolbox/MeshEdgeUses.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>

using Point = Toolbox::CPoint<float>;

namespace
{

float LowestY(const CMesh& mesh)
{
    float lowest = INFINITY;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        lowest = std::min(lowest, mesh.GetVertex(v).y);
    return lowest;
}

double Volume(const CMesh& mesh)
{
    double volume = 0;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        const Point &a = mesh.GetVertex(tri.GetVertex(0)), &b = mesh.GetVertex(tri.GetVertex(1)),
                    &c = mesh.GetVertex(tri.GetVertex(2));
        volume += a.x * (double(b.y) * c.z - double(b.z) * c.y) - a.y * (double(b.x) * c.z - double(b.z) * c.x) +
                  a.z * (double(b.x) * c.y - double(b.y) * c.x);
    }
    return volume / 6;
}

class SpeciesAverageBaseTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        bunny = ScanAverage::LoadBunny();
        float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (int v = 0; v < bunny.GetVertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
                lo[k] = std::min(lo[k], bunny.GetVertex(v)[k]), hi[k] = std::max(hi[k], bunny.GetVertex(v)[k]);
        bottom = lo[1];
        height = hi[1] - lo[1];
        // The blending lattice's node spacing: the box padded by 40% along x, over resolution - 1 gaps.
        voxel = 1.4f * (hi[0] - lo[0]) / static_cast<float>(GetParam() - 1);
        open = ScanAverage::OpenBelow(bunny, lo[1] + 0.05f * height);
        // The lowest corner of the rim: the open scan's lowest point.
        rimBottom = LowestY(open.GetTriangleCount() ? Referenced(open) : open);
        const std::array<std::array<float, 3>, 8> directions = {
            {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {1, 1, 0}, {-1, 1, 0}, {0, 1, 1}}};
        for (const auto& d : directions)
        {
            Point best = bunny.GetVertex(0);
            float score = -INFINITY;
            for (int v = 0; v < bunny.GetVertexCount(); ++v)
            {
                const Point& p = bunny.GetVertex(v);
                const float s = p.x * d[0] + p.y * d[1] + p.z * d[2];
                if (p.y > lo[1] + 0.05f * height && s > score)
                    score = s, best = p;
            }
            points.push_back(best);
        }
    }

    // The corners of the mesh's triangles only (the cut scan keeps its unused vertices).
    static CMesh Referenced(const CMesh& mesh)
    {
        CMesh corners;
        corners.Allocate(mesh.GetTriangleCount() * 3, 0);
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
            for (int k = 0; k < 3; ++k)
                corners.GetVertex(3 * t + k) = mesh.GetVertex(mesh.GetTriangle(t).GetVertex(k));
        return corners;
    }

    // The average of the atlas and one copy in its pose; each is the closed or the open scan.
    CMesh Average(bool openAtlas, bool openCopy)
    {
        const auto same = [](const Point& p) { return p; };
        std::vector<CMeshBlend::CMeshData> specimens(2);
        AtlasScene::MakeScanSpecimen(specimens[0], "atlas.ply", openAtlas ? open : bunny, points, same);
        AtlasScene::MakeScanSpecimen(specimens[1], "s1.ply", openCopy ? open : bunny, points, same);
        AtlasScene::MirrorPairs(specimens[1].GetLandmarks(), specimens[0].GetLandmarks());
        StreamTest::TempFolder temp;
        return ScanAverage::Average(specimens, temp.File(""), GetParam());
    }

    static void ExpectOneClosedSurface(const CMesh& average)
    {
        const MeshEdgeCounts counts = CountMeshEdges(average);
        EXPECT_EQ(0, counts.boundary);
        EXPECT_EQ(0, counts.nonManifold);
        EXPECT_EQ(1, counts.components);
    }

    CMesh bunny, open;
    float bottom = 0, height = 1, voxel = 1, rimBottom = 0;
    std::vector<Point> points;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Resolutions, SpeciesAverageBaseTest, testing::Values(50, 150));

// The closed atlas and the open copy: where the copy's opening is, the atlas's base is the only surface,
// and the average ends there.
TEST_P(SpeciesAverageBaseTest, AnOpenCopyDoesNotReachBelowTheAtlasBase)
{
    const CMesh average = Average(false, true);
    ExpectOneClosedSurface(average);
    const float below = (bottom - LowestY(average)) / voxel;
    std::cout << "[ figures  ] lowest point " << below << " voxels below the atlas's base\n";
    EXPECT_LT(below, 1.5f) << (bottom - LowestY(average)) / height * 100 << "% of the height";
}

// Both open: the average is closed by a cap at the rim (no lower than the rim's lowest corner) and holds the
// body, not an inner wall where the band around the rim ends.
TEST_P(SpeciesAverageBaseTest, TwoOpenScansAreCappedAtTheirRim)
{
    const CMesh average = Average(true, true);
    ExpectOneClosedSurface(average);
    const float below = (rimBottom - LowestY(average)) / voxel;
    std::cout << "[ figures  ] lowest point " << below << " voxels below the rim's lowest corner\n";
    EXPECT_LT(below, 2.0f) << (rimBottom - LowestY(average)) / height * 100 << "% of the height";
    const double closed = Volume(Average(false, false));
    EXPECT_NEAR(Volume(average), closed, 0.05 * closed);
}
