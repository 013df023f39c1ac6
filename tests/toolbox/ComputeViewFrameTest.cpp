/*
 * Checks the eye position and the right, up and forward directions recovered from a model-view and
 * a projection matrix. ViewProjection builds the projection for a known camera distance, and ToEye
 * carries results back into eye coordinates, where the expected directions are simple. Singular
 * matrices must be reported by the return value.
 */
#include "toolbox/ComputeViewFrame.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/RotateMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

constexpr float kTolerance = 1e-4f;

// The views' projection: a 45-degree perspective at aspect 1, near 0.1, far 1000, then the camera moved
// back by distance.
CMatrix4x4 ViewProjection(double distance)
{
    // The cotangent of half the 45-degree angle, about 2.414.
    const double f = 1.0 / std::tan(std::numbers::pi / 8);
    const double nearPlane = 0.1;
    const double farPlane = 1000.0;
    CMatrix4x4 perspective;
    perspective.At(0, 0) = f;
    perspective.At(1, 1) = f;
    // These two entries map the near plane to depth -1 and the far plane to 1. At z = -0.1 the
    // clip z is 0.10002 - 0.20002 = -0.1 and w is 0.1, which gives -1.
    perspective.At(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    perspective.At(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    perspective.At(3, 2) = -1;
    // A default matrix is the identity, so this 1 must be cleared for w to be -z alone. For the
    // same reason back needs one entry to become a translation.
    perspective.At(3, 3) = 0;
    CMatrix4x4 back;
    back.At(2, 3) = -distance;
    CMatrix4x4 projection;
    // The translation is the right-hand factor, so points are moved back first and projected
    // afterwards.
    CMatrix4x4::Multiply(perspective, back, projection);
    return projection;
}

// A direction of the model carried into eye coordinates by the model-view matrix.
Toolbox::CVector<float> ToEye(const CMatrix4x4& modelView, const Toolbox::CVector<float>& v)
{
    // A fourth component of 0 keeps the translation out, as suits a direction.
    CMatrix4x4::Vector4 h{v.x, v.y, v.z, 0.0};
    modelView.Transform(h);
    return Toolbox::CVector<float>(static_cast<float>(h[0]), static_cast<float>(h[1]),
                                   static_cast<float>(h[2]));
}

void ExpectNear(const Toolbox::CVector<float>& expected, const Toolbox::CVector<float>& actual,
                const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, kTolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, kTolerance) << what;
}

} // namespace

TEST(ComputeViewFrameTest, FrameOfAStandardViewIsTheEyeAxes)
{
    CMatrix4x4 modelView;
    Toolbox::CPoint<float> eye;
    Toolbox::CVector<float> right, up, forward;
    ASSERT_TRUE(ComputeViewFrame(modelView, ViewProjection(2.5), eye, right, up, forward));
    // Moving the scene back by 2.5 along z is the same as placing the eye at z = 2.5 in model
    // coordinates.
    ExpectNear({0, 0, 2.5f}, Toolbox::CVector<float>(eye), "eye");
    ExpectNear({1, 0, 0}, right, "right");
    ExpectNear({0, 1, 0}, up, "up");
    ExpectNear({0, 0, -1}, forward, "forward");

    // Unnormalised: forward reaches the far plane, 1000 from the eye.
    Toolbox::CVector<float> farForward;
    ASSERT_TRUE(ComputeViewForward(modelView, ViewProjection(2.5), farForward));
    // The tolerance is wider than kTolerance because neighbouring floats near 1000 are already
    // about 6e-5 apart.
    EXPECT_NEAR(-1000.0f, farForward.z, 0.1f);
}

TEST(ComputeViewFrameTest, FrameFollowsTheModelView)
{
    // A turned model: the frame, carried into eye coordinates, is again right, up and backwards-z.
    CMatrix4x4 modelView;
    // Both turns accumulate in modelView, so the frame is tilted about two axes and a mix-up of
    // rows and columns would show.
    RotateMatrixY(0.7, modelView);
    RotateMatrixX(-0.4, modelView);
    Toolbox::CPoint<float> eye;
    Toolbox::CVector<float> right, up, forward;
    ASSERT_TRUE(ComputeViewFrame(modelView, ViewProjection(4.0), eye, right, up, forward));
    ExpectNear({1, 0, 0}, ToEye(modelView, right), "right");
    ExpectNear({0, 1, 0}, ToEye(modelView, up), "up");
    ExpectNear({0, 0, -1}, ToEye(modelView, forward), "forward");
    // A rotation keeps lengths, so the eye stays 4 from the model's origin whatever the turn.
    EXPECT_NEAR(4.0f, Toolbox::CVector<float>(eye).Length(), kTolerance);
}

TEST(ComputeViewFrameTest, SingularMatricesFailAndLeaveTheOutputs)
{
    // All sixteen entries are zero, so the matrix has no inverse. It stands once for the
    // projection and once for the model-view matrix, and either must make the call fail.
    CMatrix4x4 zero(std::array<double, 16>{});
    Toolbox::CPoint<float> eye(1, 2, 3);
    Toolbox::CVector<float> right(4, 5, 6), up(7, 8, 9), forward(10, 11, 12);
    EXPECT_FALSE(ComputeViewFrame(CMatrix4x4(), zero, eye, right, up, forward));
    EXPECT_FALSE(ComputeViewUp(zero, ViewProjection(2.5), up));
    EXPECT_EQ(Toolbox::CPoint<float>(1, 2, 3), eye);
    EXPECT_EQ(Toolbox::CVector<float>(4, 5, 6), right);
    EXPECT_EQ(Toolbox::CVector<float>(7, 8, 9), up);
    EXPECT_EQ(Toolbox::CVector<float>(10, 11, 12), forward);
}
