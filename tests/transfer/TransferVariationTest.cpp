// Transfers from the atlas scan of tests/data/average-peg onto targets made from it by known transforms that
// a real collection holds: remeshed by vertex clustering (other triangles, a few slivers left open),
// stretched along one axis, cut (a scanner that missed the base), mirrored. Every landmark is measured
// against its known place, as a share of the bunny's height; the words must say so wherever the result is
// off, and nothing where it is right.

#include "TransferTestAtlas.h"
#include "TransferTestMeshes.h"

#include "transfer/SurfaceNearest.h"

#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <map>

namespace
{

using namespace TransferTestAtlas;

struct Atlas
{
    Scan scan;
    CMesh templateMesh; // decimated to 25%, for speed
    CMesh decimated;    // decimated to 10%: the targets' surface
    float height = 0;
    Motion turned; // 12 degrees about y, then 8 about x, about the vertex centroid, and moved
};

const Atlas& TheAtlas()
{
    static const Atlas atlas = []
    {
        Atlas a;
        a.scan = ReadScan(kAtlas);
        a.templateMesh = Decimated(a.scan.mesh, 0.25);
        a.decimated = Decimated(a.scan.mesh, 0.1);
        a.height = Height(a.scan.mesh);
        Motion still;
        still.centre = VertexCentroid(a.scan.mesh);
        still.move = kShift;
        a.turned = TurnAbout(0, 8, TurnAbout(1, 12, still));
        return a;
    }();
    return atlas;
}

// The mesh remeshed by vertex clustering on a grid of the given cell size: each cell's vertices merged into
// their mean, triangles that collapse dropped, duplicates kept once. Where a cell joins two sheets, a few
// edges are left with one triangle: small open slivers, as a remeshing tool leaves them.
CMesh Clustered(const CMesh& mesh, float cell)
{
    Point low(INFINITY, INFINITY, INFINITY);
    for (const Point& p : mesh.GetVertices())
        low = Point(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    std::map<std::array<long, 3>, int> cells;
    std::vector<int> index;
    std::vector<Point> sums;
    std::vector<int> counts;
    for (const Point& p : mesh.GetVertices())
    {
        const std::array<long, 3> key = {std::lround(std::floor((p.x - low.x) / cell)),
                                         std::lround(std::floor((p.y - low.y) / cell)),
                                         std::lround(std::floor((p.z - low.z) / cell))};
        const auto [it, added] = cells.emplace(key, static_cast<int>(sums.size()));
        if (added)
            sums.emplace_back(0, 0, 0), counts.push_back(0);
        sums[it->second] += Toolbox::CVector<float>(p.x, p.y, p.z);
        ++counts[it->second];
        index.push_back(it->second);
    }
    for (std::size_t i = 0; i < sums.size(); ++i)
        sums[i] = Point(sums[i].x / counts[i], sums[i].y / counts[i], sums[i].z / counts[i]);
    std::vector<std::array<int, 3>> triangles;
    std::map<std::array<int, 3>, bool> seen;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        const std::array<int, 3> c = {index[tri.GetVertex(0)], index[tri.GetVertex(1)],
                                      index[tri.GetVertex(2)]};
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;
        std::array<int, 3> sorted = c;
        std::sort(sorted.begin(), sorted.end());
        if (seen.emplace(sorted, true).second)
            triangles.push_back(c);
    }
    return AsTransferMesh(MakeMesh(sums, triangles));
}

struct Figures
{
    float median = 0, largest = 0; // shares of the height
};

Figures Measure(const TransferOutcome& outcome, const std::vector<TransferLandmark>& known,
                const std::function<Point(const Point&)>& truth, float height, const char* what)
{
    const std::vector<float> misses = Misses(outcome.landmarks, known, truth);
    const Figures figures{Median(misses) / height, Largest(misses) / height};
    std::printf("%s: median %.2f%%, largest %.2f%% of the height; poor fit %d\n  %s\n", what,
                100 * figures.median, 100 * figures.largest, outcome.poorFit ? 1 : 0, outcome.notes.c_str());
    return figures;
}

// A remeshed copy in another pose is a right transfer, and says nothing: the few template points over its
// open slivers are no missing part of the surface, and cast no doubt on any landmark. The whole atlas is
// the template here: its decimated copy has no point over the slivers.
TEST(TransferVariationTest, ARemeshedCopyLandsRightWithoutAnyNote)
{
    const Atlas& atlas = TheAtlas();
    StreamTest::TempFolder folder;
    const CMesh remeshed = Moved(Clustered(atlas.scan.mesh, 0.002f), atlas.turned);
    ASSERT_GT(remeshed.GetVertexCount(), 10000);
    CMesh target = remeshed; // scaled by the transfer
    const TransferOutcome outcome = TransferLandmarks(9, atlas.scan.mesh, atlas.scan.landmarks, target, {},
                                                      {"atlas", "remeshed"}, folder.File(""));
    ASSERT_EQ(outcome.status, TransferOutcome::Status::Done) << outcome.why;
    // The known places on the remeshed surface: clustering moves the surface itself by up to half a cell.
    const SurfaceNearest surface(remeshed);
    const Figures figures = Measure(
        outcome, atlas.scan.landmarks, [&](const Point& p) { return surface.Closest(atlas.turned(p)); },
        atlas.height, "remeshed");
    EXPECT_LT(figures.median, 0.01f);
    EXPECT_LT(figures.largest, 0.025f);
    EXPECT_EQ(outcome.notes, "");
    EXPECT_FALSE(outcome.poorFit);
}

// A stretched copy and one cut 20% of the height from below, each turned: where their landmarks land
// farther off than a right transfer's (0.5% of the height at the median, 2.5% at the largest), the
// transfer is done only with a poor-fit note (the mirror check runs on both, their best turns fitting
// loosely, and must not refuse them).
TEST(TransferVariationTest, AStretchedOrCutTargetLandsRightOrSaysItsFitIsPoor)
{
    const Atlas& atlas = TheAtlas();
    StreamTest::TempFolder folder;
    Motion stretch = atlas.turned;
    for (int i = 0; i < 3; ++i)
        stretch.rotation[i][0] *= 1.3;
    CMesh cut;
    float low = INFINITY;
    for (const Point& p : atlas.decimated.GetVertices())
        low = std::min(low, p.y);
    const float cutHeight = low + 0.2f * atlas.height;
    {
        std::vector<std::array<int, 3>> kept;
        for (int t = 0; t < atlas.decimated.GetTriangleCount(); ++t)
        {
            const TRI& tri = atlas.decimated.GetTriangle(t);
            const std::array<int, 3> c = {tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2)};
            if (std::all_of(c.begin(), c.end(),
                            [&](int v) { return atlas.decimated.GetVertex(v).y > cutHeight; }))
                kept.push_back(c);
        }
        cut = AsTransferMesh(
            MakeMesh({atlas.decimated.GetVertices().begin(), atlas.decimated.GetVertices().end()}, kept));
    }
    struct Case
    {
        const char* name;
        CMesh target;
        Motion truth;
    };
    for (Case& c :
         std::vector<Case>{{"stretched 1.3 times along x", Moved(atlas.decimated, stretch), stretch},
                           {"cut 20% from below", Moved(cut, atlas.turned), atlas.turned}})
    {
        const TransferOutcome outcome = TransferLandmarks(9, atlas.templateMesh, atlas.scan.landmarks,
                                                          c.target, {}, {"atlas", c.name}, folder.File(""));
        ASSERT_EQ(outcome.status, TransferOutcome::Status::Done) << c.name << ": " << outcome.why;
        const Figures figures = Measure(outcome, atlas.scan.landmarks, c.truth, atlas.height, c.name);
        if (figures.median > 0.005f || figures.largest > 0.025f)
        {
            EXPECT_TRUE(outcome.poorFit) << c.name;
            EXPECT_NE(outcome.notes.find("poor fit: "), std::string::npos) << c.name;
        }
    }
}

// The decimated copy mirrored: no turn lays the template on it, and the words say that it looks mirrored,
// not that control landmarks would fix its pose; nothing is written to it.
TEST(TransferVariationTest, AMirroredTargetIsSaidToBeMirrored)
{
    const Atlas& atlas = TheAtlas();
    StreamTest::TempFolder folder;
    Motion mirror = atlas.turned;
    for (int i = 0; i < 3; ++i)
        mirror.rotation[i][0] = -mirror.rotation[i][0];
    // Reflected, its triangles keep facing out.
    std::vector<std::array<int, 3>> flipped;
    for (int t = 0; t < atlas.decimated.GetTriangleCount(); ++t)
    {
        const TRI& tri = atlas.decimated.GetTriangle(t);
        flipped.push_back({tri.GetVertex(0), tri.GetVertex(2), tri.GetVertex(1)});
    }
    CMesh target =
        Moved(MakeMesh({atlas.decimated.GetVertices().begin(), atlas.decimated.GetVertices().end()}, flipped),
              mirror);
    const TransferOutcome outcome = TransferLandmarks(9, atlas.templateMesh, atlas.scan.landmarks, target, {},
                                                      {"atlas", "mirrored"}, folder.File(""));
    std::printf("mirrored: %s\n  %s\n", outcome.why.c_str(), outcome.notes.c_str());
    EXPECT_EQ(outcome.status, TransferOutcome::Status::Refused);
    EXPECT_NE(outcome.why.find("the target looks mirrored"), std::string::npos) << outcome.why;
    EXPECT_EQ(outcome.why.find("control landmarks"), std::string::npos) << outcome.why;
    EXPECT_TRUE(outcome.landmarks.empty());
}

} // namespace
