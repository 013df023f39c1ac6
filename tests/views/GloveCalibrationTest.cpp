/*
 * Checks how a calibration box is started, grown and shrunk, and how ComputeHandPose uses it to
 * turn a hand sample into a pose. Positions are mapped axis by axis from the box into kTarget, and
 * quaternions become a rotation axis with an angle in radians. Several inputs are degenerate, such
 * as a flat box or a rotation without an axis, where a plain division would give NaN or infinity.
 */
#include "views/CGloveCalibration.h"
#include "views/ComputeHandPose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

constexpr float kTolerance = 1e-5f;
// Minimum and maximum of x, y and z in turn: x -1..1, y 0..10, z 5..6.
const std::array<float, 6> kTarget = {-1.0f, 1.0f, 0.0f, 10.0f, 5.0f, 6.0f};

} // namespace

TEST(CGloveCalibrationTest, ResetIsTheDefaultBoxShrunkToThreeQuarters)
{
    CGloveCalibration shrunk = CGloveCalibration::DefaultBox();
    shrunk.ShrinkToThreeQuarters();
    CGloveCalibration reset;
    reset.Reset();
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(shrunk.GetMinimum()[axis], reset.GetMinimum()[axis], kTolerance);
        EXPECT_NEAR(shrunk.GetMaximum()[axis], reset.GetMaximum()[axis], kTolerance);
    }
    EXPECT_FLOAT_EQ(-3.9624996f, reset.GetMinimum()[0]);
    EXPECT_FLOAT_EQ(72.0f, reset.GetMaximum()[2]);
}

TEST(CGloveCalibrationTest, CalibrationWithoutMovementStaysFinite)
{
    // Both hands still and level on y: the box has no extent on y after calibrating.
    CGloveCalibration box;
    box.StartFrom({1.0f, 2.0f, 3.0f}, {3.0f, 2.0f, 7.0f});
    box.Grow({2.0f, 2.0f, 4.0f}, {1.0f, 2.0f, 3.0f});
    // Each axis shrinks about its centre: x 1..3 becomes 1.25..2.75, z 3..7 becomes 3.5..6.5, and
    // y stays 2..2. Both points given to Grow already lie inside the box.
    box.ShrinkToThreeQuarters();
    EXPECT_NEAR(1.25f, box.GetMinimum()[0], kTolerance);
    EXPECT_NEAR(2.75f, box.GetMaximum()[0], kTolerance);
    EXPECT_FLOAT_EQ(box.GetMinimum()[1], box.GetMaximum()[1]);

    PinchGloveSample::Hand hand;
    hand.position = {2.75f, 2.0f, 3.5f};
    hand.contactMask = 5;
    const CHandPose pose = ComputeHandPose(hand, box, kTarget);
    EXPECT_NEAR(1.0f, pose.position[0], kTolerance) << "the box's maximum maps to the target's";
    EXPECT_NEAR(5.0f, pose.position[1], kTolerance) << "an axis without extent maps to the target's centre";
    EXPECT_NEAR(5.0f, pose.position[2], kTolerance) << "the box's minimum maps to the target's";
    EXPECT_EQ(5, pose.contactMask);
}

TEST(ComputeHandPoseTest, RotationAxisAndAngle)
{
    struct Case
    {
        const char* name;
        std::array<float, 4> quaternion;
        std::array<float, 3> axis;
        float angle;
    };
    const float half = std::sqrt(0.5f);
    // Quaternions are x, y, z, w, with w the cosine of half the angle: w = sqrt(0.5) gives 2 *
    // acos(w) = pi / 2. When x, y and z are zero the expected axis is (0, 0, 1). A w just above 1
    // is outside the domain of acos and must still give angle 0.
    const Case cases[] = {
        {"Identity", {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, 0.0f},
        {"WSlightlyAboveOne", {0.0f, 0.0f, 0.0f, 1.0000001f}, {0.0f, 0.0f, 1.0f}, 0.0f},
        {"FullTurn", {0.0f, 0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, 2.0f * std::numbers::pi_v<float>},
        {"QuarterAboutX",
         {std::sin(0.3926991f), 0.0f, 0.0f, std::cos(0.3926991f)},
         {1.0f, 0.0f, 0.0f},
         0.7853982f},
        {"HalfAboutY", {0.0f, half, 0.0f, half}, {0.0f, 1.0f, 0.0f}, std::numbers::pi_v<float> / 2.0f},
    };
    const CGloveCalibration box;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PinchGloveSample::Hand hand;
        hand.orientation = c.quaternion;
        const CHandPose pose = ComputeHandPose(hand, box, kTarget);
        EXPECT_NEAR(c.angle, pose.angleRad, 1e-4f);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(std::isfinite(pose.axis[i]));
            EXPECT_NEAR(c.axis[i], pose.axis[i], 1e-4f) << "axis component " << i;
        }
    }
}
