/*
 * Checks SolveQuadricMinimum on small sets of planes whose best point can be read off by eye.
 * SumOfPlanes adds the planes into one quadric, which goes to the solver with the two ends of an
 * edge and a pull. Where the planes leave a direction free, the expected point takes that
 * coordinate from the middle of the edge.
 */
#include "toolbox/QuadricMinimum.h"

#include "toolbox/CPlaneQuadric.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

using Point = Toolbox::CPoint<float>;

// The summed quadric of unit-normal planes (a, b, c, d).
CQuadric SumOfPlanes(const std::vector<std::array<float, 4>>& planes)
{
    CQuadric sum;
    for (const auto& [a, b, c, d] : planes)
    {
        CPlaneQuadric plane;
        plane.a = a;
        plane.b = b;
        plane.c = c;
        plane.d = d;
        // The coefficients have to be set before this call, because the sum takes the quadric and
        // not the coefficients.
        plane.UpdateQuadric();
        sum += plane.quadric;
    }
    return sum;
}

// With this pull the results must still lie within 1e-4 of the planes.
constexpr double kPull = 1e-5;

} // namespace

TEST(QuadricMinimum, FindsTheMinimumAlsoWhereItIsALineOrAPlane)
{
    struct Case
    {
        const char* name;
        std::vector<std::array<float, 4>> planes;
        Point a;
        Point b;
        Point expected;
    };
    const Case cases[] = {
        {"three planes meet in a point",
         {{1, 0, 0, -1}, {0, 1, 0, -2}, {0, 0, 1, -3}},
         {0, 2, 3},
         {1, 2.5f, 3.5f},
         {1, 2, 3}},
        // Nearly flat or cylindrical neighbourhoods: the midpoint goes straight onto the line or the plane.
        {"two planes meet in a line",
         {{0, 1, 0, 0}, {0, 0, 1, 0}},
         {0, 0.1f, 0.2f},
         {1, 0.1f, 0.2f},
         {0.5f, 0, 0}},
        {"one plane", {{0, 0, 1, 0}}, {0, 0, 0.1f}, {1, 1, 0.1f}, {0.5f, 0.5f, 0}},
        {"one plane counted twice", {{0, 0, 1, 0}, {0, 0, 1, 0}}, {0, 0, -0.1f}, {1, 0, 0.3f}, {0.5f, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Point minimum(-7, -7, -7);
        ASSERT_TRUE(SolveQuadricMinimum(SumOfPlanes(c.planes), c.a, c.b, kPull, minimum));
        EXPECT_NEAR(c.expected.x, minimum.x, 1e-4);
        EXPECT_NEAR(c.expected.y, minimum.y, 1e-4);
        EXPECT_NEAR(c.expected.z, minimum.z, 1e-4);
    }
}

TEST(QuadricMinimum, RefusesNoPlanesAndAMinimumFarFromTheEdge)
{
    const Point unchanged(-7, -7, -7);
    Point minimum = unchanged;
    EXPECT_FALSE(SolveQuadricMinimum(CQuadric(), {0, 0, 0}, {1, 0, 0}, kPull, minimum));
    // The planes x = 10, y = 0 and z = 0 meet in one point, (10, 0, 0), but that is nine edge
    // lengths past the end of the edge.
    const CQuadric far = SumOfPlanes({{1, 0, 0, -10}, {0, 1, 0, 0}, {0, 0, 1, 0}});
    EXPECT_FALSE(SolveQuadricMinimum(far, {0, 0, 0}, {1, 0, 0}, kPull, minimum));
    EXPECT_EQ(unchanged, minimum);
}
