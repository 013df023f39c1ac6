/*
 * Checks the scalar helpers for clamping and tolerant comparison, and the recovery of the eye
 * position from a model-view and a projection matrix. The scalar tests pin down behaviour at the
 * edges: swapped bounds, NaN, denormals and neighbouring floats. The eye tests build their
 * matrices with the local helpers, which start from the identity that a default CMatrix4x4 holds
 * and write the entries that may differ from it. One eye test compares coordinates; the other
 * checks that a refused call leaves its output point as it was.
 */
#include "toolbox/GeometryUtilities.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/CPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using Toolbox::CPoint;

namespace
{

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kEyeTolerance = 1e-5f;

// The matrix of gluPerspective (fovy in degrees) in column order.
CMatrix4x4 Perspective(double fovyDeg, double aspect, double zNear, double zFar)
{
    // Cotangent of half the field of view: dividing by 360 instead of 180 halves the angle while
    // converting it to radians. For 90 degrees f is 1.
    const double f = 1.0 / std::tan(fovyDeg * std::numbers::pi / 360.0);
    CMatrix4x4 m;
    m.At(0, 0) = f / aspect;
    m.At(1, 1) = f;
    m.At(2, 2) = (zFar + zNear) / (zNear - zFar);
    m.At(2, 3) = 2.0 * zFar * zNear / (zNear - zFar);
    m.At(3, 2) = -1.0;
    // The identity has 1 here. With 0 here and -1 to its left, w becomes -z, so the eye at the
    // origin maps to w = 0.
    m.At(3, 3) = 0.0;
    return m;
}

// The matrix of glOrtho in column order.
CMatrix4x4 Orthographic(double halfWidth, double zNear, double zFar)
{
    CMatrix4x4 m;
    m.At(0, 0) = 1.0 / halfWidth;
    m.At(1, 1) = 1.0 / halfWidth;
    m.At(2, 2) = -2.0 / (zFar - zNear);
    m.At(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return m;
}

// Rotation by angleDeg about the z axis, then translation by (tx, ty, tz).
CMatrix4x4 RigidMotion(double angleDeg, double tx, double ty, double tz)
{
    const double a = angleDeg * std::numbers::pi / 180.0;
    CMatrix4x4 m;
    m.At(0, 0) = std::cos(a);
    m.At(0, 1) = -std::sin(a);
    m.At(1, 0) = std::sin(a);
    m.At(1, 1) = std::cos(a);
    m.At(0, 3) = tx;
    m.At(1, 3) = ty;
    m.At(2, 3) = tz;
    return m;
}

} // namespace

TEST(GeometryUtilitiesTest, ClampTestsTheLowerBoundFirst)
{
    struct Case
    {
        float value, lower, upper, expected;
    };
    const Case cases[] = {
        {5, 0, 10, 5},
        {-1, 0, 10, 0},
        {11, 0, 10, 10},
        {0, 0, 10, 0},
        {10, 0, 10, 10},
        // Bounds in the wrong order: values below the lower bound give it, all others the upper bound.
        {5, 10, 0, 10},
        {-1, 10, 0, 10},
        {10, 10, 0, 0},
        {11, 10, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, Clamp(c.value, c.lower, c.upper))
            << "Clamp(" << c.value << ", " << c.lower << ", " << c.upper << ")";
    }
    // NaN compares false with both bounds, so it passes through unchanged.
    EXPECT_TRUE(std::isnan(Clamp(kNaN, -1.0f, 1.0f)));
    EXPECT_EQ(3, Clamp(7, 0, 3));
}

TEST(GeometryUtilitiesTest, IsNearZeroHoldsOnlyForZero)
{
    EXPECT_TRUE(IsNearZero(0.0f));
    EXPECT_TRUE(IsNearZero(-0.0f));
    EXPECT_TRUE(IsNearZero(0.0));
    EXPECT_FALSE(IsNearZero(std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(IsNearZero(-std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(IsNearZero(std::numeric_limits<double>::denorm_min()));
    EXPECT_FALSE(IsNearZero(1e-30f));
    EXPECT_FALSE(IsNearZero(kNaN));
}

TEST(GeometryUtilitiesTest, IsNearlyEqualMeasuresOnTheFirstArgument)
{
    // The tolerance of a first argument 0 is itself 0, so this holds only if a difference equal to
    // the tolerance is still accepted.
    EXPECT_TRUE(IsNearlyEqual(0.0f, 0.0f));
    EXPECT_FALSE(IsNearlyEqual(0.0f, std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(IsNearlyEqual(std::numeric_limits<float>::denorm_min(), 0.0f));
    // Floats near 1000 are 2^-14 (about 0.61 * 10^-4) apart; the tolerance there is 10^-4.
    const float oneStep = std::nextafter(1000.0f, 2000.0f);
    const float twoSteps = std::nextafter(oneStep, 2000.0f);
    EXPECT_TRUE(IsNearlyEqual(1000.0f, oneStep));
    // Two steps are about 1.22 * 10^-4, which is above the tolerance.
    EXPECT_FALSE(IsNearlyEqual(1000.0f, twoSteps));
    EXPECT_FALSE(IsNearlyEqual(1.0f, kNaN));

    // Two neighbouring floats whose difference lies between a / 10^7 and b / 10^7.
    const float b = 1.1920929f;
    // Floats between 1 and 2 are 2^-23 apart, and the literal for b rounds to exactly 10^7 *
    // 2^-23. The tolerance of b therefore equals the step, while that of a falls just short of it,
    // so swapping the arguments changes the answer.
    const float a = std::nextafter(b, 0.0f);
    EXPECT_FALSE(IsNearlyEqual(a, b));
    EXPECT_TRUE(IsNearlyEqual(b, a));
}

// In the last case R turns by 90 degrees and t = (1, 2, -3), so R^T t = (2, -1, -3) and the eye is
// (-2, 1, 3).
TEST(GeometryUtilitiesTest, EyeOfAPerspectiveViewInModelCoordinates)
{
    struct Case
    {
        const char* name;
        CMatrix4x4 modelView;
        CPoint<float> expected;
    };
    // A rigid model-view x -> R x + t puts the eye at -R^T t.
    const Case cases[] = {
        {"IdentityModelView", CMatrix4x4(), {0, 0, 0}},
        {"CameraDistance", RigidMotion(0, 0, 0, -2.5), {0, 0, 2.5f}},
        {"RotatedAndMoved", RigidMotion(90, 1, 2, -3), {-2, 1, 3}},
    };
    const CMatrix4x4 projection = Perspective(45.0, 4.0 / 3.0, 0.1, 1000.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No expected coordinate is 7, so one left unwritten would fail the comparison.
        CPoint<float> eye(7, 7, 7);
        ASSERT_TRUE(TransformPointByMatrices(c.modelView, projection, eye));
        EXPECT_NEAR(c.expected.x, eye.x, kEyeTolerance);
        EXPECT_NEAR(c.expected.y, eye.y, kEyeTolerance);
        EXPECT_NEAR(c.expected.z, eye.z, kEyeTolerance);
    }
}

TEST(GeometryUtilitiesTest, EyeIsRefusedWhenTheMatricesGiveNoFinitePoint)
{
    // A default matrix is the identity, so all 16 entries have to be cleared.
    CMatrix4x4 zero;
    for (int i = 0; i < 16; ++i)
        zero.GetData()[i] = 0.0;
    CMatrix4x4 flattened; // projects everything onto z = 0
    flattened.At(2, 2) = 0.0;
    CMatrix4x4 withNaN;
    withNaN.At(1, 3) = std::numeric_limits<double>::quiet_NaN();
    const CMatrix4x4 perspective = Perspective(45.0, 1.0, 0.1, 1000.0);

    struct Case
    {
        const char* name;
        CMatrix4x4 modelView;
        CMatrix4x4 projection;
    };
    const Case cases[] = {
        {"ZeroProjection", CMatrix4x4(), zero},
        {"SingularModelView", flattened, perspective},
        {"NaNModelView", withNaN, perspective},
        // Without perspective the eye lies at infinity: w of the mapped point is 0.
        {"Orthographic", CMatrix4x4(), Orthographic(2.0, -10.0, 10.0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Three different coordinates, so that even a partial write is noticed by the comparison
        // below.
        CPoint<float> eye(7, 8, 9);
        EXPECT_FALSE(TransformPointByMatrices(c.modelView, c.projection, eye));
        EXPECT_EQ(CPoint<float>(7, 8, 9), eye);
    }
}
