// The average of scans that differ blends what only some of them hold by the weights: every scan counts
// with its own signed distance wherever any scan's band reaches, so a cavity held by one of two scans deep
// inside the other's body is as large as the weighted mean of their signed distances draws it, and two
// sinuses of different radii at one place average their radii.

#include "BlendScans.h"
#include "fields/SurfaceWords.h"
#include "toolbox/LiesInsideSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace BlendScans;

// Whether p lies inside the mesh (by most lines).
bool Inside(const CMesh& mesh, const Position& p)
{
    std::vector<float> vertices;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        for (int k = 0; k < 3; ++k)
            vertices.push_back(mesh.GetVertex(v)[k]);
    std::vector<int> triangles;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            triangles.push_back(mesh.GetTriangle(t).GetVertex(k));
    CMostlyInside inside(vertices, triangles);
    return inside({p[0], p[1], p[2]});
}

// The mean distance from centre of the corners of the average's parts lying within reach of it (a
// cavity's wall), in voxels; 0 when none.
double CavityRadius(const Blend& blend, const Position& centre, double reach)
{
    double sum = 0;
    int count = 0;
    for (int v = 0; v < blend.average.GetVertexCount(); ++v)
    {
        const auto& p = blend.average.GetVertex(v);
        const double d = std::hypot(p.x - centre[0], p.y - centre[1], p.z - centre[2]);
        if (d < reach)
            sum += d, ++count;
    }
    return count > 0 ? sum / count / blend.voxel : 0;
}

} // namespace

// A cavity one of two scans holds deep inside the other's body (22 voxels from its wall, the cavity of radius
// 3.7 voxels): at equal weights the mean of their signed distances is positive all over it, so the
// average is solid there; as the holder's weight rises the cavity opens, of the radius where the weighted
// signed distances cancel (from the cavity's wall inward w * (R - r) against (1 - w) * (body - r)).
TEST(AverageUnsharedPartsTest, ACavityOneScanHoldsIsBlendedByTheWeights)
{
    constexpr float kCavity = 0.1f;
    Scan holder = Body();
    AddBall(holder, {0, 0, 0}, kCavity, true, 6);
    const struct
    {
        float weight;  // of the holder
        double radius; // the cavity's, in world units; 0: solid
    } cases[] = {{0.5f, 0}, {0.95f, (0.95 * kCavity - 0.05 * kBody) / 0.9}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.weight);
        const Blend blend = BlendOf({holder, Body()}, 64, {c.weight, 1 - c.weight});
        ASSERT_GT(blend.average.GetTriangleCount(), 0);
        const double radius = CavityRadius(blend, {0, 0, 0}, 2 * kCavity);
        std::cout << "[ figures  ] holder's weight " << c.weight << ": cavity of " << radius
                  << " voxels (expected " << c.radius / blend.voxel << "), solid at its centre "
                  << Inside(blend.average, {0, 0, 0}) << "; " << blend.leftOut << "\n";
        EXPECT_EQ(c.radius == 0, Inside(blend.average, {0, 0, 0}));
        EXPECT_NEAR(c.radius / blend.voxel, radius, 1.0);
        if (c.radius > 0)
            continue;
        // Blended away, the cavity is said with its size across, as the user reads it: its diameter.
        const auto cavity = std::find_if(blend.lacking.begin(), blend.lacking.end(),
                                         [](const CLackingPart& part) { return part.closed && !part.solid; });
        ASSERT_NE(blend.lacking.end(), cavity);
        const std::string words = DescribeLackingPart(*cavity);
        std::cout << "[ figures  ] " << words << "\n";
        const std::size_t at = words.find(" voxels across");
        ASSERT_NE(std::string::npos, at) << words;
        const std::size_t from = words.rfind(", ", at) + 2;
        EXPECT_NEAR(2 * kCavity / blend.voxel, std::stod(words.substr(from, at - from)), 1.0) << words;
    }
}

// Two scans holding a sinus at one place, of radii 5 and 4 voxels: the average's sinus is about 4.5.
TEST(AverageUnsharedPartsTest, SinusesOfDifferentRadiiAverageTheirRadii)
{
    constexpr int kResolution = 96;
    const double voxel = 1.4 * 2 * kBody / (kResolution - 1);
    const Position centre = {0.3f, 0, 0};
    Scan wide = Body(), narrow = Body();
    AddBall(wide, centre, static_cast<float>(5 * voxel), true, 6);
    AddBall(narrow, centre, static_cast<float>(4 * voxel), true, 6);
    const Blend blend = BlendOf({wide, narrow}, kResolution);
    const double radius = CavityRadius(blend, centre, 8 * voxel);
    std::cout << "[ figures  ] sinuses of 5 and 4 voxels: the average's " << radius << "\n";
    EXPECT_FALSE(Inside(blend.average, centre));
    EXPECT_NEAR(4.5, radius, 0.5);
}

namespace
{

// The body of frequency less its triangles whose middle drop answers true for.
template <typename Drop> Scan BodyLess(int frequency, Drop drop)
{
    Scan whole;
    AddBall(whole, {0, 0, 0}, kBody, false, frequency);
    Scan scan;
    scan.positions = whole.positions;
    for (const Corners& t : whole.triangles)
    {
        Position middle{0, 0, 0};
        for (const int v : t)
            for (int k = 0; k < 3; ++k)
                middle[static_cast<std::size_t>(k)] += whole.positions[static_cast<std::size_t>(v)][k] / 3;
        if (!drop(middle))
            scan.triangles.push_back(t);
    }
    return scan;
}

// The corners of the mesh's rim edges (edges of one triangle).
std::vector<Position> RimCorners(const CMesh& mesh)
{
    std::map<std::pair<int, int>, int> uses;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
        {
            const int a = mesh.GetTriangle(t).GetVertex(k), b = mesh.GetTriangle(t).GetVertex((k + 1) % 3);
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    std::vector<Position> corners;
    for (const auto& [edge, count] : uses)
        if (count == 1)
            for (const int v : {edge.first, edge.second})
                corners.push_back({mesh.GetVertex(v).x, mesh.GetVertex(v).y, mesh.GetVertex(v).z});
    return corners;
}

std::vector<Position> VerticesOf(const CMesh& mesh)
{
    std::vector<Position> corners;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        corners.push_back({mesh.GetVertex(v).x, mesh.GetVertex(v).y, mesh.GetVertex(v).z});
    return corners;
}

} // namespace

// Two scans of the body cut at different levels (8, 16 and 30 voxels apart; the upper one at 30 a shallow
// bowl whose rim is left uncapped): the average stays open, its rim between their cuts, and lies on the scans
// both ways (the lower scan's wall between the cuts is the one surface there): no sheet across the opening
// that no scan holds.
TEST(AverageUnsharedPartsTest, ScansCutAtDifferentLevelsAverageOpenBetweenTheirCuts)
{
    constexpr int kResolution = 64;
    const double voxel = 1.4 * 2 * kBody / (kResolution - 1);
    constexpr float kLow = -0.45f;
    const Scan lower = BodyLess(12, [&](const Position& m) { return m[2] < kLow; });
    const CMesh lowerMesh = lower.Mesh();
    for (const int apart : {8, 16, 30})
    {
        SCOPED_TRACE(apart);
        const float high = kLow + static_cast<float>(apart * voxel);
        const Scan upper = BodyLess(12, [&](const Position& m) { return m[2] < high; });
        const Blend blend = BlendOf({lower, upper}, kResolution);
        ASSERT_GT(blend.average.GetTriangleCount(), 0);
        const std::vector<Position> rim = RimCorners(blend.average);
        float rimLow = INFINITY, rimHigh = -INFINITY;
        for (const Position& p : rim)
            rimLow = std::min(rimLow, p[2]), rimHigh = std::max(rimHigh, p[2]);
        std::vector<Position> upperCorners;
        for (const Corners& t : upper.triangles)
            for (const int v : t)
                upperCorners.push_back(upper.positions[static_cast<std::size_t>(v)]);
        const double out = Farthest(VerticesOf(blend.average), lowerMesh, blend.voxel),
                     back = Farthest(upperCorners, blend.average, blend.voxel);
        std::cout << "[ figures  ] cuts " << apart << " voxels apart: the average " << out
                  << " voxels from the lower scan, the upper " << back << " from it; rim of "
                  << rim.size() / 2 << " edges at z " << (rimLow - kLow) / voxel << " to "
                  << (rimHigh - kLow) / voxel << " voxels above the lower cut; " << blend.leftOut << "\n";
        ASSERT_FALSE(rim.empty()) << "the average is closed across the opening";
        EXPECT_GE(rimLow, kLow - 2 * voxel);
        EXPECT_LE(rimHigh, high + 2 * voxel);
        // The trim takes whole triangles: a corner of the rim may lie a little past three voxels.
        EXPECT_LE(out, 3.5);
        EXPECT_LE(back, 3.0);
        for (const CLackingPart& part : blend.lacking)
            EXPECT_GE(part.mesh, 0) << "surface no scan holds at (" << part.where.x << ", " << part.where.y
                                    << ", " << part.where.z << ")";
    }
}

// A narrow slot every scan shares (3.5 voxels wide, through the body's top) stays open: no vertex of the
// average lies in the slot's middle, and the words that say so name its place.
TEST(AverageUnsharedPartsTest, ANarrowSlotEveryScanSharesStaysOpen)
{
    constexpr int kResolution = 64;
    const double voxel = 1.4 * 2 * kBody / (kResolution - 1);
    const float halfWidth = static_cast<float>(1.75 * voxel), halfLength = 0.1f;
    const Scan slotted =
        BodyLess(40, [&](const Position& m)
                 { return m[2] > 0 && std::abs(m[1]) < halfWidth && std::abs(m[0]) < halfLength; });
    const Blend blend = BlendCopies(slotted, 2, kResolution);
    int inTheSlot = 0;
    for (const Position& p : VerticesOf(blend.average))
        inTheSlot += p[2] > 0 && std::abs(p[1]) < 0.5 * voxel && std::abs(p[0]) < halfLength - voxel ? 1 : 0;
    int rimByTheSlot = 0;
    for (const Position& p : RimCorners(blend.average))
        rimByTheSlot +=
            p[2] > 0 && std::abs(p[1]) < halfWidth + 2 * voxel && std::abs(p[0]) < halfLength + 2 * voxel;
    std::cout << "[ figures  ] the slot: " << inTheSlot << " vertices of the average in its middle, "
              << rimByTheSlot / 2 << " rim edges by it, " << RimCorners(blend.average).size() / 2
              << " in all; " << blend.leftOut << "\n";
    EXPECT_EQ(0, inTheSlot);
    EXPECT_GT(rimByTheSlot, 0) << "a lid closes the slot";
    EXPECT_NE(std::string::npos, blend.leftOut.find("left open where the specimens are open, around ("))
        << blend.leftOut;
}
