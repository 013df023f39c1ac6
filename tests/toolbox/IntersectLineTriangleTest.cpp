#include "toolbox/IntersectLineTriangle.h"

#include "toolbox/IntersectLinePlane.h"

#include <gtest/gtest.h>

using Toolbox::CPoint;
using Toolbox::CRay;
using Toolbox::CVector;

namespace
{

// Values of these cases are exact in single precision or differ by rounding only.
constexpr float kTolerance = 1e-6f;

struct LineCase
{
    const char* name;
    CRay<float> ray;
    bool hit;
    CPoint<float> point;
    float u;
    float v;
    float t;
};

// Triangle a = (0, 0, 0), b = (2, 0, 0), c = (0, 2, 0), normal +z.
const CPoint<float> kA(0, 0, 0);
const CPoint<float> kB(2, 0, 0);
const CPoint<float> kC(0, 2, 0);

const LineCase kLineCases[] = {
    {"Interior", {{0.5f, 0.5f, 1}, {0, 0, -1}}, true, {0.5f, 0.5f, 0}, 0.25f, 0.25f, 1},
    {"InteriorFromBelow", {{0.5f, 0.5f, -3}, {0, 0, 1}}, true, {0.5f, 0.5f, 0}, 0.25f, 0.25f, 3},
    {"BehindOrigin", {{0.5f, 0.5f, -1}, {0, 0, -1}}, true, {0.5f, 0.5f, 0}, 0.25f, 0.25f, -1},
    {"LongDirection", {{0.5f, 0.5f, 1}, {0, 0, -4}}, true, {0.5f, 0.5f, 0}, 0.25f, 0.25f, 0.25f},
    {"Oblique", {{0, 0, 1}, {0.5f, 0.5f, -1}}, true, {0.5f, 0.5f, 0}, 0.25f, 0.25f, 1},
    {"VertexA", {{0, 0, 1}, {0, 0, -1}}, true, {0, 0, 0}, 0, 0, 1},
    {"VertexB", {{2, 0, 1}, {0, 0, -1}}, true, {2, 0, 0}, 1, 0, 1},
    {"VertexC", {{0, 2, 1}, {0, 0, -1}}, true, {0, 2, 0}, 0, 1, 1},
    {"EdgeAB", {{1, 0, 1}, {0, 0, -1}}, true, {1, 0, 0}, 0.5f, 0, 1},
    {"EdgeAC", {{0, 1, 1}, {0, 0, -1}}, true, {0, 1, 0}, 0, 0.5f, 1},
    {"EdgeBC", {{1, 1, 1}, {0, 0, -1}}, true, {1, 1, 0}, 0.5f, 0.5f, 1},
    {"PastEdgeBC", {{1.0625f, 1, 1}, {0, 0, -1}}, false, {}, 0, 0, 0},
    {"PastEdgeAB", {{1, -0.0625f, 1}, {0, 0, -1}}, false, {}, 0, 0, 0},
    {"PastVertexA", {{-0.0625f, -0.0625f, 1}, {0, 0, -1}}, false, {}, 0, 0, 0},
    {"ParallelAbove", {{0.5f, 0.5f, 1}, {1, 0, 0}}, false, {}, 0, 0, 0},
    {"InPlaneThroughInterior", {{-1, 0.5f, 0}, {1, 0, 0}}, false, {}, 0, 0, 0},
};

} // namespace

TEST(IntersectLineTriangleTest, LinesAgainstOneTriangle)
{
    for (const LineCase& c : kLineCases)
    {
        SCOPED_TRACE(c.name);
        const CPoint<float> untouched(7, 7, 7);
        CPoint<float> point = untouched;
        float u = 7;
        float v = 7;
        float t = 7;
        ASSERT_EQ(c.hit, IntersectLineTriangle(c.ray, kA, kB, kC, point, u, v, t));
        if (!c.hit)
        {
            EXPECT_EQ(untouched, point);
            EXPECT_EQ(7, u);
            EXPECT_EQ(7, v);
            EXPECT_EQ(7, t);
            continue;
        }
        EXPECT_NEAR(c.point.x, point.x, kTolerance);
        EXPECT_NEAR(c.point.y, point.y, kTolerance);
        EXPECT_NEAR(c.point.z, point.z, kTolerance);
        EXPECT_NEAR(c.u, u, kTolerance);
        EXPECT_NEAR(c.v, v, kTolerance);
        EXPECT_NEAR(c.t, t, kTolerance);
    }
}

TEST(IntersectLineTriangleTest, WindingDoesNotMatterAndWeightsFollowCorners)
{
    // Reversed corner order flips the normal; the line still meets it, u and v now weigh c and b.
    const CRay<float> ray({0.5f, 0.25f, 2}, {0, 0, -1});
    CPoint<float> point;
    float u = 0;
    float v = 0;
    float t = 0;
    ASSERT_TRUE(IntersectLineTriangle(ray, kA, kC, kB, point, u, v, t));
    EXPECT_NEAR(0.125f, u, kTolerance);
    EXPECT_NEAR(0.25f, v, kTolerance);
    EXPECT_NEAR(2, t, kTolerance);
}

TEST(IntersectLineTriangleTest, DegenerateTrianglesAreNeverHit)
{
    const CRay<float> ray({1, 0, 1}, {0, 0, -1});
    CPoint<float> point;
    float u = 0;
    float v = 0;
    float t = 0;
    // Collinear corners, and all three corners at one point on the line.
    EXPECT_FALSE(IntersectLineTriangle(ray, kA, kB, CPoint<float>(4, 0, 0), point, u, v, t));
    const CPoint<float> p(1, 0, 0);
    EXPECT_FALSE(IntersectLineTriangle(ray, p, p, p, point, u, v, t));
}

TEST(IntersectLinePlaneTest, ParameterOnBothSidesAndParallel)
{
    const CPoint<float> planePoint(0, 0, 5);
    const CVector<float> normal(0, 0, 2);
    float t = 9;
    EXPECT_TRUE(IntersectLinePlane(CRay<float>({1, 2, 3}, {0, 0, 2}), planePoint, normal, t));
    EXPECT_NEAR(1, t, kTolerance);
    EXPECT_TRUE(IntersectLinePlane(CRay<float>({1, 2, 3}, {0, 0, -1}), planePoint, normal, t));
    EXPECT_NEAR(-2, t, kTolerance);
    t = 9;
    EXPECT_FALSE(IntersectLinePlane(CRay<float>({1, 2, 3}, {1, 1, 0}), planePoint, normal, t));
    EXPECT_EQ(9, t);
}
