// The lid of a blend across an opening its scan leaves is removed, and what hangs from the lid that no scan
// holds goes with it while the surface on the scan's wall stays: a scan open at its base, and a surface of a
// lid over that base, a strip on the scan's wall and a flap hanging from the lid into the scan.

#include "fields/TrimAcrossOpenings.h"
#include "fields/RunInParts.h"
#include "FieldTestMeshes.h"
#include "toolbox/MeshEdgeUses.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace
{

using Position = std::array<float, 3>;
constexpr float kVoxel = 0.05f;
constexpr float kStep = 0.1f; // the surface's spacing: two voxels

// The cube [-1, 1]^3 less its face at z = -1: a scan open at its base.
CScanArrays OpenCube()
{
    const CMesh cube = FieldTestMeshes::Cube();
    CScanArrays scan;
    for (int v = 0; v < cube.GetVertexCount(); ++v)
        for (int k = 0; k < 3; ++k)
            scan.vertices.push_back(cube.GetVertex(v)[k]);
    for (int t = 2; t < cube.GetTriangleCount(); ++t) // the first two close the base
        for (int k = 0; k < 3; ++k)
            scan.triangles.push_back(cube.GetTriangle(t).GetVertex(k));
    return scan;
}

// A strip of squares (two triangles each) between the rows of vertices, row k + 1 beside row k.
void AddStrip(const std::vector<std::vector<int>>& rows, std::vector<FieldTestMeshes::Corners>& triangles)
{
    for (std::size_t k = 0; k + 1 < rows.size(); ++k)
        for (std::size_t j = 0; j + 1 < rows[k].size(); ++j)
        {
            triangles.push_back({rows[k][j], rows[k][j + 1], rows[k + 1][j]});
            triangles.push_back({rows[k][j + 1], rows[k + 1][j + 1], rows[k + 1][j]});
        }
}

// The lid over the base (z = -1) in squares of kStep; a strip on the wall x = 1 rising from the lid's edge
// to z = -0.5; a flap in the plane x = 0 rising from the lid (y in [-0.2, 0.2]) to z = -0.4, far from
// every wall. flapTriangles: the flap's triangles with no corner within three voxels of the base.
CMesh LidWithWallAndFlap(int& wallTriangles, int& flapTriangles)
{
    constexpr int kCells = 20;
    std::vector<Position> positions;
    std::vector<FieldTestMeshes::Corners> triangles;
    const auto add = [&](float x, float y, float z)
    {
        positions.push_back({x, y, z});
        return static_cast<int>(positions.size()) - 1;
    };
    std::vector<std::vector<int>> lid(kCells + 1);
    for (int i = 0; i <= kCells; ++i)
        for (int j = 0; j <= kCells; ++j)
            lid[static_cast<std::size_t>(i)].push_back(add(-1 + kStep * i, -1 + kStep * j, -1));
    AddStrip(lid, triangles);
    std::vector<std::vector<int>> wall = {lid[kCells]};
    for (int k = 1; k <= 5; ++k)
    {
        wall.emplace_back();
        for (int j = 0; j <= kCells; ++j)
            wall.back().push_back(add(1, -1 + kStep * j, -1 + kStep * k));
    }
    const std::size_t beforeWall = triangles.size();
    AddStrip(wall, triangles);
    wallTriangles = static_cast<int>(triangles.size() - beforeWall);
    std::vector<std::vector<int>> flap = {{}};
    for (int j = 8; j <= 12; ++j)
        flap.back().push_back(lid[kCells / 2][static_cast<std::size_t>(j)]);
    for (int k = 1; k <= 6; ++k)
    {
        flap.emplace_back();
        for (int j = 8; j <= 12; ++j)
            flap.back().push_back(add(0, -1 + kStep * j, -1 + kStep * k));
    }
    AddStrip(flap, triangles);
    flapTriangles = 4 * 2 * 4; // the squares from z = -0.8 up; those lower lie within the lid's reach
    return FieldTestMeshes::MakeMesh(positions, triangles);
}

// How many set triangles of the mesh have every corner where at answers true.
template <typename At> int TrianglesWhere(const CMesh& mesh, At at)
{
    int count = 0;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        bool all = mesh.IsTriangleSet(t);
        for (int k = 0; k < 3 && all; ++k)
            all = at(mesh.GetVertex(mesh.GetTriangle(t).GetVertex(k)));
        count += all ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(TrimAcrossOpeningsTest, AFlapHangingFromTheLidThatNoScanHoldsGoesWithItAndTheWallStays)
{
    const CScanArrays scan = OpenCube();
    const auto onlyScan = [&](int) { return &scan; };
    const auto onTheWall = [](const Toolbox::CPoint<float>& p) { return p.x == 1; };
    const auto inTheFlap = [](const Toolbox::CPoint<float>& p) { return p.x == 0 && p.z > -1; };
    // No scan's surface within two voxels: away from every wall of the cube.
    std::vector<Toolbox::CPoint<float>> asked;
    const auto unheld = [&](const Toolbox::CPoint<float>& p)
    {
        asked.push_back(p);
        return std::max({std::abs(p.x), std::abs(p.y), p.z}) < 1 - kOffTheScanVoxels * kVoxel;
    };
    int wall = 0, flap = 0;
    CMesh lidOnly = LidWithWallAndFlap(wall, flap);
    const CTrimmedOpenings byTheLid = TrimAcrossOpenings(lidOnly, 1, onlyScan, kVoxel);
    // The lid alone cuts the flap loose, and it goes with the lid: the scan holds no piece of its own there.
    EXPECT_GT(byTheLid.lid, flap);
    EXPECT_EQ(0, byTheLid.unheld);
    EXPECT_EQ(0, TrianglesWhere(lidOnly, inTheFlap));
    CMesh withFlap = LidWithWallAndFlap(wall, flap);
    const CTrimmedOpenings trimmed = TrimAcrossOpenings(withFlap, 1, onlyScan, kVoxel, 0, unheld);
    EXPECT_EQ(byTheLid.lid - flap, trimmed.lid);
    EXPECT_EQ(flap, trimmed.unheld);
    EXPECT_EQ(0, TrianglesWhere(withFlap, inTheFlap));
    EXPECT_EQ(wall, TrianglesWhere(withFlap, onTheWall));
    // Only the vertices around the lid are asked: none of the wall above the lid's edge.
    for (const auto& p : asked)
        EXPECT_FALSE(onTheWall(p) && p.z > -1) << p.x << " " << p.y << " " << p.z;
}

// A vertex of the wall strip a row above the lid's edge, dented three voxels into the opening: it lies over
// the base's outline and farther than two voxels from the scan, as the lid does, while every vertex around
// it lies on the wall. It is no part of the lid: the wall keeps every triangle (they once went, a pinhole
// beside the opening's rim), and the lid loses what it loses undented.
TEST(TrimAcrossOpeningsTest, ADentBesideTheLidPunchesNoHoleInTheWall)
{
    const CScanArrays scan = OpenCube();
    const auto onlyScan = [&](int) { return &scan; };
    int wall = 0, flap = 0;
    CMesh undented = LidWithWallAndFlap(wall, flap);
    const CTrimmedOpenings byTheLid = TrimAcrossOpenings(undented, 1, onlyScan, kVoxel);
    CMesh dented = LidWithWallAndFlap(wall, flap);
    const Toolbox::CPoint<float> wallPoint(1, 0, -1 + kStep), dent(1 - 3 * kVoxel, 0, -1 + kStep);
    int dents = 0;
    for (int v = 0; v < dented.GetVertexCount(); ++v)
        if ((dented.GetVertex(v) - wallPoint).Length() < 1e-5f)
            dented.GetVertex(v) = dent, ++dents;
    ASSERT_EQ(1, dents);
    const CTrimmedOpenings trimmed = TrimAcrossOpenings(dented, 1, onlyScan, kVoxel);
    EXPECT_EQ(byTheLid.lid, trimmed.lid);
    const auto onTheWallOrDent = [&](const Toolbox::CPoint<float>& p)
    { return p.x == 1 || (p - dent).Length() < 1e-5f; };
    EXPECT_EQ(wall, TrianglesWhere(dented, onTheWallOrDent));
}

namespace
{

// The mesh with a tongue hanging into the cube from its wall strip's row above the lid's edge (x = 1,
// z = -1 + kStep, y in [-0.2, 0.2]): level, its rows 1.5 voxels deep and then kStep apart inward, the last
// reachVoxels deep. Returns how many of its triangles have a corner deeper than two voxels.
int AddTongue(CMesh& mesh, float reachVoxels)
{
    std::vector<Position> positions;
    std::vector<FieldTestMeshes::Corners> triangles;
    std::vector<std::vector<int>> rows(1);
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const auto& p = mesh.GetVertex(v);
        positions.push_back({p.x, p.y, p.z});
        if (p.x == 1 && std::abs(p.z - (-1 + kStep)) < 1e-5f && std::abs(p.y) < 0.2f + 1e-5f)
            rows[0].push_back(v);
    }
    std::sort(rows[0].begin(), rows[0].end(),
              [&](int a, int b) { return positions[a][1] < positions[b][1]; });
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        triangles.push_back({mesh.GetTriangle(t).GetVertex(0), mesh.GetTriangle(t).GetVertex(1),
                             mesh.GetTriangle(t).GetVertex(2)});
    for (float depth = 1.5f * kVoxel - kStep; depth < reachVoxels * kVoxel - 1e-5f;)
    {
        depth = std::min(depth + kStep, reachVoxels * kVoxel);
        rows.emplace_back();
        for (const int v : rows[0])
        {
            rows.back().push_back(static_cast<int>(positions.size()));
            positions.push_back({1 - depth, positions[static_cast<std::size_t>(v)][1], -1 + kStep});
        }
    }
    const std::size_t before = triangles.size();
    AddStrip(rows, triangles);
    mesh = FieldTestMeshes::MakeMesh(positions, triangles);
    int deep = 0;
    for (std::size_t t = before; t < triangles.size(); ++t)
        deep +=
            std::any_of(triangles[t].begin(), triangles[t].end(),
                        [&](int v) { return positions[static_cast<std::size_t>(v)][0] < 1 - 2 * kVoxel; });
    return deep;
}

} // namespace

// A tongue of the blend hanging into the body from the wall beside the rim, a row above the lid's edge: its
// root lies on the wall, so it is a part of the lid apart from the lid's largest part. One within three
// voxels of the wall is a dent of the scan's surface the blend drew and stays whole; one reaching farther
// is surface no scan holds, a flap of the blend alone, and goes as far as it lies off the scan (it once
// stayed, a smaller part of the lid taken for a pinhole); the wall keeps every triangle either way.
TEST(TrimAcrossOpeningsTest, ATongueHangingFromTheWallBesideTheRimGoesWhenItReachesPastTheScansReach)
{
    const CScanArrays scan = OpenCube();
    const auto onlyScan = [&](int) { return &scan; };
    int wall = 0, flap = 0;
    CMesh plain = LidWithWallAndFlap(wall, flap);
    const CTrimmedOpenings byTheLid = TrimAcrossOpenings(plain, 1, onlyScan, kVoxel);
    const auto onTheWall = [](const Toolbox::CPoint<float>& p) { return p.x == 1; };
    // The tongue's triangles, with the wall's, less the wall's.
    const auto tongueTriangles = [&](const CMesh& mesh)
    {
        return TrianglesWhere(mesh, [](const Toolbox::CPoint<float>& p)
                              { return p.x == 1 || std::abs(p.z - (-1 + kStep)) < 1e-5f; }) -
               wall;
    };
    for (const auto& [reach, goes] : {std::pair{2.5f, false}, std::pair{3.5f, true}, std::pair{8.0f, true}})
    {
        SCOPED_TRACE(testing::Message() << "a tongue " << reach << " voxels deep");
        CMesh tongued = LidWithWallAndFlap(wall, flap);
        const int deep = AddTongue(tongued, reach);
        const int tongue = tongueTriangles(tongued);
        ASSERT_GT(deep, 0);
        const CTrimmedOpenings trimmed = TrimAcrossOpenings(tongued, 1, onlyScan, kVoxel);
        EXPECT_EQ(byTheLid.lid + (goes ? deep : 0), trimmed.lid);
        EXPECT_EQ(goes ? tongue - deep : tongue, tongueTriangles(tongued));
        EXPECT_EQ(wall, TrianglesWhere(tongued, onTheWall));
    }
}

namespace
{

// Squares of one voxel (two triangles each) beside the open cube's rim (x = 1, z = -1), their vertices
// named by their steps (i, j, k) from (1, 0, -1) along x, y, z.
struct VoxelSquares
{
    std::vector<Position> positions;
    std::map<std::array<int, 3>, int> index;
    std::vector<FieldTestMeshes::Corners> triangles;

    int At(int i, int j, int k)
    {
        const auto [it, added] =
            index.emplace(std::array<int, 3>{i, j, k}, static_cast<int>(positions.size()));
        if (added)
            positions.push_back({1 + kVoxel * i, kVoxel * j, -1 + kVoxel * k});
        return it->second;
    }
    void Square(int a, int b, int c, int d)
    {
        triangles.push_back({a, b, c}), triangles.push_back({a, c, d});
    }
    // The lid (z = -1, i from -8 to 0) and the wall (x = 1, k from 0 to 5), j from -4 to 5, less the lid's
    // square (i, j) = lidOpen and the wall's squares (j, k) from wallOpen on, wallSize of them along j and k.
    // Returns the wall's triangles.
    int LidAndWall(std::pair<int, int> lidOpen, std::pair<int, int> wallOpen,
                   std::pair<int, int> wallSize = {1, 1})
    {
        int wall = 0;
        const auto open = [&](int j, int k)
        {
            return j >= wallOpen.first && j < wallOpen.first + wallSize.first && k >= wallOpen.second &&
                   k < wallOpen.second + wallSize.second;
        };
        for (int j = -4; j < 5; ++j)
        {
            for (int i = -8; i < 0; ++i)
                if (std::pair(i, j) != lidOpen)
                    Square(At(i, j, 0), At(i + 1, j, 0), At(i + 1, j + 1, 0), At(i, j + 1, 0));
            for (int k = 0; k < 5; ++k)
                if (!open(j, k))
                    Square(At(0, j, k), At(0, j + 1, k), At(0, j + 1, k + 1), At(0, j, k + 1)), wall += 2;
        }
        return wall;
    }
};

// Beside the open cube's rim in squares of one voxel (VoxelSquares::LidAndWall), the lid folds back a voxel
// off the wall: a tube, its sides four strips of squares, leaves the wall's square j, k in [0, 1] x [1, 2]
// for the square a voxel inside (i = -1) and bends down to the lid's square i, j in [-2, -1] x [0, 1]; both
// squares are open into it. wallTriangles: the wall's.
CMesh WallWithFoldedLid(int& wallTriangles)
{
    VoxelSquares squares;
    wallTriangles = squares.LidAndWall({-2, 0}, {0, 1});
    // The tube's rings, corner for corner: the wall's open square, the square a voxel inside, the lid's.
    const std::array<int, 3> rings[3][4] = {{{0, 0, 1}, {0, 1, 1}, {0, 1, 2}, {0, 0, 2}},
                                            {{-1, 0, 1}, {-1, 1, 1}, {-1, 1, 2}, {-1, 0, 2}},
                                            {{-1, 0, 0}, {-1, 1, 0}, {-2, 1, 0}, {-2, 0, 0}}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const auto& a = rings[r][c];
            const auto& b = rings[r][(c + 1) % 4];
            const auto& d = rings[r + 1][c];
            const auto& e = rings[r + 1][(c + 1) % 4];
            squares.Square(squares.At(a[0], a[1], a[2]), squares.At(b[0], b[1], b[2]),
                           squares.At(e[0], e[1], e[2]), squares.At(d[0], d[1], d[2]));
        }
    return FieldTestMeshes::MakeMesh(squares.positions, squares.triangles);
}

} // namespace

// The lid folded back a voxel off the wall beside the rim: the tube's corners a voxel inside lie within
// reach of the wall, the lid's beyond it. Removing every triangle with a corner in the lid would leave a
// hole (the tube's square a voxel inside) beside the opening's rim; the triangles around it stay, two rings
// of them (the tube, then the lid around its foot, which meets the opening's rim), and the surface left
// has one rim, the opening's, with the whole wall on it.
TEST(TrimAcrossOpeningsTest, ALidFoldedBackBesideTheRimLeavesNoHoleBesideIt)
{
    const CScanArrays scan = OpenCube();
    int wall = 0;
    CMesh surface = WallWithFoldedLid(wall);
    const int before = surface.GetTriangleCount();
    const CTrimmedOpenings trimmed = TrimAcrossOpenings(
        surface, 1, [&](int) { return &scan; }, kVoxel);
    EXPECT_GT(trimmed.lid, 0);
    EXPECT_EQ(before - trimmed.lid, surface.GetTriangleCount());
    const MeshEdgeCounts edges = CountMeshEdges(surface);
    EXPECT_EQ(1, edges.rims);
    EXPECT_EQ(1, edges.components);
    EXPECT_EQ(wall, TrianglesWhere(surface, [](const Toolbox::CPoint<float>& p) { return p.x == 1; }));
}

namespace
{

// The mesh with a patch joined to its lid by a strip, y from -0.2 to 0.2 in rows of kStep: the strip
// rises from the lid four voxels inside the wall x = 1 (the lid's own vertices) to 1.5 voxels inside it two
// voxels up, and the patch goes on up from there, half a voxel inside the wall, to five voxels up. The
// strip's two lower rows of squares lie across the opening, farther than two voxels from the wall; the rest
// (three rows of squares) lies near the wall.
void AddPatchOffTheLid(CMesh& mesh)
{
    std::vector<Position> positions;
    std::vector<FieldTestMeshes::Corners> triangles;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        positions.push_back({mesh.GetVertex(v).x, mesh.GetVertex(v).y, mesh.GetVertex(v).z});
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        triangles.push_back({mesh.GetTriangle(t).GetVertex(0), mesh.GetTriangle(t).GetVertex(1),
                             mesh.GetTriangle(t).GetVertex(2)});
    // (x, z) in voxels from (1, -1)
    const std::pair<float, float> rows[] = {{-4, 0}, {-3, 1}, {-1.5f, 2}, {-0.5f, 3}, {-0.5f, 4}, {-0.5f, 5}};
    std::vector<std::vector<int>> strip;
    for (const auto& [x, z] : rows)
    {
        strip.emplace_back();
        for (int j = -2; j <= 2; ++j)
        {
            const Position p = {1 + x * kVoxel, j * kStep, -1 + z * kVoxel};
            const auto on = std::find_if(
                positions.begin(), positions.end(),
                [&](const Position& q)
                { return std::abs(q[0] - p[0]) + std::abs(q[1] - p[1]) + std::abs(q[2] - p[2]) < 1e-5f; });
            strip.back().push_back(static_cast<int>(on - positions.begin()));
            if (on == positions.end())
                positions.push_back(p);
        }
    }
    AddStrip(strip, triangles);
    mesh = FieldTestMeshes::MakeMesh(positions, triangles);
}

} // namespace

// A patch of the blend beside the wall that the lid alone joins to the surface (a bubble beside the opening
// the trim cut open): what stays of it when the lid goes is cut loose, near no piece of the scan apart from
// the scan's largest, and goes with the lid (as does the flap, cut loose far from the scan); where the scan
// holds a piece of its own (a scan in two pieces, the blend's lid joining them), it stays. The wall stays
// either way.
TEST(TrimAcrossOpeningsTest, APieceTheTrimCutsLooseGoesUnlessAScanHoldsAPieceApartThere)
{
    constexpr int kAcross = 2 * 4 * 2, kNearTheWall = 3 * 4 * 2; // the strip's triangles
    int wall = 0, flap = 0;
    CMesh plain = LidWithWallAndFlap(wall, flap);
    const CScanArrays cube = OpenCube();
    const CTrimmedOpenings byTheLid = TrimAcrossOpenings(
        plain, 1, [&](int) { return &cube; }, kVoxel);
    // The cube with a square of its own half a voxel inside the wall, where the patch lies.
    CScanArrays withPiece = cube;
    const int first = static_cast<int>(withPiece.vertices.size() / 3);
    for (const auto& [y, z] : {std::pair{-0.2f, -0.9f}, {0.2f, -0.9f}, {0.2f, -0.75f}, {-0.2f, -0.75f}})
        withPiece.vertices.insert(withPiece.vertices.end(), {1 - kVoxel / 2, y, z});
    withPiece.triangles.insert(withPiece.triangles.end(),
                               {first, first + 1, first + 2, first, first + 2, first + 3});
    const auto inThePatch = [](const Toolbox::CPoint<float>& p)
    { return p.x < 1 && p.x > 0.5f && p.z > -1 + 1.5f * kVoxel; };
    for (const bool apart : {false, true})
    {
        SCOPED_TRACE(apart ? "the scan holds a piece there" : "the scan is one piece");
        CMesh surface = LidWithWallAndFlap(wall, flap);
        AddPatchOffTheLid(surface);
        ASSERT_EQ(kNearTheWall, TrianglesWhere(surface, inThePatch));
        const int before = surface.GetTriangleCount();
        const CTrimmedOpenings trimmed = TrimAcrossOpenings(
            surface, 1, [&](int) { return apart ? &withPiece : &cube; }, kVoxel);
        EXPECT_EQ(byTheLid.lid + kAcross + (apart ? 0 : kNearTheWall), trimmed.lid);
        EXPECT_EQ(before - trimmed.lid, surface.GetTriangleCount());
        EXPECT_EQ(apart ? kNearTheWall : 0, TrianglesWhere(surface, inThePatch));
        EXPECT_EQ(wall, TrianglesWhere(surface, [](const Toolbox::CPoint<float>& p) { return p.x == 1; }));
    }
}

namespace
{

// Beside the open cube's rim in squares of one voxel (VoxelSquares::LidAndWall), the lid whole and the
// wall's squares j, k in [0, width] x [1, 1 + height] open into a tube of four walls of squares running
// straight into the cube, a voxel a ring, to depthVoxels, closed at its end. wallTriangles: the wall's.
CMesh WallWithTube(int depthVoxels, int width, int height, int& wallTriangles)
{
    VoxelSquares squares;
    wallTriangles = squares.LidAndWall({1, 1}, {0, 1}, {width, height}); // no lid square is (1, 1)
    std::vector<std::array<int, 2>> ring; // (j, k) of the open rectangle's rim, once round
    for (int s = 0; s < width; ++s)
        ring.push_back({s, 1});
    for (int s = 0; s < height; ++s)
        ring.push_back({width, 1 + s});
    for (int s = width; s > 0; --s)
        ring.push_back({s, 1 + height});
    for (int s = height; s > 0; --s)
        ring.push_back({0, 1 + s});
    for (int d = 0; d < depthVoxels; ++d)
        for (std::size_t c = 0; c < ring.size(); ++c)
        {
            const auto& a = ring[c];
            const auto& b = ring[(c + 1) % ring.size()];
            squares.Square(squares.At(-d, a[0], a[1]), squares.At(-d, b[0], b[1]),
                           squares.At(-d - 1, b[0], b[1]), squares.At(-d - 1, a[0], a[1]));
        }
    for (int j = 0; j < width; ++j)
        for (int k = 1; k <= height; ++k)
            squares.Square(squares.At(-depthVoxels, j, k), squares.At(-depthVoxels, j + 1, k),
                           squares.At(-depthVoxels, j + 1, k + 1), squares.At(-depthVoxels, j, k + 1));
    return FieldTestMeshes::MakeMesh(squares.positions, squares.triangles);
}

} // namespace

// A tube of the blend hanging from the wall into the body beside the rim, six voxels deep: its deeper part
// lies across the opening and reaches past the scans' reach, a flap that goes with the lid. Its stub left
// on the wall would be a hole beside the opening's rim that putting back the removed rings does not close
// (they rebuild the tube); its rim lies within the scans' reach and the surface across it is no lid, so it
// is capped: one rim is left, the opening's, with the whole wall on it.
TEST(TrimAcrossOpeningsTest, TheStubOfAFlapHangingFromTheWallBesideTheRimIsCapped)
{
    const CScanArrays scan = OpenCube();
    // A tube a voxel square; one four voxels wide and two high, its stub too wide for the removed rings
    // around it to close.
    for (const auto& [width, height] : {std::pair{1, 1}, {4, 2}})
    {
        SCOPED_TRACE(testing::Message() << width << " by " << height << " voxels");
        int wall = 0;
        CMesh surface = WallWithTube(6, width, height, wall);
        const CTrimmedOpenings trimmed = TrimAcrossOpenings(
            surface, 1, [&](int) { return &scan; }, kVoxel);
        EXPECT_GT(trimmed.lid, 0);
        const MeshEdgeCounts edges = CountMeshEdges(surface);
        EXPECT_EQ(1, edges.rims);
        EXPECT_EQ(1, edges.components);
        EXPECT_EQ(wall, TrianglesWhere(surface, [](const Toolbox::CPoint<float>& p) { return p.x == 1; }));
        // Nothing of the tube deeper than the scans' reach stays.
        EXPECT_EQ(
            0, TrianglesWhere(surface, [](const Toolbox::CPoint<float>& p) { return p.x < 1 - 3 * kVoxel; }));
    }
}

namespace
{

// The walls and top of the cube [-1, 1]^3 from height z up, facing out: a scan cut open below z.
CScanArrays OpenBoxAbove(float z)
{
    CScanArrays scan;
    const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const float height : {z, 1.0f})
        for (const auto& corner : xy)
            scan.vertices.insert(scan.vertices.end(), {corner[0], corner[1], height});
    for (int i = 0; i < 4; ++i)
    {
        const int next = (i + 1) % 4;
        scan.triangles.insert(scan.triangles.end(), {i, next, 4 + next, i, 4 + next, 4 + i});
    }
    scan.triangles.insert(scan.triangles.end(), {4, 5, 6, 4, 6, 7});
    return scan;
}

// The strip of the wall x = 1 between cuts 30 voxels apart (z from -1 up, in rows kStep apart), its vertex at
// y = 0 on row 7 moved to a dent depthVoxels into the cube and heightVoxels above z = -1, and the six
// vertices around it moved sagVoxels into the cube each (in the order a cap runs them).
CMesh DentedWall(float depthVoxels, float heightVoxels, const std::array<float, 6>& sagVoxels = {})
{
    std::vector<Position> positions;
    std::vector<std::vector<int>> rows;
    for (int k = 0; k <= 15; ++k)
    {
        rows.emplace_back();
        for (int j = 0; j <= 10; ++j)
        {
            rows.back().push_back(static_cast<int>(positions.size()));
            positions.push_back({1, -0.5f + kStep * j, -1 + kStep * k});
        }
    }
    positions[static_cast<std::size_t>(rows[7][5])] = {1 - depthVoxels * kVoxel, 0,
                                                       -1 + heightVoxels * kVoxel};
    const std::pair<int, int> ring[6] = {{6, 5}, {6, 6}, {7, 6}, {8, 5}, {8, 4}, {7, 4}};
    for (std::size_t r = 0; r < 6; ++r)
        positions[static_cast<std::size_t>(rows[ring[r].first][ring[r].second])][0] -= sagVoxels[r] * kVoxel;
    std::vector<FieldTestMeshes::Corners> triangles;
    AddStrip(rows, triangles);
    return FieldTestMeshes::MakeMesh(positions, triangles);
}

} // namespace

// Scans cut 30 voxels apart (the open cube, and the cube above z = 0.5): between the cuts the lower scan is
// closed, and a dent the blend draws in its wall there is no lid while the lower scan's wall is the nearest
// surface of it within the band; deeper than the band, or nearer its cap than its wall (beside its rim),
// the dent is trimmed, and the hole it leaves is capped on the wall the lower scan holds. So it is where the
// wall around the dent sags into the body (as the blend rounds over a wall's edge), up to 2.9 voxels on most
// of its sides: the cap lies within the scans' reach, most of it within two voxels of the wall.
TEST(TrimAcrossOpeningsTest, TheWallBetweenCutsAtDifferentLevelsStaysWhereTheLowerScanIsClosed)
{
    const CScanArrays lower = OpenCube(), upper = OpenBoxAbove(0.5f);
    const auto scans = [&](int i) { return i == 0 ? &lower : &upper; };
    struct Dent
    {
        float depth, height; // in voxels: into the lower scan from its wall x = 1, above its cut z = -1
        bool kept;
    };
    for (const Dent dent : {Dent{2.5f, 14, true}, Dent{3.5f, 14, false}, Dent{2.5f, 1.5f, false}})
    {
        SCOPED_TRACE(testing::Message() << "depth " << dent.depth << ", height " << dent.height);
        CMesh wall = DentedWall(dent.depth, dent.height);
        const CTrimmedOpenings trimmed = TrimAcrossOpenings(wall, 2, scans, kVoxel);
        EXPECT_EQ(dent.kept ? 0 : 6, trimmed.lid);
        EXPECT_EQ(1, CountMeshEdges(wall).rims);
        EXPECT_EQ(wall.GetTriangleCount() - (dent.kept ? 6 : 0),
                  TrianglesWhere(wall, [](const Toolbox::CPoint<float>& p) { return p.x == 1; }));
    }
    CMesh sagging = DentedWall(3.5f, 14, {2.9f, 1, 2.9f, 2.9f, 2.9f, 0});
    EXPECT_EQ(6, TrimAcrossOpenings(sagging, 2, scans, kVoxel).lid);
    EXPECT_EQ(1, CountMeshEdges(sagging).rims);
}

namespace
{

// The box [-1, 1] x [-halfY, halfY] x [-1, 1] in squares of one voxel (two outward triangles each), its
// corners shared: a closed surface.
struct GridBox
{
    std::vector<Position> positions;
    std::vector<FieldTestMeshes::Corners> triangles;
};

GridBox MakeGridBox(float halfY)
{
    GridBox box;
    std::map<std::array<long, 3>, int> index;
    const auto corner = [&](const Position& p)
    {
        const std::array<long, 3> key = {std::lround(p[0] / kVoxel), std::lround(p[1] / kVoxel),
                                         std::lround(p[2] / kVoxel)};
        const auto [at, added] = index.emplace(key, static_cast<int>(box.positions.size()));
        if (added)
            box.positions.push_back(p);
        return at->second;
    };
    const float half[3] = {1, halfY, 1};
    for (int axis = 0; axis < 3; ++axis)
        for (const int side : {-1, 1})
        {
            // u, v across the face, ordered so that u x v points out along side.
            const int u = (axis + (side > 0 ? 1 : 2)) % 3, v = (axis + (side > 0 ? 2 : 1)) % 3;
            const int nu = static_cast<int>(std::lround(2 * half[u] / kVoxel)),
                      nv = static_cast<int>(std::lround(2 * half[v] / kVoxel));
            const auto at = [&](int i, int j)
            {
                Position p;
                p[static_cast<std::size_t>(axis)] = side * half[axis];
                p[static_cast<std::size_t>(u)] = -half[u] + kVoxel * static_cast<float>(i);
                p[static_cast<std::size_t>(v)] = -half[v] + kVoxel * static_cast<float>(j);
                return corner(p);
            };
            for (int i = 0; i < nu; ++i)
                for (int j = 0; j < nv; ++j)
                {
                    box.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                    box.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
                }
        }
    return box;
}

} // namespace

// A slot cut over the top of a slab ten voxels thick and 14 voxels down both its sides (every triangle
// whose middle lies within 1.75 voxels of x = 0): its rim is no plane, and the blend's surface across the
// slot, the slab as it was, is trimmed along the slot's whole depth, while the rest of the slab stays.
TEST(TrimAcrossOpeningsTest, ASlotOverACrestIsOpenAlongItsWholeDepth)
{
    const GridBox box = MakeGridBox(5 * kVoxel);
    CScanArrays scan;
    for (const Position& p : box.positions)
        scan.vertices.insert(scan.vertices.end(), p.begin(), p.end());
    std::vector<FieldTestMeshes::Corners> slot;
    for (const auto& t : box.triangles)
    {
        float x = 0, z = 0;
        for (const int c : t)
            x += box.positions[static_cast<std::size_t>(c)][0] / 3,
                z += box.positions[static_cast<std::size_t>(c)][2] / 3;
        if (std::abs(x) < 1.75f * kVoxel && z > 1 - 14 * kVoxel)
            slot.push_back(t);
        else
            scan.triangles.insert(scan.triangles.end(), t.begin(), t.end());
    }
    ASSERT_EQ(2u * 4 * (10 + 2 * 14), slot.size());
    // The slot's triangles with a corner inside it, off the scan's rim: all but the two at the slot's
    // lower corners, whose corners all lie on the rim.
    const std::set<int> onTheScan(scan.triangles.begin(), scan.triangles.end());
    const auto inside =
        std::count_if(slot.begin(), slot.end(),
                      [&](const auto& t) {
                          return std::any_of(t.begin(), t.end(), [&](int c) { return !onTheScan.count(c); });
                      });
    EXPECT_EQ(static_cast<long>(slot.size()) - 2, inside);
    CMesh surface = FieldTestMeshes::MakeMesh(box.positions, box.triangles);
    const CTrimmedOpenings trimmed = TrimAcrossOpenings(
        surface, 1, [&](int) { return &scan; }, kVoxel);
    EXPECT_EQ(inside, trimmed.lid);
    EXPECT_EQ(static_cast<long>(box.triangles.size()) - inside, surface.GetTriangleCount());
}

// The vertices told across the openings on several threads give the trim one thread gives; a stop asked
// while they are told leaves the surface whole.
TEST(TrimAcrossOpeningsTest, TheTrimOnThreadsIsTheTrimOnOneAndAStopLeavesTheSurface)
{
    const CScanArrays scan = OpenCube();
    const auto onlyScan = [&](int) { return &scan; };
    int wall = 0, flap = 0;
    CMesh one = LidWithWallAndFlap(wall, flap);
    const CTrimmedOpenings byOne = TrimAcrossOpenings(one, 1, onlyScan, kVoxel);
    ASSERT_GT(byOne.lid, 0);
    const auto onThreads = [](int count, const std::function<void(int)>& visit)
    {
        constexpr int kParts = 7;
        return RunInParts(kParts, 4, nullptr,
                          [&](int part, const CPartsGoOn&)
                          {
                              for (int v = count * part / kParts; v < count * (part + 1) / kParts; ++v)
                                  visit(v);
                          });
    };
    CMesh many = LidWithWallAndFlap(wall, flap);
    const CTrimmedOpenings byMany = TrimAcrossOpenings(many, 1, onlyScan, kVoxel, 0, {}, onThreads);
    EXPECT_EQ(byOne.lid, byMany.lid);
    ASSERT_EQ(one.GetTriangleCount(), many.GetTriangleCount());
    for (int t = 0; t < one.GetTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
        {
            const auto& a = one.GetVertex(one.GetTriangle(t).GetVertex(k));
            const auto& b = many.GetVertex(many.GetTriangle(t).GetVertex(k));
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << t;
        }
    CMesh stopped = LidWithWallAndFlap(wall, flap);
    const int whole = stopped.GetTriangleCount();
    const CTrimmedOpenings byStopped = TrimAcrossOpenings(
        stopped, 1, onlyScan, kVoxel, 0, {}, [](int, const std::function<void(int)>&) { return false; });
    EXPECT_TRUE(byStopped.stopped);
    EXPECT_EQ(0, byStopped.lid);
    EXPECT_EQ(whole, stopped.GetTriangleCount());
}
