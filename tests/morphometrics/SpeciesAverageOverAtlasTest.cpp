// Species averages of the bunny scan as a scientist makes them: the closed scan as the atlas, a copy cut
// open at its base, and a copy stretched 1.3 times along one axis, turned by 25 degrees and moved, paired
// through eight single points. Every average is one closed 2-manifold (one scan is closed) and lies over
// the atlas: its centroid and main axis are the atlas's, whatever pose the others have.

#include "AtlasScene.h"
#include "ScanAverage.h"

#include "fields/ComputeSpeciesAverage.h"

#include "project/CMeshList.h"
#include "project/CMeshName.h"

#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/MeshEdgeUses.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>

using ScanAverage::LoadBunny;
using ScanAverage::OpenBelow;
using Point = Toolbox::CPoint<float>;

namespace
{

constexpr float kPi = 3.14159265f;



// The surface's area-weighted centroid and main axis (largest spread), by power iteration on the
// covariance of its triangles' centroids.
struct Frame
{
    Point centroid;
    std::array<double, 3> axis{};
};

Frame SurfaceFrame(const CMesh& mesh)
{
    double area = 0, c[3] = {0, 0, 0}, m[3][3] = {};
    std::vector<std::pair<std::array<double, 3>, double>> parts;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        const Point& a = mesh.GetVertex(tri.GetVertex(0));
        const Point& b = mesh.GetVertex(tri.GetVertex(1));
        const Point& d = mesh.GetVertex(tri.GetVertex(2));
        const auto e1 = b - a, e2 = d - a;
        const double w = 0.5 * std::sqrt(std::pow(e1.y * e2.z - e1.z * e2.y, 2) +
                                         std::pow(e1.z * e2.x - e1.x * e2.z, 2) +
                                         std::pow(e1.x * e2.y - e1.y * e2.x, 2));
        const std::array<double, 3> p = {(a.x + b.x + d.x) / 3.0, (a.y + b.y + d.y) / 3.0,
                                         (a.z + b.z + d.z) / 3.0};
        parts.push_back({p, w});
        area += w;
        for (int k = 0; k < 3; ++k)
            c[k] += w * p[k];
    }
    for (double& k : c)
        k /= area;
    for (const auto& [p, w] : parts)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] += w * (p[i] - c[i]) * (p[j] - c[j]);
    std::array<double, 3> v = {1, 0.7, 0.4};
    for (int iteration = 0; iteration < 500; ++iteration)
    {
        std::array<double, 3> next{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                next[i] += m[i][j] * v[j];
        const double length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
        for (int i = 0; i < 3; ++i)
            v[i] = next[i] / length;
    }
    return {Point(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])), v};
}

double AxisAngleDegrees(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    const double dot = std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    return std::acos(std::min(1.0, dot)) * 180.0 / kPi;
}

// A stretch by 1.3 along x, a turn by 25 degrees about an oblique axis, and a shift.
Point StretchTurnMove(const Point& p)
{
    const Toolbox::CVector<float> axis(0.0f, 0.6f, 0.8f);
    const float angle = 25 * kPi / 180, co = std::cos(angle), si = std::sin(angle);
    const Toolbox::CVector<float> v(1.3f * p.x, p.y, p.z);
    const float d = axis.Dot(v);
    const Toolbox::CVector<float> cross(axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z,
                                        axis.x * v.y - axis.y * v.x);
    return Point(v.x * co + cross.x * si + axis.x * d * (1 - co) + 0.4f,
                 v.y * co + cross.y * si + axis.y * d * (1 - co) - 0.3f,
                 v.z * co + cross.z * si + axis.z * d * (1 - co) + 0.25f);
}

enum class Copy
{
    Open,
    Stretched
};

class SpeciesAverageOverAtlasTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        bunny = LoadBunny();
        float size[6] = {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY};
        for (int v = 0; v < bunny.GetVertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
            {
                size[2 * k] = std::min(size[2 * k], bunny.GetVertex(v)[k]);
                size[2 * k + 1] = std::max(size[2 * k + 1], bunny.GetVertex(v)[k]);
            }
        diagonal = std::sqrt(std::pow(size[1] - size[0], 2.0f) + std::pow(size[3] - size[2], 2.0f) +
                             std::pow(size[5] - size[4], 2.0f));
        // The base cut open: a twentieth of the height, where the cut meets the band's edge.
        base = size[2] + 0.05f * (size[3] - size[2]);
        // Eight single points on the upper part: the extremes along -x, +x, +y, -z, +z and three diagonals.
        const std::array<std::array<float, 3>, 8> directions = {
            {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {1, 1, 0}, {-1, 1, 0}, {0, 1, 1}}};
        for (const auto& direction : directions)
        {
            Point best = bunny.GetVertex(0);
            float score = -INFINITY;
            for (int v = 0; v < bunny.GetVertexCount(); ++v)
            {
                const Point& p = bunny.GetVertex(v);
                const float s = p.x * direction[0] + p.y * direction[1] + p.z * direction[2];
                if (p.y > base && s > score)
                    score = s, best = p;
            }
            points.push_back(best);
        }
    }

    // The average of the atlas (the closed scan, in its own pose) and the given copies.
    CMesh Average(const std::vector<Copy>& copies, int resolution = 150)
    {
        std::vector<CMeshBlend::CMeshData> specimens(copies.size() + 1);
        AtlasScene::MakeScanSpecimen(specimens[0], "atlas.ply", bunny, points, [](const Point& p) { return p; });
        for (std::size_t k = 0; k < copies.size(); ++k)
        {
            const std::string name = "s" + std::to_string(k + 1) + ".ply";
            if (copies[k] == Copy::Open)
                AtlasScene::MakeScanSpecimen(specimens[k + 1], name, OpenBelow(bunny, base), points,
                                             [](const Point& p) { return p; });
            else
                AtlasScene::MakeScanSpecimen(specimens[k + 1], name, bunny, points, StretchTurnMove);
            AtlasScene::MirrorPairs(specimens[k + 1].GetLandmarks(), specimens[0].GetLandmarks());
        }
        return ScanAverage::Average(specimens, folder, resolution);
    }

    // One closed 2-manifold of one component, and its frame the atlas's.
    void ExpectClosedOverTheAtlas(const CMesh& average, float centroidShare, double degrees)
    {
        const MeshEdgeCounts counts = CountMeshEdges(average);
        EXPECT_EQ(0, counts.boundary);
        EXPECT_EQ(0, counts.nonManifold);
        EXPECT_EQ(1, counts.components);
        const Frame atlas = SurfaceFrame(bunny);
        const Frame mean = SurfaceFrame(average);
        const float moved = (mean.centroid - atlas.centroid).Length() / diagonal;
        EXPECT_LT(moved, centroidShare) << "centroid moved by " << moved << " of the bunny's diagonal";
        const double turned = AxisAngleDegrees(atlas.axis, mean.axis);
        EXPECT_LT(turned, degrees) << "main axis turned by " << turned << " degrees";
        std::cout << "[ figures  ] open edges " << counts.boundary << ", non-manifold " << counts.nonManifold
                  << ", components " << counts.components << ", centroid moved " << moved
                  << " of the diagonal, main axis turned " << turned << " degrees\n";
    }

    CMesh bunny;
    float diagonal = 1;
    float base = 0;
    std::vector<Point> points;
    StreamTest::TempFolder temp;
    std::string folder = temp.File("");
};

} // namespace

// The four resolutions of the species-average dialog.
INSTANTIATE_TEST_SUITE_P(Resolutions, SpeciesAverageOverAtlasTest, testing::Values(50, 150, 300, 400));

// Two specimens in one pose, one of them open at its base: the average is closed and where they are (the
// open scan's rim is capped, and the closed scan alone decides below it).
TEST_P(SpeciesAverageOverAtlasTest, TheClosedAndTheOpenScanAverageIntoAClosedSurfaceOverTheAtlas)
{
    ExpectClosedOverTheAtlas(Average({Copy::Open}, GetParam()), 0.01f, 3);
}

// The three scans of a species: the stretched, turned and moved copy does not move the average off the
// atlas; its stretch only widens the average, so the main axis may turn a little.
TEST_P(SpeciesAverageOverAtlasTest, ThreeScansOneStretchedTurnedAndMovedAverageOverTheAtlas)
{
    ExpectClosedOverTheAtlas(Average({Copy::Open, Copy::Stretched}, GetParam()), 0.04f, 12);
}

// The closed scan and its stretched, turned and moved copy.
TEST_P(SpeciesAverageOverAtlasTest, TheScanAndItsStretchedCopyAverageOverTheAtlas)
{
    ExpectClosedOverTheAtlas(Average({Copy::Stretched}, GetParam()), 0.03f, 12);
}
