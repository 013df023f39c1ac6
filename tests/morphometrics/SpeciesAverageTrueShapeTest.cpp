// Species averages of specimens of one shape are that shape: two scans of one bunny 0.15 units tall (one
// moved), imported into a new project with their landmark files as a user imports them, averaged as the
// dialog averages them. Every point of the average lies within 2 lattice spacings of the inputs' surface and
// the inputs' surface within 2 of the average, measured point to triangle, whatever the units of the scans.

#include "ScanPairAverage.h"
#include "common/MeshVolume.h"
#include "toolbox/MeshEdgeUses.h"
#include "toolbox/MeshGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>

namespace
{

using namespace ScanPairAverage;

void Scale(Toolbox::CPoint<float>& p, float scale)
{
    p.x *= scale, p.y *= scale, p.z *= scale;
}

// Copies the scan and its landmark file into folder, every coordinate multiplied by scale, with holes of
// the radius punched around the nearest vertices to the given points (in the copy's units; every vertex
// kept, unused or not), and the triangles turn answers true for (by index, before the holes) turned over.
// edit, when given, changes the scaled mesh first (opens it, adds a part).
void WriteCopy(const std::string& name, float scale, const std::string& folder,
               const std::vector<Toolbox::CPoint<float>>& holes = {}, float radius = 0,
               const std::function<bool(int)>& turn = {}, const std::function<CMesh(const CMesh&)>& edit = {})
{
    std::unique_ptr<CMeshBlend::CMeshName> source(CMeshBlend::CMeshName::Create(kScans, name));
    std::unique_ptr<CMeshBlend::CMeshName> copy(CMeshBlend::CMeshName::Create(folder, name));
    CMesh mesh;
    ASSERT_TRUE(source->LoadMesh(mesh));
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        Scale(mesh.GetVertex(v), scale);
    CLandmarkData landmarks;
    bool newer = false;
    if (edit)
        mesh = edit(mesh);
    if (turn)
        mesh = ScanAverage::TurnTriangles(mesh, turn);
    ASSERT_TRUE(source->ReadLandmarks(landmarks, newer));
    for (int p = 0; p < landmarks.GetNumberOfPoints(); ++p)
    {
        CLandmarkPoint point = landmarks.GetPoint(p);
        Scale(point.position, scale);
        Scale(point.rayOrigin, scale);
        landmarks.SetPointRecord(p, point);
    }
    if (!holes.empty())
    {
        std::vector<Toolbox::CPoint<float>> centres;
        for (const auto& hole : holes)
        {
            int nearest = 0;
            for (int v = 0; v < mesh.GetVertexCount(); ++v)
                if ((mesh.GetVertex(v) - hole).Length() < (mesh.GetVertex(nearest) - hole).Length())
                    nearest = v;
            centres.push_back(mesh.GetVertex(nearest));
        }
        mesh = ScanAverage::Punch(mesh, centres, radius);
        EXPECT_GT(CountMeshEdges(mesh).boundary, 0);
    }
    ASSERT_TRUE(copy->SaveMesh(mesh));
    ASSERT_TRUE(copy->WriteLandmarks(landmarks));
}

struct Case
{
    float scale;
    int resolution;
};

class SpeciesAverageTrueShapeTest : public testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(SpeciesAverageTrueShapeTest, TwoScansOfOneBunnyAverageToThatBunny)
{
    const Case c = GetParam();
    StreamTest::TempFolder copies;
    std::string folder = kScans;
    if (c.scale != 1)
    {
        folder = copies.File("");
        WriteCopy(kAtlas, c.scale, folder);
        WriteCopy(kMoved, c.scale, folder);
    }
    CMesh average;
    const Figures figures = AverageScans(folder, c.resolution, average, kShift * c.scale);
    EXPECT_LE(figures.farFromInputs, 2.0);
    EXPECT_LE(figures.farFromAverage, 2.0);
    EXPECT_EQ(0, figures.innerWalls);
}

// Both scans with holes of a few edge lengths punched in their sides and one under the belly where both
// lack the surface (their vertices kept): the average has no nub, crumb or inner wall. Each of its points
// lies within 3 lattice spacings of an input's surface, and none lies inside another part of it.
TEST(SpeciesAverageHoledScansTest, HolesInTheSidesLeaveNoNubNorInnerWall)
{
    using Point = Toolbox::CPoint<float>;
    StreamTest::TempFolder copies;
    const std::string folder = copies.File("");
    constexpr float kRadius = 0.003f; // about three edge lengths of the scans
    WriteCopy(kAtlas, 1, folder,
              {Point(-0.017f, 0.10f, 0.08f), Point(0.08f, 0.09f, 0.0f), Point(-0.017f, 0.02f, 0.0f)},
              kRadius);
    WriteCopy(kMoved, 1, folder,
              {Point(-0.017f, 0.10f, -0.08f) + kShift, Point(-0.11f, 0.08f, 0.0f) + kShift,
               Point(0.0f, 0.06f, 0.07f) + kShift, Point(-0.017f, 0.02f, 0.0f) + kShift},
              kRadius);
    CMesh average;
    const Figures figures = AverageScans(folder, 150, average, kShift);
    EXPECT_LE(figures.farFromInputs, 3.0);
    EXPECT_EQ(0, figures.innerWalls);
}

// The scans as scanned on the dialog's Low and Medium lattices, and in other units on Medium;
// bench/SpeciesAverageScansBench reports the figures at High and Very High.
INSTANTIATE_TEST_SUITE_P(ScalesAndResolutions, SpeciesAverageTrueShapeTest,
                         testing::Values(Case{1, 150}, Case{1, 50}, Case{0.01f, 150}, Case{100, 150}),
                         [](const testing::TestParamInfo<Case>& info)
                         {
                             const std::string scale = info.param.scale == 1  ? "AsScanned"
                                                       : info.param.scale < 1 ? "Hundredth"
                                                                              : "Hundredfold";
                             return scale + "AtResolution" + std::to_string(info.param.resolution);
                         });

// Four identical copies of one scan, none paired with another (each is the atlas of its own landmarks),
// average into that scan.
TEST(SpeciesAverageIdenticalScansTest, FourCopiesOfOneScanAverageToIt)
{
    CMesh average;
    const Figures figures = AverageScans(kScans, 50, average, kShift, 2);
    EXPECT_LE(figures.farFromInputs, 2.0);
    EXPECT_LE(figures.farFromAverage, 2.0);
}

// A scan averaged with the atlas averages to its shape whichever way its triangles face: all inward (an
// inside-out scan, as mirrored scans come) or a tenth of them turned over (a badly repaired scan), closed or
// with a hole in its side, as the untouched pair does. The run's closing words name the scan that was turned.
TEST(SpeciesAverageTurnedScanTest, AScanAveragesToItsShapeWhicheverWayItsTrianglesFace)
{
    // A tenth of the triangles, spread over the scan by a multiplicative hash of their index.
    const auto tenth = [](int t) { return (static_cast<std::uint32_t>(t) * 2654435761u) % 10 == 0; };
    const struct
    {
        const char* name;
        std::function<bool(int)> turn;
        float hole;
    } cases[] = {{"inside out", [](int) { return true; }, 0},
                 {"a tenth turned over", tenth, 0},
                 {"a tenth turned over and a hole in its side", tenth, 0.003f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamTest::TempFolder copies;
        const std::string folder = copies.File("");
        WriteCopy(kAtlas, 1, folder);
        std::vector<Toolbox::CPoint<float>> holes;
        if (c.hole > 0)
            holes.push_back(Toolbox::CPoint<float>(-0.017f, 0.10f, -0.08f) + kShift);
        WriteCopy(kMoved, 1, folder, holes, c.hole, c.turn);
        CMesh average;
        std::string words;
        const Figures figures = AverageScans(folder, 150, average, kShift, 0, &words);
        EXPECT_LE(figures.farFromInputs, 3.0);
        EXPECT_LE(figures.farFromAverage, 3.0);
        EXPECT_NE(std::string::npos, words.find("\"lapin_déplacé\" was turned")) << words;
    }
}

namespace
{

// The scans' base height: every triangle below it removed leaves a scan open at its base.
constexpr float kBase = 0.045f;

// The larger one-sided distance between two meshes, in voxels.
double Apart(const CMesh& a, const CMesh& b, double voxel)
{
    const SampledHausdorff::CTriangleGrid gridA(a), gridB(b);
    return std::max(SampledHausdorff::OneSided(a, gridB), SampledHausdorff::OneSided(b, gridA)) / voxel;
}

} // namespace

// Both scans open at their base (every triangle below y = 0.045 removed): the average stays open there,
// within 3 voxels of the scans both ways; one of them inside out, the moved scan or the atlas, averages as
// the pair facing out does, and the words say it was turned as they say of a closed scan.
TEST(SpeciesAverageOpenScanTest, AnOpenInsideOutScanAveragesAsTheSameScanFacingOut)
{
    const auto open = [](float y)
    { return [y](const CMesh& mesh) { return ScanAverage::OpenBelow(mesh, y); }; };
    const auto all = [](int) { return true; };
    const struct
    {
        const char* name;
        std::function<bool(int)> turnAtlas, turnMoved;
        const char* turned;
    } cases[] = {
        {"facing out", {}, {}, nullptr},
        {"the moved scan inside out", {}, all, "\"lapin_déplacé\" was turned before averaging: all "},
        {"the atlas inside out", all, {}, "\"lapin_atlas_été\" was turned before averaging: all "}};
    CMesh facingOut;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamTest::TempFolder copies;
        const std::string folder = copies.File("");
        WriteCopy(kAtlas, 1, folder, {}, 0, c.turnAtlas, open(kBase));
        WriteCopy(kMoved, 1, folder, {}, 0, c.turnMoved, open(kBase + kShift.y));
        EXPECT_EQ(317, CountMeshEdges(LoadPly(folder + kAtlas)).boundary);
        CMesh average;
        std::string words;
        const Figures figures = AverageScans(folder, 150, average, kShift, 0, &words);
        EXPECT_LE(figures.farFromAverage, 3.0);
        if (!c.turned)
        {
            // No lid across the base they share: the average lies where the scans have surface, both ways.
            EXPECT_EQ(std::string::npos, words.find("was turned")) << words;
            EXPECT_LE(figures.farFromInputs, 3.0);
            EXPECT_GT(CountMeshEdges(average).boundary, 0);
            facingOut = average;
            continue;
        }
        EXPECT_NE(std::string::npos, words.find(c.turned)) << words;
        EXPECT_NE(std::string::npos, words.find("(it was inside out); they now face outward.")) << words;
        const double apart = Apart(average, facingOut, figures.voxel);
        std::cout << "[ figures  ] " << c.name << ": " << apart
                  << " voxels from the average of the pair facing out\n";
        EXPECT_LE(apart, 3.0);
    }
}

namespace
{

// The mesh with a closed ball of the radius added, centred at centre, its first corner (a pole) pointing
// down into the mesh; listed before the mesh's own triangles when first.
CMesh WithBall(const CMesh& mesh, const Toolbox::CPoint<float>& centre, float radius, bool first,
               bool inward = false)
{
    const MeshGenerator::CGeneratedMesh ball = MeshGenerator::MakeSphere(23, 48, radius);
    CMesh result;
    const int base = mesh.GetVertexCount();
    result.Allocate(base + static_cast<int>(ball.vertices.size()),
                    mesh.GetTriangleCount() + static_cast<int>(ball.triangles.size()));
    result.SetColored(false);
    for (int v = 0; v < base; ++v)
        result.GetVertex(v) = mesh.GetVertex(v);
    // Turned a quarter about x: the pole (0, 0, r) goes to (0, -r, 0).
    for (std::size_t v = 0; v < ball.vertices.size(); ++v)
        result.GetVertex(base + static_cast<int>(v)) =
            centre + Toolbox::CVector<float>(ball.vertices[v].x, -ball.vertices[v].z, ball.vertices[v].y);
    std::vector<std::array<int, 3>> corners;
    for (const auto& t : ball.triangles)
        corners.push_back({base + t[0], base + t[inward ? 2 : 1], base + t[inward ? 1 : 2]});
    const auto it = first ? corners.begin() : corners.end();
    std::vector<std::array<int, 3>> own;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        own.push_back({mesh.GetTriangle(t).GetVertex(0), mesh.GetTriangle(t).GetVertex(1),
                       mesh.GetTriangle(t).GetVertex(2)});
    corners.insert(it, own.begin(), own.end());
    for (std::size_t t = 0; t < corners.size(); ++t)
        for (int k = 0; k < 3; ++k)
            result.GetTriangle(static_cast<int>(t)).SetCorner(k, &result.GetKnot(corners[t][k]));
    return result;
}

// The point inside the closed scan farthest from its surface, of a 24 x 24 x 24 grid over its box, at
// least apart from each of the points away.
Toolbox::CPoint<float> Deepest(const CMesh& mesh, const std::vector<Toolbox::CPoint<float>>& away = {},
                               float apart = 0)
{
    Toolbox::CPoint<float> low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        for (int k = 0; k < 3; ++k)
            low[k] = std::min(low[k], mesh.GetVertex(v)[k]),
            high[k] = std::max(high[k], mesh.GetVertex(v)[k]);
    const SampledHausdorff::CTriangleGrid grid(mesh);
    const CRayParity parity(mesh);
    Toolbox::CPoint<float> deepest = low;
    double depth = 0;
    for (int i = 1; i < 24; ++i)
        for (int j = 1; j < 24; ++j)
            for (int k = 1; k < 24; ++k)
            {
                const Toolbox::CPoint<float> p =
                    low + Toolbox::CVector<float>((high.x - low.x) * i / 24.0f, (high.y - low.y) * j / 24.0f,
                                                  (high.z - low.z) * k / 24.0f);
                const double d = grid.Distance({p.x, p.y, p.z});
                const bool free = std::all_of(away.begin(), away.end(),
                                              [&](const auto& q) { return (p - q).Length() >= apart; });
                if (d > depth && free && parity.Inside(p.x, p.y, p.z))
                    deepest = p, depth = d;
            }
    return deepest;
}

// The highest point of the scan's back: its highest vertex over the middle fifth of its box in x and z.
Toolbox::CPoint<float> Back(const CMesh& mesh)
{
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        for (int k = 0; k < 3; ++k)
            lo[k] = std::min(lo[k], mesh.GetVertex(v)[k]), hi[k] = std::max(hi[k], mesh.GetVertex(v)[k]);
    const auto middle = [&](float x, int k)
    { return std::abs(x - (lo[k] + hi[k]) / 2) <= (hi[k] - lo[k]) / 10; };
    Toolbox::CPoint<float> back(0, -INFINITY, 0);
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        if (middle(mesh.GetVertex(v).x, 0) && middle(mesh.GetVertex(v).z, 2) && mesh.GetVertex(v).y > back.y)
            back = mesh.GetVertex(v);
    return back;
}

} // namespace

// A ball half sunk into the bunny's back in both scans, both parts facing out (as a jaw and a skull
// exported together), listed before or after the bunny: nothing is turned, and the average is the union of
// bunny and ball, the ball's cap on it. A ball wholly inside a scan is a cavity and is still read as one
// (the toolbox's tests).
TEST(SpeciesAverageOverlapTest, ABallHalfSunkIntoTheBackIsPartOfTheAverage)
{
    constexpr float kRadius = 0.015f;
    const Toolbox::CPoint<float> back = Back(LoadPly(kScans + kAtlas));
    for (const bool ballFirst : {false, true})
    {
        SCOPED_TRACE(ballFirst ? "the ball listed first" : "the ball listed last");
        StreamTest::TempFolder copies;
        const std::string folder = copies.File("");
        WriteCopy(kAtlas, 1, folder, {}, 0, {},
                  [&](const CMesh& m) { return WithBall(m, back, kRadius, ballFirst); });
        WriteCopy(kMoved, 1, folder, {}, 0, {},
                  [&](const CMesh& m) { return WithBall(m, back + kShift, kRadius, ballFirst); });
        CMesh average;
        std::string words;
        const Figures figures = AverageScans(folder, 150, average, kShift, 0, &words);
        EXPECT_EQ(std::string::npos, words.find("was turned")) << words;
        EXPECT_LE(figures.farFromInputs, 3.0);
        // The ball's cap: its points more than half its radius above its centre.
        const SampledHausdorff::CTriangleGrid averageGrid(average);
        double cap = 0;
        const MeshGenerator::CGeneratedMesh ball = MeshGenerator::MakeSphere(23, 48, kRadius);
        for (const auto& p : ball.vertices)
            if (-p.z > kRadius / 2) // the ball's -z is up once turned
                cap = std::max(cap, averageGrid.Distance({back.x + p.x, back.y - p.z, back.z + p.y}));
        std::cout << "[ figures  ] the ball's cap " << cap / figures.voxel << " voxels from the average\n";
        EXPECT_LE(cap / figures.voxel, 3.0);
    }
}

namespace
{

const std::string kDecimated = "lapin_décimé.ply";

// Averages the atlas with its decimated copy (other software's decimation: 94 edges shared by three or more
// triangles, 62 rim edges, stray triangles folded against the surface) at Medium, the copy as the file
// gives it or as edit makes it; words receives the run's reports.
Figures AverageWithTheDecimatedCopy(CMesh& average, std::string& words,
                                    const std::function<CMesh(const CMesh&)>& edit = {})
{
    const std::string source = TESSOREL_TEST_DATA_DIR "/average-decimated/";
    StreamTest::TempFolder copies;
    const std::string folder = copies.File("");
    WriteCopy(kAtlas, 1, folder);
    std::filesystem::copy_file(source + kDecimated + ".corr", folder + kDecimated + ".corr");
    if (edit)
    {
        EXPECT_TRUE(std::unique_ptr<CMeshBlend::CMeshName>(CMeshBlend::CMeshName::Create(folder, kDecimated))
                        ->SaveMesh(edit(LoadPly(source + kDecimated))));
    }
    else
        std::filesystem::copy_file(source + kDecimated, folder + kDecimated);
    return AverageScans(folder, 150, average, {0, 0, 0}, 0, &words, CSpeciesAverageResult::Done, kDecimated);
}

} // namespace

// The decimated copy of the atlas averages with the atlas into the atlas; the words name the stray
// triangles turned.
TEST(SpeciesAverageDecimatedScanTest, ADecimatedScanWithNonManifoldEdgesAveragesWithTheAtlas)
{
    CMesh average;
    std::string words;
    const Figures figures = AverageWithTheDecimatedCopy(average, words);
    // Under the belly the decimation folded the surface back on itself beside stray triangles: the average
    // has no dent there.
    EXPECT_LE(figures.farFromInputs, 3.0);
    EXPECT_LE(figures.farFromAverage, 3.0);
    EXPECT_NE(std::string::npos, words.find("\"lapin_décimé\" was turned before averaging: "));
    EXPECT_NE(std::string::npos,
              words.find(" of its 26732 triangles faced inward; they now face outward like the rest."))
        << words;
}

// The atlas with its decimated copy cut across x 12 Medium voxels in from its end (every triangle with a
// corner short of the cut taken away), the cut passing a fin on a non-manifold edge: the copy is capped
// across its cut, so its sides are told by winding numbers and the fold under its belly opens no pocket
// into the average (8 voxels deep when it was not capped): the average lies within 1.5 voxels of the scans
// and the words say of no surface that no specimen holds.
TEST(SpeciesAverageDecimatedScanTest, ADecimatedScanCutThroughAFinAveragesWithTheAtlas)
{
    const auto cut = [](const CMesh& scan)
    {
        float lowest = INFINITY;
        for (int v = 0; v < scan.GetVertexCount(); ++v)
            lowest = std::min(lowest, scan.GetVertex(v).x);
        const float x = lowest + 12 * 0.00169f;
        return ScanAverage::KeepTriangles(
            scan, [x](const ScanAverage::Corner& a, const ScanAverage::Corner& b,
                      const ScanAverage::Corner& c) { return a.x < x || b.x < x || c.x < x; });
    };
    CMesh average;
    std::string words;
    const Figures figures = AverageWithTheDecimatedCopy(average, words, cut);
    EXPECT_LE(figures.farFromInputs, 1.5);
    EXPECT_LE(figures.farFromAverage, 3.0);
    EXPECT_EQ(std::string::npos, words.find("holds surface that no specimen holds")) << words;
}

// A closed ball wholly inside both scans: facing inward it is a cavity (a sinus) and the average keeps it,
// hollow at the ball's centre, enclosing the bunny's volume less the ball's, its wall within 2 lattice
// spacings of the inputs'; facing outward it is a solid held inside (a tooth in a jaw): nothing is said
// to be turned and the average is solid there.
TEST(SpeciesAverageCavityTest, ABallInsideBothScansStaysWhatItsFileMakesIt)
{
    const CMesh atlas = LoadPly(kScans + kAtlas);
    const Toolbox::CPoint<float> centre = Deepest(atlas);
    const double bunny = SignedVolume(atlas);
    const struct
    {
        const char* name;
        float radius;
        bool inward;
    } cases[] = {{"a cavity of radius 0.02", 0.02f, true},
                 {"a cavity of radius 0.008", 0.008f, true},
                 {"a solid ball of radius 0.02 held inside", 0.02f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamTest::TempFolder copies;
        const std::string folder = copies.File("");
        WriteCopy(kAtlas, 1, folder, {}, 0, {},
                  [&](const CMesh& m) { return WithBall(m, centre, c.radius, false, c.inward); });
        WriteCopy(kMoved, 1, folder, {}, 0, {},
                  [&](const CMesh& m) { return WithBall(m, centre + kShift, c.radius, false, c.inward); });
        CMesh average;
        std::string words;
        const Figures figures = AverageScans(folder, 150, average, kShift, 0, &words);
        EXPECT_EQ(std::string::npos, words.find("was turned")) << words;
        const double ball = 4.0 / 3.0 * 3.14159265 * std::pow(c.radius, 3);
        const double expected = c.inward ? bunny - ball : bunny;
        const double volume = SignedVolume(average);
        std::cout << "[ figures  ] " << c.name << ": volume " << volume << " (right: " << expected
                  << "), farthest average point " << figures.farFromInputs << ", farthest input point "
                  << figures.farFromAverage << " voxels\n";
        EXPECT_EQ(!c.inward, CRayParity(average).Inside(centre.x, centre.y, centre.z));
        if (c.radius > 0.01f) // the small ball's volume is within the outer surface's error
        {
            EXPECT_NEAR(expected, volume, 0.25 * ball);
        }
        EXPECT_LE(figures.farFromInputs, 2.0);
        if (c.inward) // a solid held inside is no surface of the union
        {
            EXPECT_LE(figures.farFromAverage, 2.0);
        }
    }
}

// The atlas and its decimated copy (non-manifold edges, rims, stray triangles folded against the surface),
// each holding the same closed ball facing inward: the sinus stays a cavity of the average, hollow at its
// centre, its wall within 3 voxels of the average and no point of the average far from both scans.
TEST(SpeciesAverageSinusTest, ASinusInTheAtlasAndItsDecimatedCopyStaysHollow)
{
    const std::string decimated = "lapin_décimé.ply";
    StreamTest::TempFolder copies;
    const std::string folder = copies.File("");
    for (const std::string& file : {kAtlas, kAtlas + ".corr", decimated, decimated + ".corr"})
        std::filesystem::copy_file(TESSOREL_TEST_DATA_DIR "/average-sinus/" + file, folder + file);
    const Toolbox::CPoint<float> centre(-0.02232f, 0.08801f, 0.00894f);
    constexpr float kRadius = 0.0075f;
    CMesh average;
    std::string words;
    const Figures figures =
        AverageScans(folder, 150, average, {0, 0, 0}, 0, &words, CSpeciesAverageResult::Done, decimated);
    EXPECT_NE(std::string::npos,
              words.find(" 27 of its 27052 triangles faced inward; they now face outward like the rest."))
        << words;
    EXPECT_FALSE(CRayParity(average).Inside(centre.x, centre.y, centre.z));
    const SampledHausdorff::CTriangleGrid averageGrid(average);
    double wall = 0;
    for (const auto& p : MeshGenerator::MakeSphere(12, 24, kRadius).vertices)
        wall = std::max(wall, averageGrid.Distance({centre.x + p.x, centre.y + p.y, centre.z + p.z}));
    std::cout << "[ figures  ] the sinus wall " << wall / figures.voxel << " voxels from the average\n";
    EXPECT_LE(wall / figures.voxel, 3.0);
    EXPECT_LE(figures.farFromInputs, 3.0);
    EXPECT_LE(figures.farFromAverage, 3.0);
}

namespace
{

// A ball of a skull's small parts.
struct SkullBall
{
    Toolbox::CPoint<float> centre;
    float radius;
    bool inward;
};

// Writes into folder the atlas and its moved copy each holding, at the same places, two cavities (radius
// 0.0075 and 0.004) and a socket of radius 0.010 with a solid ball of radius 0.004 in it (a tooth); returns
// the balls, in the atlas's frame.
std::vector<SkullBall> WriteSkull(const std::string& folder)
{
    const CMesh atlas = LoadPly(kScans + kAtlas);
    const Toolbox::CPoint<float> sinus(-0.02232f, 0.08801f, 0.00894f);
    const Toolbox::CPoint<float> socket = Deepest(atlas, {sinus}, 0.03f);
    const Toolbox::CPoint<float> small = Deepest(atlas, {sinus, socket}, 0.025f);
    const std::vector<SkullBall> balls = {
        {sinus, 0.0075f, true}, {small, 0.004f, true}, {socket, 0.010f, true}, {socket, 0.004f, false}};
    const auto withBalls = [&](const Toolbox::CVector<float>& shift)
    {
        return [&, shift](const CMesh& m)
        {
            CMesh result = m;
            for (const auto& b : balls)
                result = WithBall(result, b.centre + shift, b.radius, false, b.inward);
            return result;
        };
    };
    WriteCopy(kAtlas, 1, folder, {}, 0, {}, withBalls({0, 0, 0}));
    WriteCopy(kMoved, 1, folder, {}, 0, {}, withBalls(kShift));
    return balls;
}

} // namespace

// A skull's small parts (WriteSkull), parts of a few dozen triangles of the average at 150. Every part is
// kept: hollow at the cavities' centres and between tooth and socket, solid at the tooth's, each wall within
// 3 voxels of the average; nothing is taken for a speck.
TEST(SpeciesAverageCavityTest, SmallCavitiesAndAToothInItsSocketThatTheScansHoldAreKept)
{
    StreamTest::TempFolder copies;
    const std::string folder = copies.File("");
    const std::vector<SkullBall> balls = WriteSkull(folder);
    const Toolbox::CPoint<float> sinus = balls[0].centre, small = balls[1].centre, socket = balls[2].centre;
    CMesh average;
    std::string words;
    const Figures figures = AverageScans(folder, 150, average, kShift, 0, &words);
    EXPECT_EQ(std::string::npos, words.find("speck")) << words;
    const CRayParity parity(average);
    const Toolbox::CVector<float> gap(0.007f, 0, 0); // between the tooth and its socket's wall
    EXPECT_FALSE(parity.Inside(sinus.x, sinus.y, sinus.z));
    EXPECT_FALSE(parity.Inside(small.x, small.y, small.z));
    EXPECT_TRUE(parity.Inside(socket.x, socket.y, socket.z)) << "the tooth";
    EXPECT_FALSE(parity.Inside(socket.x + gap.x, socket.y, socket.z)) << "the socket around the tooth";
    const SampledHausdorff::CTriangleGrid averageGrid(average);
    for (const auto& b : balls)
    {
        double wall = 0;
        for (const auto& p : MeshGenerator::MakeSphere(12, 24, b.radius).vertices)
            wall =
                std::max(wall, averageGrid.Distance({b.centre.x + p.x, b.centre.y + p.y, b.centre.z + p.z}));
        std::cout << "[ figures  ] the wall of radius " << b.radius << " lies " << wall / figures.voxel
                  << " voxels from the average\n";
        EXPECT_LE(wall / figures.voxel, 3.0) << b.radius;
    }
    EXPECT_LE(figures.farFromInputs, 3.0);
}

// The same skull at the lowest resolution, where the lattice cannot draw the small cavity: the closing words
// list it as lacking on each specimen by name, at its place in the average's frame (the atlas's), give the
// voxel's size once, and the average holds no part drawn flat (each part encloses a volume of its own).
TEST(SpeciesAverageCavityTest, AtTheLowestResolutionWhatTheAverageLacksIsSaidWithItsPlace)
{
    StreamTest::TempFolder copies;
    const std::string folder = copies.File("");
    const Toolbox::CPoint<float> small = WriteSkull(folder)[1].centre;
    CMesh average;
    std::string words;
    const Figures figures = AverageScans(folder, 50, average, kShift, 0, &words);
    EXPECT_LE(figures.farFromInputs, 3.0);
    EXPECT_NE(std::string::npos, words.find("The average lacks ")) << words;
    EXPECT_NE(std::string::npos, words.find("for the lattice at this resolution (a finer one may draw "))
        << words;
    // Sizes are in voxels, whose size in the atlas's frame is said once, last.
    const std::string voxel = "Sizes are in voxels of the blending lattice at resolution 50: a voxel is ";
    const auto said = words.find(voxel);
    ASSERT_NE(std::string::npos, said) << words;
    EXPECT_EQ(std::string::npos, words.find(voxel, said + 1)) << words;
    EXPECT_NEAR(figures.voxel, std::stod(words.substr(said + voxel.size())), 0.01 * figures.voxel) << words;
    for (const std::string& name : {std::string("lapin_atlas_été"), std::string("lapin_déplacé")})
    {
        const auto at = words.find("\"" + name + "\": a cavity (2208 triangles) around (");
        ASSERT_NE(std::string::npos, at) << words;
        std::istringstream place(words.substr(words.find('(', words.find("around", at)) + 1));
        float x = 0, y = 0, z = 0;
        char comma = 0;
        place >> x >> comma >> y >> comma >> z;
        EXPECT_LE((Toolbox::CPoint<float>(x, y, z) - small).Length(), figures.voxel) << name;
    }
    std::vector<std::vector<int>> parts;
    average.FindConnectedComponents(parts);
    for (const auto& part : parts)
    {
        CMesh piece;
        average.CopyTriangles(part, piece);
        EXPECT_GT(std::abs(SignedVolume(piece)), 0.1 * std::pow(figures.voxel, 3)) << part.size();
    }
}
