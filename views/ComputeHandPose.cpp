/*
 * Turns a glove sample into a drawable pose, taking the quaternion as x, y, z, w.
 */
#include "views/ComputeHandPose.h"

#include "views/CGloveCalibration.h"

#include <algorithm>
#include <cmath>

CHandPose ComputeHandPose(const PinchGloveSample::Hand& hand, const CGloveCalibration& calibration,
                          const std::array<float, 6>& target)
{
    CHandPose pose;
    pose.contactMask = hand.contactMask;
    pose.position = calibration.MapInto(hand.position, target);

    // A quaternion read from the wire may carry w a little outside [-1, 1].
    const float w = std::clamp(hand.orientation[3], -1.0f, 1.0f);
    // For w = 0.7071 the half angle is 0.785 and the full angle 1.571, a quarter turn; x = 0.7071
    // divided by the sine gives an axis x of 1.
    const float halfAngle = std::acos(w);
    pose.angleRad = 2.0f * halfAngle;
    const float sine = std::sin(halfAngle);
    if (std::fabs(sine) < 1e-6f)
        return pose; // no rotation: axis (0, 0, 1)
    for (int i = 0; i < 3; ++i)
        pose.axis[i] = hand.orientation[i] / sine;
    return pose;
}
