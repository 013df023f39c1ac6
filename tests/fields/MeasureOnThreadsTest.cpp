// The measures of a blended surface against its scans run on several threads and give what one thread
// gives: a real scan (the bunny) and a copy of it moved by a third of a voxel as the scans, and as the
// surface the bunny less its base, with a ball far inside it and a ball floating beside it (surface no scan
// holds). Known truth: both balls are surface of no scan, at their places; the base every scan holds is
// lacking, below the cut; the two balls are the pieces no scan holds.

#include "fields/CExtremalBlob.h"
#include "fields/MeasureAgainstScans.h"
#include "fields/StepScans.h"
#include "FieldTestMeshes.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/NoisySphere.h"
#include "toolbox/StreamTestSupport.h"
#include "blobs/CMeshBlob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using Position = std::array<float, 3>;
using Point = Toolbox::CPoint<float>;

// A mesh as lists.
struct Lists
{
    std::vector<Position> positions;
    std::vector<FieldTestMeshes::Corners> triangles;

    // Appends the triangles of mesh that keep answers true for, each vertex moved by move.
    template <typename Keep> void Add(const CMesh& mesh, Keep keep, const Position& move = {0, 0, 0})
    {
        const int first = static_cast<int>(positions.size());
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            positions.push_back({mesh.GetVertex(v).x + move[0], mesh.GetVertex(v).y + move[1],
                                 mesh.GetVertex(v).z + move[2]});
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        {
            const TRI& tri = mesh.GetTriangle(t);
            if (keep(mesh, tri))
                triangles.push_back(
                    {first + tri.GetVertex(0), first + tri.GetVertex(1), first + tri.GetVertex(2)});
        }
    }
    // Appends a ball of radius at centre.
    void AddBall(const Position& centre, float radius)
    {
        CMesh ball = NoisySphere::Make(4, 0);
        for (int v = 0; v < ball.GetVertexCount(); ++v)
            ball.GetVertex(v) =
                Point(centre[0] + radius * ball.GetVertex(v).x, centre[1] + radius * ball.GetVertex(v).y,
                      centre[2] + radius * ball.GetVertex(v).z);
        Add(ball, [](const CMesh&, const TRI&) { return true; });
    }
    CMesh Mesh() const { return FieldTestMeshes::MakeMesh(positions, triangles); }
};

const auto kAll = [](const CMesh&, const TRI&) { return true; };

CMesh LoadBunny()
{
    CMesh mesh;
    std::string error;
    EXPECT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", mesh, CProgressManager(), error))
        << error;
    return mesh;
}

void WriteScans(const std::string& path, const std::vector<CMesh>& scans)
{
    RegisterExtremalBlobTypes();
    CMeshBlob blob;
    CBlobBase::MissingList missing;
    const int count = static_cast<int>(scans.size());
    ASSERT_TRUE(blob.OpenOrCreate(path, 1, count, &missing));
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(
            blob.WriteMesh(0, i, scans[static_cast<std::size_t>(i)], 1.0f / static_cast<float>(count)));
    ASSERT_TRUE(blob.WriteInfo(0, CSimplePointSet(), {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
}

// What the measures found, for comparing runs.
struct Measured
{
    CBubbles bubbles;
    int kept = 0; // triangles of the surface after the pieces no scan holds were left out
    std::vector<CLackingPart> unheld, lacking;
};

// Whether two lists of parts are the same, value for value.
bool Same(const std::vector<CLackingPart>& a, const std::vector<CLackingPart>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CLackingPart& p, const CLackingPart& q)
                      {
                          return p.mesh == q.mesh && p.triangles == q.triangles && p.voxels == q.voxels &&
                                 p.where.x == q.where.x && p.where.y == q.where.y && p.where.z == q.where.z &&
                                 p.closed == q.closed && p.solid == q.solid && p.thickness == q.thickness;
                      });
}

Measured Measure(const std::string& fieldsPath, const CMesh& surface, float voxel, int threads)
{
    CStepScans steps(fieldsPath, 0);
    CScanDistances scans(steps, voxel, threads);
    Measured measured;
    measured.unheld = FindSurfaceNoScanHolds(scans, surface);
    measured.lacking = FindLackingParts(scans, surface);
    CMesh trimmed = surface;
    measured.bubbles = DropPiecesNoScanHolds(trimmed, scans);
    measured.kept = trimmed.GetTriangleCount();
    return measured;
}

} // namespace

TEST(MeasureOnThreadsTest, TheMeasuresFindTheSamePartsAtTheirPlacesOnAnyThreadCount)
{
    const CMesh bunny = LoadBunny();
    Point low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
    for (int v = 0; v < bunny.GetVertexCount(); ++v)
        for (int k = 0; k < 3; ++k)
            low[k] = std::min(low[k], bunny.GetVertex(v)[k]),
            high[k] = std::max(high[k], bunny.GetVertex(v)[k]);
    const float voxel = 1.4f * (high.x - low.x) / 149; // Medium
    Lists moved;
    moved.Add(bunny, kAll, {voxel / 3, 0, 0});
    StreamTest::TempFolder folder;
    WriteScans(folder.File("scans.blob"), {bunny, moved.Mesh()});
    // The surface: the bunny less every triangle below the cut, and two balls of 3 voxels no scan holds.
    const float cut = low.y + 12 * voxel;
    Lists surface;
    surface.Add(bunny,
                [&](const CMesh& mesh, const TRI& tri)
                {
                    return std::min({mesh.GetVertex(tri.GetVertex(0)).y, mesh.GetVertex(tri.GetVertex(1)).y,
                                     mesh.GetVertex(tri.GetVertex(2)).y}) >= cut;
                });
    const int ballTriangles = 20 * 4 * 4;
    const Position inside = {0.5f * (low.x + high.x) - 0.01f, 0.5f * (low.y + high.y),
                             0.5f * (low.z + high.z)};
    const Position beside = {high.x + 20 * voxel, 0.5f * (low.y + high.y), 0.5f * (low.z + high.z)};
    surface.AddBall(inside, 3 * voxel);
    surface.AddBall(beside, 3 * voxel);
    const CMesh mesh = surface.Mesh();
    const std::string fieldsPath = folder.File("e.scans.blob");

    const Measured one = Measure(fieldsPath, mesh, voxel, 1);
    // Known truth, on one thread.
    EXPECT_EQ(2, one.bubbles.pieces);
    EXPECT_EQ(2 * ballTriangles, one.bubbles.triangles);
    EXPECT_EQ(mesh.GetTriangleCount() - 2 * ballTriangles, one.kept);
    int unheldBalls = 0;
    for (const CLackingPart& part : one.unheld)
        for (const Position& centre : {inside, beside})
            if (std::hypot(part.where.x - centre[0], part.where.y - centre[1], part.where.z - centre[2]) <=
                3.01f * voxel)
            {
                ++unheldBalls;
                EXPECT_EQ(ballTriangles, part.triangles);
            }
    EXPECT_EQ(2, unheldBalls) << "both balls are surface of no scan";
    int lackingBase = 0;
    for (const CLackingPart& part : one.lacking)
        if (!part.closed)
        {
            EXPECT_LT(part.where.y, cut) << "only the base lacks";
            ++lackingBase;
        }
    EXPECT_GT(lackingBase, 0) << "the base both scans hold is lacking";
    for (const int threads : {2, 5, 0})
    {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const Measured many = Measure(fieldsPath, mesh, voxel, threads);
        EXPECT_EQ(one.bubbles.pieces, many.bubbles.pieces);
        EXPECT_EQ(one.bubbles.triangles, many.bubbles.triangles);
        EXPECT_EQ(one.kept, many.kept);
        EXPECT_TRUE(Same(one.unheld, many.unheld));
        EXPECT_TRUE(Same(one.lacking, many.lacking));
    }
}

// ForEach calls every index once, in chunks whatever their bounds, tells its share done as it goes and
// stops when asked.
TEST(MeasureOnThreadsTest, ForEachMeasuresEveryIndexOnceAndStopsWhenAsked)
{
    StreamTest::TempFolder folder;
    CStepScans steps(folder.File("e.none.blob"), 0);
    for (const int threads : {1, 4})
        for (const int count : {0, 1, 255, 256, 257, 20000})
        {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(count));
            CScanDistances scans(steps, 1, threads);
            std::vector<std::atomic<int>> calls(static_cast<std::size_t>(count));
            double share = 0;
            bool rising = true;
            EXPECT_TRUE(scans.ForEach(
                count,
                [&]
                {
                    rising = rising && scans.Share() >= share && scans.Share() <= 1;
                    share = scans.Share();
                    return true;
                },
                [&](int i) { ++calls[static_cast<std::size_t>(i)]; }));
            EXPECT_TRUE(rising);
            EXPECT_TRUE(std::all_of(calls.begin(), calls.end(), [](const auto& c) { return c == 1; }));
        }
    CScanDistances scans(steps, 1, 1);
    int measured = 0;
    EXPECT_FALSE(scans.ForEach(
        1000, [] { return false; }, [&](int) { ++measured; }));
    EXPECT_EQ(0, measured) << "a stop leaves the rest unmeasured";
}
