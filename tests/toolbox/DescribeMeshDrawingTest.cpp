// What of a mesh can be drawn: meshes that draw nothing say why, and vertices that are not finite are left
// out of the bounds, the principal frame and the drawn triangles of a real scan, which are counted.
#include "toolbox/DescribeMeshDrawing.h"

#include "MeshFixtures.h"

#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/ComputePrincipalAxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// A mesh of the given positions and triangles, updated.
CMesh MakeMesh(const std::vector<Toolbox::CPoint<float>>& points,
               const std::vector<MeshFixtures::Corners>& triangles)
{
    CMesh mesh = MeshFixtures::MakeMesh(points, triangles);
    // The bounds and the triangles to render, which the tests read, are brought up to date here.
    mesh.Update(CProgressManager());
    return mesh;
}

// False if any one coordinate is NaN or infinite.
bool IsFinite(const Toolbox::CPoint<float>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

TEST(DescribeMeshDrawingTest, MeshesThatDrawNothingSayWhy)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using P = Toolbox::CPoint<float>;
    // name is also passed as the mesh's name, so each expected reason begins with it.
    struct Case
    {
        const char* name;
        CMesh mesh;
        const char* reason;
    };
    // "notNumbers" spoils a different coordinate in each vertex. "flat" has both kinds of triangle
    // without area: three corners on the line x = y = z, and a corner used twice.
    // "flatAndInfinite" has one triangle for each reason, so the two counts must stay separate.
    const Case cases[] = {
        {"empty", MakeMesh({}, {}), "empty: the mesh has no vertices, so there is nothing to draw."},
        {"points", MakeMesh({P(0, 0, 0), P(1, 0, 0)}, {}),
         "points: the mesh has 2 vertices but no triangles, so there is no surface to draw."},
        {"notNumbers", MakeMesh({P(nan, 0, 0), P(0, inf, 0), P(0, 0, nan)}, {{0, 1, 2}}),
         "notNumbers: none of the mesh's 3 vertices has finite coordinates"},
        {"flat", MakeMesh({P(0, 0, 0), P(1, 1, 1), P(2, 2, 2), P(5, 0, 0)}, {{0, 1, 2}, {3, 3, 0}}),
         "flat: none of the mesh's 2 triangles can be drawn: 2 have no area"},
        {"flatAndInfinite", MakeMesh({P(0, 0, 0), P(1, 0, 0), P(inf, 0, 0)}, {{0, 1, 1}, {0, 1, 2}}),
         "flatAndInfinite: none of the mesh's 2 triangles can be drawn: 1 has no area (corners that meet or "
         "lie "
         "on a line) and 1 uses a vertex that is not finite."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CMeshDrawingReport report = DescribeMeshDrawing(c.mesh, c.name);
        EXPECT_TRUE(report.drawsNothing);
        EXPECT_EQ(0, report.drawableTriangles);
        // Position 0 means that the text begins with the reason; more may follow it.
        EXPECT_EQ(0u, report.text.find(c.reason)) << report.text;
        // Triangles without area stay among the rendered ones, while those on a vertex that is not
        // finite are left out. For "flatAndInfinite" that is 1 rendered less 1 degenerate.
        EXPECT_EQ(0, c.mesh.GetRenderTriangleCount() - report.degenerateTriangles)
            << "only triangles on finite corners reach the index buffer";
        // The bounds must be finite even where no vertex is usable, as in "empty" and
        // "notNumbers".
        const Toolbox::CBoundingBox& bounds = c.mesh.GetBounds();
        for (int k = 0; k < 6; ++k)
            EXPECT_TRUE(std::isfinite(bounds.GetData()[k])) << "bound " << k;
    }
}

// One infinite coordinate in the scanned bunny: the frame and the picture are those of the other vertices.
TEST(DescribeMeshDrawingTest, AnInfiniteVertexOfAScanIsLeftOutAndCounted)
{
    CMesh bunny;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", bunny, CProgressManager(), error))
        << error;
    // Taken before the vertex is spoiled, as the baseline for the rendered count below.
    const int triangles = bunny.GetTriangleCount();
    EXPECT_EQ("", DescribeMeshDrawing(bunny, "bunny.ply").text);

    const int spiked = 1000;
    // The number of triangles that meet at the vertex, which are the ones expected to drop out.
    // Requiring more than two keeps the later counts from passing on a vertex that hardly any
    // triangle uses.
    const std::size_t users = bunny.GetKnot(spiked).GetTriangleList().size();
    ASSERT_GT(users, 2u);
    // Moving one vertex off to infinity: what remains is the bunny less that one vertex.
    std::vector<Toolbox::CPoint<float>> rest = bunny.GetVertices();
    // The copy was made while the vertex was still finite, and erasing keeps the others in order,
    // so rest serves as the reference for bounds and axes.
    rest.erase(rest.begin() + spiked);
    // Only y becomes infinite. The vertex must still be left out as a whole, with its ordinary x
    // and z.
    bunny.GetVertex(spiked).y = std::numeric_limits<float>::infinity();
    // The coordinate was changed directly, so everything derived from it is marked for rebuilding
    // before Update runs.
    bunny.SetUpdateFlags(CMesh::kUpdateAll);
    bunny.Update(CProgressManager());

    const CMeshDrawingReport report = DescribeMeshDrawing(bunny, "bunny.ply");
    EXPECT_FALSE(report.drawsNothing);
    EXPECT_EQ(1, report.nonFiniteVertices);
    EXPECT_EQ(static_cast<int>(users), report.trianglesOnNonFinite);
    // The total in the message still includes the spoiled vertex: it is left out of the drawing
    // but not removed from the mesh.
    EXPECT_EQ(0u, report.text.find("bunny.ply: 1 of the mesh's " + std::to_string(bunny.GetVertexCount()) +
                                   " vertices has a coordinate that is not a number or is infinite."))
        << report.text;
    // The scan has no other triangles to leave out, so the rendered count falls by exactly those
    // that use the vertex.
    EXPECT_EQ(triangles - static_cast<int>(users), bunny.GetRenderTriangleCount());

    // The bounds: those of the other vertices.
    const Toolbox::CBoundingBox& bounds = bunny.GetBounds();
    for (int k = 0; k < 3; ++k)
    {
        // A plain search over the remaining vertices gives the expected bounds without using the
        // mesh's own code.
        float low = rest[0][k], high = rest[0][k];
        for (const Toolbox::CPoint<float>& p : rest)
        {
            low = std::min(low, p[k]);
            high = std::max(high, p[k]);
        }
        EXPECT_FLOAT_EQ(low, bounds.GetData()[2 * k]) << "axis " << k;
        EXPECT_FLOAT_EQ(high, bounds.GetData()[2 * k + 1]) << "axis " << k;
    }
    Toolbox::CPoint<float> spikedCentre, restCentre;
    Toolbox::CVector<float> spikedAxes[3], restAxes[3];
    std::array<float, 6> spikedExtents{}, restExtents{};
    // The same function runs on the mesh with the infinite vertex and on the list without it, so
    // any difference comes from that vertex.
    ComputePrincipalAxes(bunny.GetVertices(), spikedCentre, spikedAxes[0], spikedAxes[1], spikedAxes[2],
                         spikedExtents);
    ComputePrincipalAxes(rest, restCentre, restAxes[0], restAxes[1], restAxes[2], restExtents);
    EXPECT_TRUE(IsFinite(spikedCentre));
    EXPECT_NEAR(0.0f, (spikedCentre - restCentre).Length(), 1e-6f);
    // The absolute value accepts an axis that comes out reversed, which describes the same frame.
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(1.0f, std::fabs(spikedAxes[a].Dot(restAxes[a])), 1e-5f) << "axis " << a;
}
