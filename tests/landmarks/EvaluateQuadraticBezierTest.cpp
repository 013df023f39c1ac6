/*
 * Checks that quadratic curves and patches pass through their landmarks and keep the shape of flat
 * input. The curve tests turn a middle landmark into a control point with CurveControlPoint and
 * then sample EvaluateQuadraticBezier. The patch test goes through a landmark set: points are
 * added, a patch is made from their indices, and its control grid is sampled with
 * EvaluatePatchPoint. The last test compares the two forms of SetPatchCenterControlPoint on the
 * same positions.
 */
#include "LandmarkTestSupport.h"

#include "landmarks/CurveControlPoint.h"
#include "landmarks/EvaluatePatchPoint.h"
#include "landmarks/EvaluateQuadraticBezier.h"
#include "landmarks/SetPatchCenterControlPoint.h"

#include <cmath>

using namespace LandmarkTest;
using Point = Toolbox::CPoint<float>;
using Vec = Toolbox::CVector<float>;

namespace
{
constexpr float kTolerance = 1e-5f;

// Distance of x from the line through a and b.
float DistanceFromLine(const Point& x, const Point& a, const Point& b)
{
    // The cross product's length is the distance times |d|, hence the division; a and b must
    // differ. The line has no ends, so samples beyond a or b still count as on it.
    const Vec d = b - a;
    return Toolbox::CrossProduct(x - a, d).Length() / d.Length();
}
} // namespace

TEST(EvaluateQuadraticBezierTest, CurveThroughCollinearPointsStaysOnTheLine)
{
    const Point a(1, 2, 3), b(4, -2, 7);
    struct Case
    {
        const char* name;
        float middle; // where the middle landmark lies between a and b
    };
    // At t = 0.5 the weights are 0.25, 0.5 and 0.25, so the control lies at 2 * middle - 0.5 along
    // a to b: 0.5, -0.1 and 2.1 for these cases. With -0.1 the curve first runs slightly behind a
    // before turning towards b.
    for (const Case& c : {Case{"Centred", 0.5f}, Case{"OffCentre", 0.2f}, Case{"BeyondTheEnd", 1.3f}})
    {
        SCOPED_TRACE(c.name);
        const Point m = a + (b - a) * c.middle;
        const Point control = CurveControlPoint(a, m, b);
        for (int i = 0; i <= 20; ++i)
        {
            const float t = static_cast<float>(i) / 20.0f;
            EXPECT_NEAR(0.0f, DistanceFromLine(EvaluateQuadraticBezier(t, a, control, b), a, b), kTolerance)
                << "t = " << t;
        }
        const Point atMiddle = EvaluateQuadraticBezier(0.5f, a, control, b);
        EXPECT_NEAR(0.0f, atMiddle.Distance(m), kTolerance) << "the curve passes through the middle landmark";
        EXPECT_EQ(a, EvaluateQuadraticBezier(0.0f, a, control, b));
        EXPECT_NEAR(0.0f, EvaluateQuadraticBezier(1.0f, a, control, b).Distance(b), kTolerance);
    }
}

TEST(EvaluateQuadraticBezierTest, EvenlySpacedLandmarksGiveEvenlySpacedSamples)
{
    const Point a(0, 0, 0), m(1, 1, 1), b(2, 2, 2);
    const Point control = CurveControlPoint(a, m, b);
    // The control is 2m - (a + b) / 2 = (1, 1, 1), which is m itself; x is then 2t(1 - t) + 2t * t
    // = 2t, linear in t.
    EXPECT_EQ(m, control);
    for (int i = 0; i <= 10; ++i)
    {
        const float t = static_cast<float>(i) / 10.0f;
        EXPECT_NEAR(2 * t, EvaluateQuadraticBezier(t, a, control, b).x, kTolerance);
    }
}

TEST(EvaluateQuadraticBezierTest, DirectionsFollowTheSameWeights)
{
    const Vec d0(0, 0, 1), d1(1, 0, 0), d2(0, 1, 0);
    // Each input lies on its own axis, so every component of the result shows one weight directly.
    // The blend is not normalised: its length is about 0.61.
    const Vec mid = EvaluateQuadraticBezier(0.5f, d0, d1, d2);
    EXPECT_NEAR(0.5f, mid.x, kTolerance);
    EXPECT_NEAR(0.25f, mid.y, kTolerance);
    EXPECT_NEAR(0.25f, mid.z, kTolerance);
}

TEST(EvaluateQuadraticBezierTest, PatchThroughCoplanarPointsStaysInThePlane)
{
    // Nine points on the plane z = 0.5 x + 0.25 y + 1, on an irregular grid.
    auto onPlane = [](float x, float y) { return Point(x, y, 0.5f * x + 0.25f * y + 1); };
    const float xs[3][3] = {{0, 1.2f, 2}, {0.1f, 0.9f, 2.3f}, {-0.2f, 1.1f, 1.9f}};
    const float ys[3][3] = {{0, 0.1f, -0.2f}, {1, 1.3f, 0.8f}, {2.2f, 2, 2.1f}};
    CLandmarkData set;
    CPatch::CIndexGrid indices;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            CLandmarkPoint point = MakePoint(0, 0, 0);
            point.position = onPlane(xs[r][c], ys[r][c]);
            // Indices are stored row by row, so entry 4 is the centre and entry 1 the middle of
            // the first row.
            indices[static_cast<std::size_t>(3 * r + c)] = set.FindOrAddPoint(point, -1.0f);
        }
    }
    const int patch = set.AddPatch(indices);
    CPatchControlGrid grid;
    ASSERT_TRUE(set.GetPatchControlGrid(patch, grid, false, 0));
    for (int i = 0; i <= 8; ++i)
    {
        for (int j = 0; j <= 8; ++j)
        {
            const Point p = EvaluatePatchPoint(i / 8.0f, j / 8.0f, grid).origin;
            EXPECT_NEAR(0.5f * p.x + 0.25f * p.y + 1, p.z, kTolerance) << "u " << i << " v " << j;
        }
    }
    // The patch passes through its landmarks: centre at (0.5, 0.5), landmark 1 at (0, 0.5).
    EXPECT_NEAR(0.0f, EvaluatePatchPoint(0.5f, 0.5f, grid).origin.Distance(set.GetPoint(indices[4]).position),
                kTolerance);
    // This sample fixes the parameter order: the first parameter runs across rows and the second
    // along a row. Swapping them would reach landmark 3 instead.
    EXPECT_NEAR(0.0f, EvaluatePatchPoint(0.0f, 0.5f, grid).origin.Distance(set.GetPoint(indices[1]).position),
                kTolerance);
}

TEST(EvaluateQuadraticBezierTest, PositionsOnlyCentreControlMatchesTheRayForm)
{
    CPatchControlGrid rays;
    std::array<Point, 9> positions;
    for (int k = 0; k < 9; ++k)
    {
        rays[static_cast<std::size_t>(k)].origin = Point(float(k), float(k * k % 5), float(3 - k));
        positions[static_cast<std::size_t>(k)] = rays[static_cast<std::size_t>(k)].origin;
    }
    const Point centre(0.5f, 0.25f, 2);
    // Only origins are compared, so the centre ray can carry an empty direction.
    SetPatchCenterControlPoint(rays, Toolbox::CRay<float>(centre, Vec()));
    SetPatchCenterControlPoint(positions, centre);
    EXPECT_EQ(rays[4].origin, positions[4]);
}
