// The automatic patch grid on a flat plate: the grid fills the region's principal extents around the click,
// and a click whose edge-middle ray leaves the surface fails.

#include "editor/BuildPatchGrid.h"

#include "editor/BumpyPlate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace EditorTestSupport;
using Point = Toolbox::CPoint<float>;

class BuildPatchGridTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MakeBumpyPlate(specimen, 21, 1.0f, 0.0f); // flat: z = 0 over [-1, 1]^2, vertex every 0.1
    }
    // The vertices inside the box [x0, x1] x [y0, y1].
    std::set<int> Region(float x0, float x1, float y0, float y1) const
    {
        std::set<int> region;
        const CMesh& mesh = specimen.GetMesh();
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
        {
            const Point& p = mesh.GetVertex(v);
            if (p.x >= x0 - 1e-4f && p.x <= x1 + 1e-4f && p.y >= y0 - 1e-4f && p.y <= y1 + 1e-4f)
                region.insert(v);
        }
        return region;
    }
    int VertexAt(float x, float y) const
    {
        const int n = 21;
        return static_cast<int>(std::lround((y + 1) * 10)) * n + static_cast<int>(std::lround((x + 1) * 10));
    }
    CMeshBlend::CMeshData specimen;
    std::string why;
};

} // namespace

TEST_F(BuildPatchGridTest, FillsTheRegionsExtentsAroundTheClick)
{
    CLandmarkPoint click;
    click.position = Point(0, 0, 0);
    std::array<CLandmarkPoint, 9> grid{};
    ASSERT_TRUE(BuildPatchGrid(specimen.GetMesh(), specimen.GetMeshSearch(), VertexAt(0, 0), click,
                               Region(-0.8f, 0.8f, -0.4f, 0.4f), grid, why));
    // The first axis runs along x (the longer side), the second along y; the axes' signs are free.
    EXPECT_NEAR(0, grid[4].position.Distance(click.position), 1e-5f) << "the centre is the click";
    for (int k : {1, 7})
    {
        EXPECT_NEAR(0.8f, std::fabs(grid[k].position.x), 1e-4f) << "edge middle " << k;
        EXPECT_NEAR(0, grid[k].position.y, 1e-4f);
    }
    for (int k : {3, 5})
    {
        EXPECT_NEAR(0, grid[k].position.x, 1e-4f);
        EXPECT_NEAR(0.4f, std::fabs(grid[k].position.y), 1e-4f) << "edge middle " << k;
    }
    for (int k : {0, 2, 6, 8})
    {
        EXPECT_NEAR(0.72f, std::fabs(grid[k].position.x), 1e-4f)
            << "corner " << k << " at 0.9 of the extents";
        EXPECT_NEAR(0.36f, std::fabs(grid[k].position.y), 1e-4f) << "corner " << k;
    }
    // Rows follow the first axis and columns the second: g0 and g2 share x, g0 and g6 share y.
    EXPECT_NEAR(grid[0].position.x, grid[2].position.x, 1e-4f);
    EXPECT_NEAR(grid[0].position.y, grid[6].position.y, 1e-4f);
    EXPECT_NEAR(-grid[0].position.x, grid[6].position.x, 1e-4f);
    for (const CLandmarkPoint& record : grid)
    {
        EXPECT_EQ(click.position, record.rayOrigin);
        EXPECT_GT(std::fabs(record.normal.z), 0.0f) << "the hit normal is the plate's";
        EXPECT_NEAR(0, record.position.z, 1e-5f);
    }
}

TEST_F(BuildPatchGridTest, FailsWhenAnEdgeMiddleLeavesTheSurface)
{
    // Region [-0.2, 1] x [-0.3, 0.3] around a click at x = 0.8: the edge middle along +x lands at 1.4.
    CLandmarkPoint click;
    click.position = Point(0.8f, 0, 0);
    std::array<CLandmarkPoint, 9> grid{};
    EXPECT_FALSE(BuildPatchGrid(specimen.GetMesh(), specimen.GetMeshSearch(), VertexAt(0.8f, 0), click,
                                Region(-0.2f, 1.0f, -0.3f, 0.3f), grid, why));
    EXPECT_NE(std::string::npos, why.find("past the edge")) << why;
    EXPECT_FALSE(BuildPatchGrid(specimen.GetMesh(), specimen.GetMeshSearch(), -1, click,
                                Region(-0.2f, 1.0f, -0.3f, 0.3f), grid, why))
        << "no seed vertex";
    EXPECT_NE(std::string::npos, why.find("no vertex")) << why;
}

TEST_F(BuildPatchGridTest, PullsTheCornersInUntilTheyHit)
{
    // A region along the plate's diagonal: its axes run along (1, 1) and (1, -1), so the corners at 0.9 and
    // 0.8 of the extents leave the plate near (1.2, 0.5) while the edge middles stay on it; 0.7 hits.
    std::set<int> region;
    const CMesh& mesh = specimen.GetMesh();
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const Point& p = mesh.GetVertex(v);
        const float u = (p.x + p.y) / std::sqrt(2.0f), w = (p.x - p.y) / std::sqrt(2.0f);
        if (std::fabs(u) <= 1.3f && std::fabs(w) <= 0.7f)
            region.insert(v);
    }
    CLandmarkPoint click;
    click.position = Point(0, 0, 0);
    std::array<CLandmarkPoint, 9> grid{};
    ASSERT_TRUE(BuildPatchGrid(mesh, specimen.GetMeshSearch(), VertexAt(0, 0), click, region, grid, why));
    const Toolbox::CVector<float> edges =
        (grid[1].position - click.position) + (grid[3].position - click.position);
    const Toolbox::CVector<float> corner = grid[0].position - click.position;
    EXPECT_NEAR(0.7f, corner.Length() / edges.Length(), 1e-3f) << "the corners stand at 0.7 of the extents";
    EXPECT_NEAR(0.0f, (corner - edges * (corner.Length() / edges.Length())).Length(), 1e-3f);
    for (const CLandmarkPoint& record : grid)
        EXPECT_LE(std::max(std::fabs(record.position.x), std::fabs(record.position.y)), 1.0f + 1e-5f);
}

TEST_F(BuildPatchGridTest, FailsWhenTheRegionSpansNoArea)
{
    // A single vertex, or a row of vertices, has no extent across one axis: the nine rays (or each column
    // of three) would land on one point, and a patch through coincident points is no patch.
    CLandmarkPoint click;
    click.position = Point(0, 0, 0);
    for (const std::set<int>& region : {std::set<int>{VertexAt(0, 0)}, Region(-0.5f, 0.5f, 0, 0)})
    {
        std::array<CLandmarkPoint, 9> grid{};
        EXPECT_FALSE(BuildPatchGrid(specimen.GetMesh(), specimen.GetMeshSearch(), VertexAt(0, 0), click,
                                    region, grid, why))
            << region.size() << " vertices";
    }
}
