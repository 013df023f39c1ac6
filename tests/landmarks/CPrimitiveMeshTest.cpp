#include "landmarks/CPrimitiveMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using Point = Toolbox::CPoint<float>;
using Vec = Toolbox::CVector<float>;
using Ray = Toolbox::CRay<float>;

namespace
{
constexpr float kTolerance = 1e-5f;

// A straight curve from (0, 0, 0) to (18, 0, 0) along x with normals up z.
const Ray kStart(Point(0, 0, 0), Vec(0, 0, 1));
const Ray kControl(Point(9, 0, 0), Vec(0, 0, 1));
const Ray kEnd(Point(18, 0, 0), Vec(0, 0, 1));
} // namespace

TEST(CPrimitiveMeshTest, CurveArrowHasItsFixedLayout)
{
    CPrimitiveMesh arrow;
    arrow.BuildCurveArrow(kStart, kControl, kEnd, 0.5f);
    ASSERT_EQ(39, arrow.GetVertexCount());
    ASSERT_EQ(37, arrow.GetTriangleCount());
    ASSERT_EQ(40u, arrow.outline.size());
    EXPECT_EQ(arrow.outline.front(), arrow.outline.back()) << "the outline is a closed loop";
    EXPECT_EQ(39u, std::set<int>(arrow.outline.begin(), arrow.outline.end()).size())
        << "the outline visits every vertex";
    for (int i = 0; i < arrow.GetTriangleCount(); ++i)
        EXPECT_TRUE(arrow.IsTriangleSet(i)) << "triangle " << i;
    std::string why;
    EXPECT_TRUE(arrow.IsValid(&why)) << why;
}

TEST(CPrimitiveMeshTest, CurveArrowStandsAboveTheCurve)
{
    const float size = 0.5f;
    CPrimitiveMesh arrow;
    arrow.BuildCurveArrow(kStart, kControl, kEnd, size);
    // Shaft: the cross-section at t = c / 18 for c up to 15, from 6 to 9 sizes above the curve.
    for (int c = 0; c <= 15; ++c)
    {
        EXPECT_NEAR(float(c), arrow.GetVertex(2 * c).x, kTolerance);
        EXPECT_NEAR(6 * size, arrow.GetVertex(2 * c).z, kTolerance);
        EXPECT_NEAR(9 * size, arrow.GetVertex(2 * c + 1).z, kTolerance);
    }
    // Head: wider than the shaft where it starts, closing at the tip at the curve's end.
    EXPECT_NEAR(4.125f * size, arrow.GetVertex(32).z, kTolerance);
    EXPECT_NEAR(10.875f * size, arrow.GetVertex(33).z, kTolerance);
    EXPECT_NEAR(15.0f, arrow.GetVertex(32).x, kTolerance);
    EXPECT_NEAR(18.0f, arrow.GetVertex(38).x, kTolerance);
    EXPECT_NEAR(7.5f * size, arrow.GetVertex(38).z, kTolerance);
}

TEST(CPrimitiveMeshTest, ReversedCurveArrowPointsTheOtherWay)
{
    CPrimitiveMesh arrow;
    arrow.BuildCurveArrow(kEnd, kControl, kStart, 1.0f);
    EXPECT_NEAR(18.0f, arrow.GetVertex(0).x, kTolerance);
    EXPECT_NEAR(0.0f, arrow.GetVertex(38).x, kTolerance);
}

TEST(CPrimitiveMeshTest, CurveArrowWithoutDirectionsIsFinite)
{
    // Landmarks without normals: the arrow collapses onto the curve but stays finite.
    const Ray start(Point(0, 0, 0), Vec()), control(Point(0, 0, 0), Vec()), end(Point(0, 0, 0), Vec());
    CPrimitiveMesh arrow;
    arrow.BuildCurveArrow(start, control, end, 1.0f);
    for (int i = 0; i < arrow.GetVertexCount(); ++i)
    {
        const Point& p = arrow.GetVertex(i);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "vertex " << i;
    }
}

namespace
{
// The flat unit square on z = 0 as a patch control grid, every direction up z.
CPatchControlGrid FlatUnitGrid()
{
    CPatchControlGrid grid;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid[3 * r + c] = Ray(Point(0.5f * r, 0.5f * c, 0), Vec(0, 0, 1));
    return grid;
}
} // namespace

TEST(CPrimitiveMeshTest, PatchArrowHasItsFixedLayoutOnTheSurface)
{
    CPrimitiveMesh arrow;
    ASSERT_TRUE(arrow.BuildOnPatch(FlatUnitGrid()));
    ASSERT_EQ(69, arrow.GetVertexCount());
    ASSERT_EQ(67, arrow.GetTriangleCount());
    ASSERT_EQ(72u, arrow.outline.size());
    EXPECT_EQ(0, arrow.outline.front());
    EXPECT_EQ(0, arrow.outline.back());
    EXPECT_EQ(60, arrow.outline[30]);
    EXPECT_EQ(60, arrow.outline[31]) << "60 repeats where the band meets the head";
    EXPECT_EQ(61, arrow.outline[39]);
    EXPECT_EQ(61, arrow.outline[40]);
    EXPECT_EQ(69u, std::set<int>(arrow.outline.begin(), arrow.outline.end()).size());
    std::string why;
    EXPECT_TRUE(arrow.IsValid(&why)) << why;

    // On the flat patch a vertex (x, y) of the layout lands at (x + 0.5, y + 0.5), just below the surface.
    for (int v = 0; v < 69; ++v)
        EXPECT_NEAR(-0.0005f, arrow.GetVertex(v)[2], kTolerance) << "vertex " << v;
    for (int i = 0; i <= 30; ++i)
    {
        const Point inner = arrow.GetVertex(2 * i);
        const Point outer = arrow.GetVertex(2 * i + 1);
        EXPECT_NEAR(0.25f, std::hypot(inner[0] - 0.5f, inner[1] - 0.5f), kTolerance) << "band " << i;
        EXPECT_NEAR(0.3333f, std::hypot(outer[0] - 0.5f, outer[1] - 0.5f), kTolerance) << "band " << i;
    }
    // The band starts at angle -0.785375 (x = q sin t, y = q cos t) and the tip stands at 3.7698.
    EXPECT_NEAR(0.5f + 0.25f * std::sin(-0.785375f), arrow.GetVertex(0)[0], kTolerance);
    EXPECT_NEAR(0.5f + 0.29165f * std::cos(3.7698f), arrow.GetVertex(68)[1], kTolerance);
}
