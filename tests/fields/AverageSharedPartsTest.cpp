// The average of scans that share a part keeps it or says it lacks it, and adds no part that no scan holds:
// two copies of one closed ball with a thin part every copy holds (a single-layer crest, a fan of
// triangles joined at one corner, a tooth in a socket, an opening), blended by the species-average passes
// and measured against the scans both ways.

#include "fields/BlendBlobDriver.h"
#include "fields/CExtremalBlob.h"
#include "fields/MeasureAgainstScans.h"
#include "fields/StepScans.h"
#include "BlendScans.h"
#include "FieldTestMeshes.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/NoisySphere.h"
#include "toolbox/SampledHausdorff.h"
#include "toolbox/StreamTestSupport.h"
#include "blobs/CMeshBlob.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace BlendScans;

// A single-layer crest: a strip of width 0.1 in the plane z = 0 from the body's vertex farthest along +x
// out to x = tip, joined to the body through that vertex.
Scan Crest(float tip)
{
    Scan scan = Body();
    int a = scan.Extreme({1, 0, 0});
    int b = scan.Add({kBody, 0.1f, 0});
    constexpr int kSegments = 8;
    for (int k = 1; k <= kSegments; ++k)
    {
        const float x = kBody + (tip - kBody) * static_cast<float>(k) / kSegments;
        const int c = scan.Add({x, 0, 0}), d = scan.Add({x, 0.1f, 0});
        scan.triangles.push_back({a, c, b});
        scan.triangles.push_back({b, c, d});
        a = c, b = d;
    }
    return scan;
}

// A fan of single-layer triangles about the body's vertex farthest along +y, spread in the plane z = 0
// from 45 to 135 degrees, of the radius: joined to the body at that one corner.
Scan Fan(float radius)
{
    Scan scan = Body();
    const int hub = scan.Extreme({0, 1, 0});
    const Position c = scan.positions[static_cast<std::size_t>(hub)];
    constexpr int kBlades = 6;
    int previous = -1;
    for (int k = 0; k <= kBlades; ++k)
    {
        const double angle = M_PI / 4 + M_PI / 2 * k / kBlades;
        const int v = scan.Add({c[0] + radius * static_cast<float>(std::cos(angle)),
                                c[1] + radius * static_cast<float>(std::sin(angle)), c[2]});
        if (previous >= 0)
            scan.triangles.push_back({hub, previous, v});
        previous = v;
    }
    return scan;
}

} // namespace

// A thin part every scan holds and that joins the body (a single-layer crest, a fan hanging at one corner):
// the average holds it, or lists it among the parts it lacks on every scan, at its tip and as far as the tip
// lies; it is never called a piece apart from the surface nor an opening, and every point of the average
// lies on the scans (the corner where the sheet meets the body rounded by a few voxels).
TEST(AverageSharedPartsTest, AThinPartEveryScanHoldsIsInTheAverageOrListedAsLacking)
{
    const struct
    {
        const char* name;
        Scan scan;
        Position tip;
    } cases[] = {{"a crest", Crest(1.1f), {1.1f, 0.1f, 0}}, {"a fan", Fan(0.35f), {0, kBody + 0.35f, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Blend blend = BlendCopies(c.scan, 2, 48);
        ASSERT_GT(blend.average.GetTriangleCount(), 0);
        const double tip = Farthest({c.tip}, blend.average, blend.voxel);
        std::cout << "[ figures  ] " << c.name << ": the tip " << tip << " voxels from the average, "
                  << blend.lacking.size() << " parts listed as lacking\n";
        EXPECT_EQ(std::string::npos, blend.leftOut.find("apart from it")) << blend.leftOut;
        EXPECT_EQ(std::string::npos, blend.leftOut.find("left open")) << blend.leftOut;
        if (tip > 3)
        {
            ASSERT_EQ(2u, blend.lacking.size());
            for (int mesh = 0; mesh < 2; ++mesh)
            {
                const CLackingPart& part = blend.lacking[static_cast<std::size_t>(mesh)];
                EXPECT_EQ(mesh, part.mesh);
                EXPECT_NEAR(tip, part.voxels, 0.5);
                const Position where = {part.where.x, part.where.y, part.where.z};
                EXPECT_LE(std::hypot(where[0] - c.tip[0], where[1] - c.tip[1], where[2] - c.tip[2]),
                          blend.voxel);
            }
        }
        else
            EXPECT_TRUE(blend.lacking.empty());
        const CMesh scan = c.scan.Mesh();
        std::vector<Position> corners;
        for (int v = 0; v < blend.average.GetVertexCount(); ++v)
            corners.push_back(
                {blend.average.GetVertex(v).x, blend.average.GetVertex(v).y, blend.average.GetVertex(v).z});
        // The blend rounds the corner where a sheet meets the body by a few voxels; a piece of its own
        // would lie far off.
        EXPECT_LE(Farthest(corners, scan, blend.voxel), 4.0);
    }
}

namespace
{

// A closed part of a mesh measured: its enclosed volume (positive when it faces out), area and the
// largest distance of its corners from a point.
struct Part
{
    double volume = 0;
    double area = 0;
    double reach = 0;
};

std::vector<Part> Parts(const CMesh& mesh, const Position& from)
{
    std::vector<std::vector<int>> components;
    mesh.FindConnectedComponents(components);
    std::vector<Part> parts;
    for (const auto& component : components)
    {
        Part part;
        for (const int t : component)
        {
            const auto& a = mesh.GetVertex(mesh.GetTriangle(t).GetVertex(0));
            const auto& b = mesh.GetVertex(mesh.GetTriangle(t).GetVertex(1));
            const auto& c = mesh.GetVertex(mesh.GetTriangle(t).GetVertex(2));
            const Toolbox::CVector<double> u(a.x, a.y, a.z), v(b.x, b.y, b.z), w(c.x, c.y, c.z);
            part.volume += u.Dot(Toolbox::CrossProduct(v, w)) / 6;
            part.area += Toolbox::CrossProduct(v - u, w - u).Length() / 2;
            for (const auto* p : {&a, &b, &c})
                part.reach =
                    std::max<double>(part.reach, std::hypot(p->x - from[0], p->y - from[1], p->z - from[2]));
        }
        parts.push_back(part);
    }
    return parts;
}

} // namespace

// A tooth in its socket inside the body of every scan: where the lattice draws it, the average holds it as
// a solid of about its volume inside the hollow; where the lattice is too coarse, the tooth is listed as
// lacking on every scan, at its place. No part of the average encloses next to nothing.
TEST(AverageSharedPartsTest, AToothTooSmallForTheLatticeIsListedAsLacking)
{
    constexpr float kSocket = 0.12f, kTooth = 0.03f;
    const double toothVolume = 4.0 / 3.0 * M_PI * std::pow(kTooth, 3);
    Scan scan = Body();
    AddBall(scan, {0, 0, 0}, kSocket, true, 6);
    AddBall(scan, {0, 0, 0}, kTooth, false, 4);
    for (const int resolution : {30, 48, 96})
    {
        SCOPED_TRACE(resolution);
        const Blend blend = BlendCopies(scan, 2, resolution);
        int teeth = 0;
        for (const Part& part : Parts(blend.average, {0, 0, 0}))
        {
            const double thickness = 3 * std::abs(part.volume) / part.area / blend.voxel;
            EXPECT_GE(thickness, 0.25) << "volume " << part.volume;
            if (part.volume > 0 && part.reach < kSocket)
            {
                ++teeth;
                EXPECT_GE(part.volume, 0.4 * toothVolume);
            }
        }
        std::cout << "[ figures  ] resolution " << resolution << ": " << teeth << " tooth, "
                  << blend.lacking.size() << " parts listed as lacking\n";
        if (teeth == 1)
        {
            EXPECT_TRUE(blend.lacking.empty());
            continue;
        }
        ASSERT_EQ(2u, blend.lacking.size());
        for (int mesh = 0; mesh < 2; ++mesh)
        {
            const CLackingPart& part = blend.lacking[static_cast<std::size_t>(mesh)];
            EXPECT_EQ(mesh, part.mesh);
            EXPECT_TRUE(part.closed && part.solid);
            EXPECT_LE(part.where.Distance({0, 0, 0}), kTooth);
            EXPECT_NEAR(kTooth / blend.voxel, part.thickness, 0.1 * kTooth / blend.voxel);
        }
    }
}

// Copies of a ball cut open below a plane (a skull cap, a partial scan): at every resolution the average
// stays open there, lies on the scan and the scan on it, within 3 voxels both ways, and holds no piece
// besides its surface (no lid, nor a crumb of one by the rim).
TEST(AverageSharedPartsTest, CutScansAverageOpenWithNoBubbleByTheOpening)
{
    Scan cut;
    const Scan body = Body();
    cut.positions = body.positions;
    for (const Corners& t : body.triangles)
        if (std::all_of(t.begin(), t.end(),
                        [&](int v) { return body.positions[static_cast<std::size_t>(v)][2] > -0.3f; }))
            cut.triangles.push_back(t);
    const CMesh scan = cut.Mesh();
    for (const int resolution : {48, 96, 160})
    {
        SCOPED_TRACE(resolution);
        const Blend blend = BlendCopies(cut, 2, resolution);
        std::vector<std::vector<int>> pieces;
        blend.average.FindConnectedComponents(pieces);
        std::vector<Position> corners;
        for (int v = 0; v < blend.average.GetVertexCount(); ++v)
            corners.push_back(
                {blend.average.GetVertex(v).x, blend.average.GetVertex(v).y, blend.average.GetVertex(v).z});
        std::vector<Position> used;
        for (const Corners& t : cut.triangles)
            for (const int v : t)
                used.push_back(cut.positions[static_cast<std::size_t>(v)]);
        const double out = Farthest(corners, scan, blend.voxel),
                     back = Farthest(used, blend.average, blend.voxel);
        std::cout << "[ figures  ] resolution " << resolution << ": " << pieces.size()
                  << " pieces, the average " << out << " voxels from the scan, the scan " << back
                  << " from it; " << blend.leftOut << "\n";
        EXPECT_EQ(1u, pieces.size());
        EXPECT_LE(out, 3.0);
        EXPECT_LE(back, 3.0);
        EXPECT_TRUE(blend.lacking.empty());
    }
}

// Surface of the blend alone: of a surface measured against two scans, a small ball far inside both (no
// scan holds surface there) is listed, with its triangles and its farthest point, and so is one far outside
// both; a ball near their wall is theirs, and a ball between scans that differ (inside one, outside the
// other) is the average of their surfaces, not listed.
TEST(AverageSharedPartsTest, SurfaceNoScanHoldsIsListedWhereTheScansAgree)
{
    constexpr float kVoxel = 0.02f;
    const struct
    {
        const char* name;
        float second;    // the second scan's radius
        Position centre; // of the ball of surface measured
        float radius;
        bool listed;
    } cases[] = {{"far inside both", kBody, {0, 0, 0}, 0.1f, true},
                 {"far outside both", kBody, {1.2f, 0, 0}, 0.1f, true},
                 {"at their wall", kBody, {kBody + 0.02f, 0, 0}, 0.03f, false},
                 {"between scans that differ", 1.0f, {0, 0, 0}, 0.8f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamTest::TempFolder folder;
        Scan second;
        AddBall(second, {0, 0, 0}, c.second, false);
        WriteScans(folder.File("scans.blob"), {Body(), second});
        CStepScans steps(folder.File("e.scans.blob"), 0);
        CScanDistances scans(steps, kVoxel);
        Scan surface;
        AddBall(surface, c.centre, c.radius, false, 4);
        const std::vector<CLackingPart> parts = FindSurfaceNoScanHolds(scans, surface.Mesh());
        if (!c.listed)
        {
            EXPECT_TRUE(parts.empty());
            continue;
        }
        ASSERT_EQ(1u, parts.size());
        EXPECT_EQ(-1, parts[0].mesh);
        EXPECT_EQ(static_cast<int>(surface.triangles.size()), parts[0].triangles);
        const float expected = std::min(
            std::abs(kBody - std::hypot(parts[0].where.x, parts[0].where.y, parts[0].where.z)) / kVoxel,
            kUnheldReach);
        EXPECT_NEAR(expected, parts[0].voxels, 0.1f);
    }
}

// A piece apart from the average is the scans' only where their surface passes inside it or a
// scan holds it as a solid: between two bodies 3.5 voxels apart (a narrow slot) a bubble a voxel wide lies
// within three voxels of them all over but is none of theirs, while the same bubble on a body's wall, or
// sunk into it, is.
TEST(AverageSharedPartsTest, APieceApartIsTheScansOnlyWhereTheirSurfacePassesInsideIt)
{
    constexpr float kVoxel = 0.02f, kGap = 3.5f * kVoxel;
    Scan bodies;
    AddBall(bodies, {-kBody - kGap / 2, 0, 0}, kBody, false);
    AddBall(bodies, {kBody + kGap / 2, 0, 0}, kBody, false);
    StreamTest::TempFolder folder;
    WriteScans(folder.File("scans.blob"), {bodies, bodies});
    CStepScans steps(folder.File("e.scans.blob"), 0);
    CScanDistances scans(steps, kVoxel);
    const struct
    {
        const char* name;
        float x; // the bubble's centre, on the line through the bodies' centres
        bool held;
    } cases[] = {{"in the middle of the slot", 0, false},
                 {"on a body's wall", -kGap / 2, true},
                 {"sunk into a body", -kGap / 2 - 2 * kVoxel, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scan bubble;
        AddBall(bubble, {c.x, 0, 0}, kVoxel, false, 4);
        const CMesh mesh = bubble.Mesh();
        std::vector<int> piece(static_cast<std::size_t>(mesh.GetTriangleCount()));
        std::iota(piece.begin(), piece.end(), 0);
        EXPECT_TRUE(ScansHoldPiece(scans, mesh, piece)); // near them all over
        EXPECT_EQ(c.held, ScansHoldPieceApart(scans, mesh, piece));
    }
}
