#include "toolbox/IntersectLineTriangle.h"

#include "toolbox/IntersectLinePlane.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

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

namespace
{

// A flat grid of 21 x 21 vertices spaced 0.1 apart from (-5, -5), two triangles per cell: its rows (such as
// y = -4.5) and edges lie at coordinates that single precision rounds, where a test without a consistent
// decision lets a line through an edge fall between the two triangles that share it.
constexpr int kGridSize = 21;

CPoint<float> GridVertex(int i, int j)
{
    return {-5.0f + static_cast<float>(i) * 0.1f, -5.0f + static_cast<float>(j) * 0.1f, 0.0f};
}

std::vector<std::array<CPoint<float>, 3>> GridTriangles()
{
    std::vector<std::array<CPoint<float>, 3>> triangles;
    for (int j = 0; j + 1 < kGridSize; ++j)
        for (int i = 0; i + 1 < kGridSize; ++i)
        {
            triangles.push_back({GridVertex(i, j), GridVertex(i + 1, j), GridVertex(i + 1, j + 1)});
            triangles.push_back({GridVertex(i, j), GridVertex(i + 1, j + 1), GridVertex(i, j + 1)});
        }
    return triangles;
}

// Points on the grid that lie on more than one triangle: every interior vertex, and seven points along
// every interior edge (horizontal, vertical and diagonal), with how many triangles share each.
struct GridPoint
{
    CPoint<float> point;
    int sharing;
};

std::vector<GridPoint> SharedGridPoints()
{
    std::vector<GridPoint> points;
    const auto along = [](const CPoint<float>& a, const CPoint<float>& b, float f)
    { return CPoint<float>(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), 0.0f); };
    for (int j = 0; j < kGridSize; ++j)
        for (int i = 0; i < kGridSize; ++i)
        {
            const bool interiorI = i > 0 && i + 1 < kGridSize, interiorJ = j > 0 && j + 1 < kGridSize;
            if (interiorI && interiorJ)
                points.push_back({GridVertex(i, j), 6});
            for (int s = 1; s < 8; ++s)
            {
                const float f = static_cast<float>(s) / 8.0f;
                if (i + 1 < kGridSize && interiorJ)
                    points.push_back({along(GridVertex(i, j), GridVertex(i + 1, j), f), 2});
                if (j + 1 < kGridSize && interiorI)
                    points.push_back({along(GridVertex(i, j), GridVertex(i, j + 1), f), 2});
                if (i + 1 < kGridSize && j + 1 < kGridSize)
                    points.push_back({along(GridVertex(i, j), GridVertex(i + 1, j + 1), f), 2});
            }
        }
    return points;
}

// Lines through the point: straight down, and slanted.
std::array<CRay<float>, 2> LinesThrough(const CPoint<float>& p)
{
    return {CRay<float>({p.x, p.y, 1}, {0, 0, -1}),
            CRay<float>({p.x + 0.37f, p.y - 0.21f, 1.3f}, {-0.37f, 0.21f, -1.3f})};
}

} // namespace

TEST(IntersectLineTriangleTest, LinesThroughSharedEdgesAndVerticesOfAGridNeverFallThrough)
{
    const std::vector<std::array<CPoint<float>, 3>> triangles = GridTriangles();
    const std::vector<GridPoint> points = SharedGridPoints();
    int missed = 0, strayHits = 0, rowMissed = 0, rowLines = 0;
    for (const GridPoint& target : points)
        for (const CRay<float>& line : LinesThrough(target.point))
        {
            int hits = 0;
            for (const auto& corner : triangles)
            {
                CPoint<float> point;
                float u = 0, v = 0, t = 0;
                if (!IntersectLineTriangle(line, corner[0], corner[1], corner[2], point, u, v, t))
                    continue;
                ++hits;
                // Every triangle met holds the point: the hit lies on it, its weights inside.
                if (std::abs(point.x - target.point.x) > 1e-5f ||
                    std::abs(point.y - target.point.y) > 1e-5f || std::abs(point.z) > 1e-5f || u < 0 ||
                    v < 0 || u + v > 1 + 1e-6f)
                    ++strayHits;
            }
            const bool onRow = std::abs(target.point.y + 4.5f) < 1e-5f;
            rowLines += onRow ? 1 : 0;
            if (hits == 0)
            {
                ++missed;
                rowMissed += onRow ? 1 : 0;
            }
            // A line meets at most the triangles that share the point (the same triangle is never met twice).
            EXPECT_LE(hits, target.sharing) << target.point.x << ", " << target.point.y;
        }
    EXPECT_EQ(0, missed) << "of " << 2 * points.size() << " lines through shared edges and vertices";
    EXPECT_GT(rowLines, 0);
    EXPECT_EQ(0, rowMissed) << "of " << rowLines << " lines through the row y = -4.5";
    EXPECT_EQ(0, strayHits);
}
