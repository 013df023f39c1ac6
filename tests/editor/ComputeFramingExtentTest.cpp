/*
 * Checks which box a view is fitted to: the mesh's own, else that of the landmarks, else a cube
 * from -1 to 1. A table of small meshes built by MeshOf covers NaN coordinates and boxes without
 * depth, and a loaded scan covers real data. Both tests compare through ExpectExtent, which takes
 * the six bounds as min and max of x, then y, then z.
 */
#include "editor/ComputeFramingExtent.h"

#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Point = Toolbox::CPoint<float>;
using CExtent = std::array<float, 6>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A mesh of the vertices with one triangle over each three in turn (degenerate where they are).
CMesh MeshOf(std::vector<Point> vertices)
{
    std::vector<std::array<int, 3>> triangles;
    // One or two vertices left over at the end get no triangle.
    for (int i = 0; i + 2 < static_cast<int>(vertices.size()); i += 3)
        triangles.push_back({i, i + 1, i + 2});
    CMesh mesh;
    // An ASSERT cannot stand here, because it returns without a value and this function returns a
    // mesh.
    EXPECT_TRUE(mesh.AssignGeometry(std::move(vertices), {}, triangles));
    return mesh;
}

void ExpectExtent(const CExtent& expected, const CExtent& actual)
{
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(expected[k], actual[k], 1e-5f) << "entry " << k;
}
} // namespace

TEST(ComputeFramingExtentTest, FramesTheMeshElseTheLandmarksAndKeepsABoxWithDepth)
{
    // Their common box is x -1 to 4, y -2 to 2, z 0 to 3, unlike any mesh's box below, so the
    // result tells which source was framed.
    const std::vector<Point> twoPointSets = {{0, 0, 0}, {4, 2, 1}, {-1, 1, 3}, {2, -2, 0}};
    const struct
    {
        const char* name;
        CMesh mesh;
        std::vector<Point> landmarks;
        CExtent framed;
    } cases[] = {
        {"mesh", MeshOf({{0, 0, 0}, {2, 0, 0}, {0, 3, 1}}), twoPointSets, {0, 2, 0, 3, 0, 1}},
        {"point sets without a mesh", CMesh(), twoPointSets, {-1, 4, -2, 2, 0, 3}},
        {"mesh of NaN only",
         MeshOf({{kNaN, 0, 0}, {0, kNaN, 0}, {kNaN, kNaN, kNaN}}),
         twoPointSets,
         {-1, 4, -2, 2, 0, 3}},
        {"NaN and nothing else",
         MeshOf({{kNaN, kNaN, kNaN}, {kNaN, 1, 1}, {1, 1, kNaN}}),
         {},
         {-1, 1, -1, 1, -1, 1}},
        {"one place", MeshOf({{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}), {}, {4, 6, 4, 6, 4, 6}},
        // Degenerate triangles along x: the box keeps a tenth of its length across.
        {"straight", MeshOf({{0, 1, 1}, {5, 1, 1}, {10, 1, 1}}), {}, {0, 10, 0.5f, 1.5f, 0.5f, 1.5f}},
        {"flat", MeshOf({{0, 0, 2}, {10, 0, 2}, {0, 4, 2}}), {}, {0, 10, 0, 4, 1.5f, 2.5f}},
    };
    // A vertex with even one NaN coordinate counts for nothing. In "flat" the longest side is 10,
    // so z = 2 is widened to a depth of 1, from 1.5 to 2.5, while y keeps its 4.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectExtent(c.framed, ComputeFramingExtent(c.mesh, c.landmarks));
    }
}

TEST(ComputeFramingExtentTest, ARealScanIsFramedByItsOwnBox)
{
    CMesh bunny;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", bunny, CProgressManager(), error))
        << error;
    bunny.Update(CProgressManager());
    const Toolbox::CBoundingBox& box = bunny.GetBounds();
    // The landmark at (100, 100, 100) must not move the box while the mesh has one.
    ExpectExtent({box.GetMinX(), box.GetMaxX(), box.GetMinY(), box.GetMaxY(), box.GetMinZ(), box.GetMaxZ()},
                 ComputeFramingExtent(bunny, {{100, 100, 100}}));
}
