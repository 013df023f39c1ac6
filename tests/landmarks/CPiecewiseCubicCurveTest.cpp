/*
 * Fits a piecewise cubic through points and evaluates it. The fit takes one parameter per point as
 * its knots and makes one segment between neighbours. Evaluation finds the segment for a
 * parameter, rescales the parameter to run from 0 to 1 within it, and applies that segment's
 * coefficients a0 to a3. The tests use points whose curve is known by hand, then turn to
 * parameters outside the knots, curves that cannot be evaluated and fits that are refused.
 */
#include "landmarks/CPiecewiseCubicCurve.h"
#include "landmarks/FitLineCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using Point = Toolbox::CPoint<float>;
using Vec = Toolbox::CVector<float>;

namespace
{
constexpr float kTolerance = 1e-5f;

// Compares by distance, so one check covers all three coordinates, and prints both points because
// the distance alone would not show which one is off.
void ExpectNear(const Point& expected, const Point& actual, const char* what)
{
    EXPECT_NEAR(0.0f, expected.Distance(actual), kTolerance)
        << what << ": expected (" << expected.x << ", " << expected.y << ", " << expected.z << "), got ("
        << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

bool IsFinite(const Point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

TEST(CPiecewiseCubicCurveTest, CollinearEvenlySpacedPointsFitStraightSegments)
{
    const std::vector<Point> points = {Point(0, 0, 0), Point(1, 2, 0), Point(2, 4, 0)};
    CPiecewiseCubicCurve curve;
    ASSERT_TRUE(FitLineCurve(points, {0.0f, 0.5f, 1.0f}, curve));
    ASSERT_TRUE(curve.IsValid());
    ASSERT_EQ(2u, curve.GetSegments().size());
    for (const CCubicSegment& segment : curve.GetSegments())
    {
        // Without square and cubic terms each segment is a0 + a1 * s, a straight line covered at
        // even speed.
        EXPECT_NEAR(0.0f, segment.a2.Length(), kTolerance);
        EXPECT_NEAR(0.0f, segment.a3.Length(), kTolerance);
        EXPECT_NEAR(0.0f, (segment.a1 - Vec(1, 2, 0)).Length(), kTolerance) << "the tangent is the spacing";
    }
    // 0.25 is halfway between knots 0 and 0.5, so the result is half of the step (1, 2, 0).
    ExpectNear(Point(0.5f, 1, 0), curve.Evaluate(0.25f), "between the first two points");
}

TEST(CPiecewiseCubicCurveTest, FitInterpolatesWithNaturalTangents)
{
    const std::vector<Point> points = {Point(0, 0, 0), Point(1, 1, 0), Point(2, 0, 0)};
    CPiecewiseCubicCurve curve;
    ASSERT_TRUE(FitLineCurve(points, {0.0f, 0.5f, 1.0f}, curve));
    const std::vector<CCubicSegment>& segments = curve.GetSegments();
    ExpectNear(points[1], segments[0].Evaluate(1.0f), "end of the first segment");
    ExpectNear(points[1], segments[1].Evaluate(0.0f), "start of the second segment");
    // The points are symmetric about x = 1, so the curve is level at its top. It advances 1 in x
    // per segment, hence the tangent (1, 0, 0).
    EXPECT_NEAR(0.0f, (segments[1].a1 - Vec(1, 0, 0)).Length(), kTolerance) << "tangent at the middle point";
    for (std::size_t k = 0; k < points.size(); ++k)
        ExpectNear(points[k], curve.Evaluate(curve.GetKnots()[k]), "at a knot");
}

TEST(CPiecewiseCubicCurveTest, KnotsMapParametersToSegments)
{
    const std::vector<Point> points = {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(3, 0, 0)};
    CPiecewiseCubicCurve curve;
    // The last knot interval is twice as wide as the others, so a lookup that assumed even spacing
    // would give wrong positions.
    ASSERT_TRUE(FitLineCurve(points, {0.0f, 0.25f, 0.5f, 1.0f}, curve));
    struct Case
    {
        const char* name;
        float t;
        float x;
    };
    // Outside the knots the end segments are continued, not clamped. For 1.5 the last segment
    // gives (1.5 - 0.5) / 0.5 = 2, so x is 2 + 2 = 4; for -0.25 the first gives -1.
    const Case cases[] = {
        {"InsideFirstSegment", 0.125f, 0.5f}, {"InsideLastSegment", 0.75f, 2.5f},
        {"AtTheFirstKnot", 0.0f, 0.0f},       {"AtTheLastKnot", 1.0f, 3.0f},
        {"BelowTheFirstKnot", -0.25f, -1.0f}, {"BeyondTheLastKnot", 1.5f, 4.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Point p = curve.Evaluate(c.t);
        ASSERT_TRUE(IsFinite(p));
        ExpectNear(Point(c.x, 0, 0), p, c.name);
    }
}

TEST(CPiecewiseCubicCurveTest, UnusableCurvesAnswerTheOrigin)
{
    CPiecewiseCubicCurve empty;
    EXPECT_EQ(Point(), empty.Evaluate(0.5f)) << "never fitted";

    CPiecewiseCubicCurve oneKnot;
    // A single knot spans no interval, so there is no segment to evaluate.
    oneKnot.Set({}, {0.0f});
    EXPECT_EQ(Point(), oneKnot.Evaluate(0.0f));

    // Two equal knots: the segment is taken at its start instead of dividing by zero.
    CPiecewiseCubicCurve flat;
    CCubicSegment segment;
    segment.a0 = Vec(1, 2, 3);
    // The slope is not zero, so an answer taken anywhere but at the segment's start would move
    // away from x = 1.
    segment.a1 = Vec(1, 0, 0);
    flat.Set({segment}, {0.5f, 0.5f});
    ExpectNear(Point(1, 2, 3), flat.Evaluate(0.7f), "zero-width segment");
}

TEST(CPiecewiseCubicCurveTest, FitRefusesTooFewPointsAndMismatchedParameters)
{
    CPiecewiseCubicCurve curve;
    // A successful fit comes first, so that the refused ones have a curve they could damage.
    ASSERT_TRUE(FitLineCurve({Point(0, 0, 0), Point(1, 0, 0)}, {0.0f, 1.0f}, curve));
    EXPECT_FALSE(FitLineCurve({Point(5, 0, 0)}, {0.0f}, curve));
    // Three points with two parameters leave one point without a knot.
    EXPECT_FALSE(FitLineCurve({Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)}, {0.0f, 1.0f}, curve));
    ASSERT_EQ(1u, curve.GetSegments().size()) << "a refused fit leaves the curve as it was";
    ExpectNear(Point(0.5f, 0, 0), curve.Evaluate(0.5f), "the two-point fit is a straight segment");
}
