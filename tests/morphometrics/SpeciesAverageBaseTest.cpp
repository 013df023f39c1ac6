// Species averages of the bunny scan with copies cut open at their base: the open rim is capped near its
// plane, so the average reaches no lower than the closed atlas's base, or than the rim where every scan is
// open, and stays one closed surface without an inner wall.

#include "AtlasScene.h"
#include "ScanAverage.h"

#include "common/MeshVolume.h"

#include "toolbox/MeshEdgeUses.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <iostream>

using Point = Toolbox::CPoint<float>;

namespace
{

// The height of the mesh's lowest triangle corner (the cut scan keeps its unused vertices).
float LowestY(const CMesh& mesh)
{
    float lowest = INFINITY;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            lowest = std::min(lowest, mesh.GetVertex(mesh.GetTriangle(t).GetVertex(k)).y);
    return lowest;
}

// The open rim of a mesh: its edges with one face, as (x, z) segments, and its corners' mean height.
struct Rim
{
    std::vector<std::array<float, 4>> segments;
    float plane = 0;

    explicit Rim(const CMesh& mesh)
    {
        std::map<std::pair<int, int>, int> uses;
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
            for (int k = 0; k < 3; ++k)
            {
                const int a = mesh.GetTriangle(t).GetVertex(k), b = mesh.GetTriangle(t).GetVertex((k + 1) % 3);
                ++uses[{std::min(a, b), std::max(a, b)}];
            }
        double sum = 0;
        for (const auto& [edge, count] : uses)
            if (count == 1)
            {
                const Point &a = mesh.GetVertex(edge.first), &b = mesh.GetVertex(edge.second);
                segments.push_back({a.x, a.z, b.x, b.z});
                sum += a.y + b.y;
            }
        plane = static_cast<float>(sum / (2.0 * static_cast<double>(segments.size())));
    }

    // Whether (x, z) lies inside the outline, farther than margin from it.
    bool Encloses(float x, float z, float margin) const
    {
        bool inside = false;
        for (const auto& s : segments)
        {
            if ((s[1] > z) != (s[3] > z) && x < (s[2] - s[0]) * (z - s[1]) / (s[3] - s[1]) + s[0])
                inside = !inside;
            const float dx = s[2] - s[0], dz = s[3] - s[1];
            const float t = std::clamp(((x - s[0]) * dx + (z - s[1]) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
            if (std::hypot(x - s[0] - t * dx, z - s[1] - t * dz) < margin)
                return false;
        }
        return inside;
    }
};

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
        rimBottom = LowestY(open); // the rim's lowest corner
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

// Both open: the average stays open where both are (no lid across the opening they share): no vertex of it
// lies well within the rim's outline less than two voxels above the rim's plane, and none lower than the
// rim's lowest corner.
TEST_P(SpeciesAverageBaseTest, TwoOpenScansAverageOpenAtTheOpeningTheyShare)
{
    const CMesh average = Average(true, true);
    const MeshEdgeCounts counts = CountMeshEdges(average);
    EXPECT_GT(counts.boundary, 0);
    EXPECT_EQ(0, counts.nonManifold);
    EXPECT_EQ(1, counts.components);
    const float below = (rimBottom - LowestY(average)) / voxel;
    const Rim rim(open);
    int lid = 0;
    for (int v = 0; v < average.GetVertexCount(); ++v)
    {
        const Point& p = average.GetVertex(v);
        // Well inside the outline, away from the rim and the walls above it.
        if (rim.Encloses(p.x, p.z, 0.15f * height) && p.y < rim.plane + 2 * voxel)
            ++lid;
    }
    std::cout << "[ figures  ] lowest point " << below << " voxels below the rim's lowest corner; " << lid
              << " vertices across the opening\n";
    EXPECT_LT(below, 1.0f) << (rimBottom - LowestY(average)) / height * 100 << "% of the height";
    EXPECT_EQ(0, lid);
}
