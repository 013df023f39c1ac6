#include "fields/BuildColoredMesh.h"
#include "fields/MarchingCubesTables.h"
#include "fields/SurfaceExtraction.h"
#include "toolbox/CMesh.h"
#include "toolbox/MeshEdgeUses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

namespace
{

using Points = std::vector<Toolbox::CPoint<float>>;
using Triangles = std::vector<IsoTriangleIndices>;

// A cube with unit corner positions and the given corner values.
IsoCube MakeCube(const double (&values)[8])
{
    IsoCube cube;
    for (int i = 0; i < 8; ++i)
    {
        const int* o = MarchingCubes::kCubeCornerOffset[i];
        cube.corner[i].position = Toolbox::CPoint<float>(float(o[0]), float(o[1]), float(o[2]));
        cube.corner[i].value = values[i];
    }
    return cube;
}

// Half the signed distance (the scale of a blended surface's signed field) on an n^3 lattice over
// [-1, 1]^3, set only where |distance| < band and where keep(node position) holds.
SparseGridHashWithDefault<float>
SampleField(int n, const std::function<double(double, double, double)>& distance, double band,
            const std::function<bool(double, double, double)>& keep = nullptr)
{
    SparseGridHashWithDefault<float> grid;
    grid.Allocate(n, n, n);
    const float lower[3] = {-1, -1, -1}, upper[3] = {1, 1, 1};
    grid.SetCorners(lower, upper);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const double px = -1 + 2.0 * x / (n - 1), py = -1 + 2.0 * y / (n - 1),
                             pz = -1 + 2.0 * z / (n - 1);
                const double d = distance(px, py, pz);
                if (std::fabs(d) < band && (!keep || keep(px, py, pz)))
                    grid.GetRef(x, y, z) = static_cast<float>(0.5 * d);
            }
    return grid;
}

double SphereDistance(double x, double y, double z)
{
    return std::sqrt(x * x + y * y + z * z) - 0.6;
}

double TorusDistance(double x, double y, double z)
{
    const double ring = std::sqrt(x * x + y * y) - 0.55;
    return std::sqrt(ring * ring + z * z) - 0.2;
}

// Six times the signed volume enclosed by the triangles (positive when they face outward).
double SignedVolume(const Points& points, const Triangles& triangles)
{
    double volume = 0;
    for (const IsoTriangleIndices& t : triangles)
    {
        const auto& a = points[t[0]];
        const auto& b = points[t[1]];
        const auto& c = points[t[2]];
        volume += a.x * (double(b.y) * c.z - double(b.z) * c.y) -
                  a.y * (double(b.x) * c.z - double(b.z) * c.x) +
                  a.z * (double(b.x) * c.y - double(b.y) * c.x);
    }
    return volume / 6;
}

} // namespace

TEST(SurfaceExtractionTest, CaseTablesCutExactlyTheSignChangeEdges)
{
    int total = 0;
    for (int c = 0; c < 256; ++c)
    {
        unsigned signChanges = 0;
        for (int e = 0; e < 12; ++e)
        {
            const int a = MarchingCubes::kCubeEdgeCorners[e][0], b = MarchingCubes::kCubeEdgeCorners[e][1];
            if (((c >> a) & 1) != ((c >> b) & 1))
                signChanges |= 1u << e;
        }
        unsigned used = 0;
        int i = 0;
        for (; i < 16 && MarchingCubes::kTriangleTable[c][i] != -1; ++i)
        {
            const int e = MarchingCubes::kTriangleTable[c][i];
            ASSERT_TRUE(e >= 0 && e < 12) << "case " << c;
            used |= 1u << e;
        }
        ASSERT_EQ(i % 3, 0) << "case " << c;
        total += i / 3;
        EXPECT_EQ(MarchingCubes::kEdgeTable[c], signChanges) << "case " << c;
        EXPECT_EQ(used, signChanges) << "case " << c;
    }
    EXPECT_EQ(total, 820);
    EXPECT_EQ(MarchingCubes::kEdgeTable[1], 0x109);
    EXPECT_EQ(MarchingCubes::kEdgeTable[2], 0x203);
    EXPECT_EQ(MarchingCubes::kEdgeTable[3], 0x30A);
    const std::int8_t row3[] = {1, 8, 3, 9, 8, 1, -1};
    EXPECT_TRUE(std::equal(row3, row3 + 7, MarchingCubes::kTriangleTable[3]));
    const std::int8_t row254[] = {0, 3, 8, -1};
    EXPECT_TRUE(std::equal(row254, row254 + 4, MarchingCubes::kTriangleTable[254]));
}

TEST(SurfaceExtractionTest, CubesAwayFromTheSurfaceAreRejected)
{
    struct Case
    {
        const char* name;
        double values[8];
        bool triangles;
    };
    const Case cases[] = {
        {"all below", {-.1, -.1, -.1, -.1, -.1, -.1, -.1, -.1}, false},
        {"all at or above", {0, .1, .1, .1, .1, .1, .1, .1}, false},
        {"one corner near, far spread", {.9, .9, .9, .9, .9, .9, .9, -.05}, false},
        {"all corners at 0.2", {.2, .2, .2, .2, -.2, -.2, -.2, -.2}, false},
        {"plane through the middle", {.1, .1, .1, .1, -.1, -.1, -.1, -.1}, true},
    };
    for (const Case& c : cases)
    {
        IsoCube cube = MakeCube(c.values);
        EXPECT_EQ(PolygonizeCube(cube, 0.0, 1.0), c.triangles) << c.name;
        EXPECT_EQ(cube.triangles.empty(), !c.triangles) << c.name;
    }
}

TEST(SurfaceExtractionTest, EdgeVerticesInterpolateAndHonourExactHits)
{
    IsoVertex p{{0, 0, 0}, -1.0}, q{{2, 0, 0}, 3.0};
    EXPECT_FLOAT_EQ(InterpolateEdgeVertex(0, p, q).position.x, 0.5f);
    EXPECT_DOUBLE_EQ(InterpolateEdgeVertex(0, p, q).value, 0.0);
    EXPECT_EQ(InterpolateEdgeVertex(-1, p, q).position.x, 0.0f);
    EXPECT_EQ(InterpolateEdgeVertex(3, p, q).position.x, 2.0f);
    IsoVertex flat{{2, 0, 0}, -1.0};
    EXPECT_EQ(InterpolateEdgeVertex(0, p, flat).position.x, 0.0f);

    // A corner exactly at the iso value counts as set; its edges' vertices sit on the corner.
    IsoCube cube = MakeCube({0, -.1, -.1, -.1, -.1, -.1, -.1, -.1});
    EXPECT_EQ(CubeCaseIndex(cube, 0.0), 1);
}

TEST(SurfaceExtractionTest, WeldingMergesEqualPointsAndDropsCollapsedTriangles)
{
    const Color red(1, 0, 0, Color::kRgb), blue(0, 0, 1, Color::kRgb);
    Points points;
    std::vector<Color> colors;
    Triangles triangles;
    std::ostringstream log;

    // One triangle: copied as it is, nothing printed.
    const SoupTriangle single{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, red};
    ASSERT_TRUE(RemovePointRedundancy({single}, points, colors, triangles, &log));
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(triangles, (Triangles{{0, 1, 2}}));
    EXPECT_EQ(log.str(), "");

    // Two triangles sharing an edge weld to four points; the shared points average red and blue. A third
    // triangle whose corners weld to two points is dropped.
    const std::vector<SoupTriangle> soup = {
        single, {{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, blue}, {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, blue}};
    ASSERT_TRUE(RemovePointRedundancy(soup, points, colors, triangles, &log));
    EXPECT_EQ(points.size(), 4u);
    EXPECT_EQ(triangles, (Triangles{{0, 1, 2}, {1, 3, 2}}));
    EXPECT_EQ(colors[2], Color(0.5, 0, 0.5, Color::kRgb));
    EXPECT_NEAR(colors[1].r, 1.0 / 3, 1e-12); // red once, blue twice
    EXPECT_NEAR(colors[1].b, 2.0 / 3, 1e-12);
    EXPECT_EQ(colors[3], blue);
    EXPECT_NE(log.str().find("RemovePointRedundancy (begin)\nPoints: 9\n  Tris: 3\n"), std::string::npos);
    EXPECT_NE(log.str().find("Reduced Points To: 4\n       Reduced by: 56%\n  Reduced Tris To: 2\n"
                             "RemovePointRedundancy (end)\n"),
              std::string::npos);
}

TEST(SurfaceExtractionTest, ClosedSurfacesComeOutAsClosedOrientedManifolds)
{
    struct Case
    {
        const char* name;
        double (*distance)(double, double, double);
        int euler;
    };
    for (const Case& c : {Case{"sphere", SphereDistance, 2}, Case{"torus", TorusDistance, 0}})
        for (const int n : {24, 64})
        {
            SCOPED_TRACE(std::string(c.name) + " n=" + std::to_string(n));
            const double h = 2.0 / (n - 1);
            const auto grid = SampleField(n, c.distance, 3 * h);
            Points points;
            std::vector<Color> colors;
            Triangles triangles;
            ASSERT_TRUE(PolygonizeGrid(0.0, grid, points, colors, triangles));
            ASSERT_EQ(colors.size(), points.size());
            EXPECT_EQ(colors.front(), Color(1, 1, 1, Color::kRgb));
            double worst = 0;
            for (const auto& p : points)
                worst = std::max(worst, std::fabs(c.distance(p.x, p.y, p.z)));
            EXPECT_LT(worst, h / 2);

            CMesh mesh;
            ASSERT_TRUE(BuildColoredMesh(points, colors, triangles, mesh));
            EXPECT_EQ(ClosedManifoldReport(mesh, c.euler), "");
            std::vector<std::vector<int>> components;
            mesh.FindConnectedComponents(components);
            EXPECT_EQ(components.size(), 1u);
            // Positive values outside: the triangles face outward.
            EXPECT_GT(SignedVolume(points, triangles), 0);
        }
}

TEST(SurfaceExtractionTest, RejectedCubesInsideTheSurfaceAreFilledAndStraySignFlipsStayOut)
{
    const int n = 24;
    const double h = 2.0 / (n - 1);
    auto grid = SampleField(n, SphereDistance, 3 * h);
    // A cube on the sphere near +x whose corners all lie just beyond the first rejection distance (0.15 of
    // the diagonal, 0.2598 h), keeping their signs: a field steeper than a half distance there.
    const int cx = static_cast<int>((1 + 0.6) / h), cy = n / 2, cz = n / 2;
    int signs = 0;
    for (int k = 0; k < 8; ++k)
    {
        float& v = grid.GetRef(cx + (k & 1), cy + ((k >> 1) & 1), cz + (k >> 2));
        signs |= v < 0 ? 1 : 2;
        v = static_cast<float>(v < 0 ? -0.27 * h : 0.27 * h);
    }
    ASSERT_EQ(3, signs) << "the chosen cube is crossed by the sphere";
    // A stray sign flip well outside the sphere: the cubes around it stay out.
    const int fx = n / 2, fy = n / 2, fz = static_cast<int>((1 + 0.6) / h) + 3;
    ASSERT_TRUE(grid.IsSet(fx, fy, fz));
    ASSERT_GT(grid.Get(fx, fy, fz), 0);
    grid.GetRef(fx, fy, fz) = -grid.Get(fx, fy, fz);

    Points points;
    std::vector<Color> colors;
    Triangles triangles;
    ASSERT_TRUE(PolygonizeGrid(0.0, grid, points, colors, triangles));
    CMesh mesh;
    ASSERT_TRUE(BuildColoredMesh(points, colors, triangles, mesh));
    EXPECT_EQ(ClosedManifoldReport(mesh, 2), "");
    std::vector<std::vector<int>> components;
    mesh.FindConnectedComponents(components);
    EXPECT_EQ(components.size(), 1u);
}

TEST(SurfaceExtractionTest, SurfaceCutByTheSetRegionIsOpenOnlyAtTheCut)
{
    const int n = 40;
    const double h = 2.0 / (n - 1);
    const auto grid =
        SampleField(n, SphereDistance, 3 * h, [](double, double, double z) { return z <= 0.1; });
    Points points;
    std::vector<Color> colors;
    Triangles triangles;
    ASSERT_TRUE(PolygonizeGrid(0.0, grid, points, colors, triangles));
    CMesh mesh;
    ASSERT_TRUE(BuildColoredMesh(points, colors, triangles, mesh));
    int boundary = 0;
    for (const auto& [edge, use] : CountEdgeUses(mesh))
    {
        ASSERT_LE(use.triangles, 2);
        if (use.triangles == 1)
        {
            ++boundary;
            EXPECT_GT(points[edge.first].z, 0.1 - 2 * h);
            EXPECT_GT(points[edge.second].z, 0.1 - 2 * h);
        }
    }
    EXPECT_GT(boundary, 0);
}

TEST(SurfaceExtractionTest, ExcludedAndUnsetNodesGiveNoSurface)
{
    const int n = 16;
    auto grid = SampleField(n, SphereDistance, 1e9);
    Points points;
    std::vector<Color> colors;
    Triangles triangles;
    SparseGridHashWithDefault<float> empty;
    empty.Allocate(n, n, n);
    EXPECT_FALSE(PolygonizeGrid(0.0, empty, points, colors, triangles));
    EXPECT_TRUE(points.empty() && triangles.empty());
    // A constant field has no crossing.
    EXPECT_FALSE(PolygonizeGrid(-10.0, grid, points, colors, triangles));
}

// The cubes are cut in slabs of z planes on the threads: on 2, 3, 8 and one per core the points and
// triangles are the same lists as on one thread. The sphere's lattice of 30 nodes has 29 planes of cubes,
// which no slab count divides evenly; on every plane a cube on the sphere is made too steep to keep, so that
// rejected cubes whose edges the slab above or below alone cuts lie on the planes slabs share.
TEST(SurfaceExtractionTest, EveryThreadCountGivesTheSameLists)
{
    const int n = 30;
    const double h = 2.0 / (n - 1);
    auto grid = SampleField(n, SphereDistance, 3 * h);
    int steep = 0;
    for (int z = 1; z + 2 < n; ++z)
        for (int x = n / 2; x + 1 < n; ++x)
        {
            const int y = n / 2;
            if (!grid.IsSet(x, y, z) || !grid.IsSet(x + 1, y, z) ||
                (grid.Get(x, y, z) < 0) == (grid.Get(x + 1, y, z) < 0))
                continue;
            for (int k = 0; k < 8; ++k)
            {
                float& v = grid.GetRef(x + (k & 1), y + ((k >> 1) & 1), z + (k >> 2));
                v = static_cast<float>(v < 0 ? -0.27 * h : 0.27 * h);
            }
            // Without the cube beside it in its plane, an edge of the steep cube is cut by the plane below
            // alone.
            grid.ClearSet(x, y - 1, z + 1);
            ++steep;
            break;
        }
    ASSERT_GT(steep, 10);
    Points points;
    std::vector<Color> colors;
    Triangles triangles;
    std::ostringstream log;
    ASSERT_TRUE(PolygonizeGrid(0.0, grid, points, colors, triangles, &log, true, nullptr, 1));
    for (const int threads : {2, 3, 8, 0})
    {
        SCOPED_TRACE(threads);
        Points p;
        std::vector<Color> c;
        Triangles t;
        std::ostringstream said;
        ASSERT_TRUE(PolygonizeGrid(0.0, grid, p, c, t, &said, true, nullptr, threads));
        EXPECT_TRUE(p == points);
        EXPECT_TRUE(c == colors);
        EXPECT_TRUE(t == triangles);
        EXPECT_EQ(said.str(), log.str());
    }
}
