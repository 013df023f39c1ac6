#pragma once

#include "views/PinchGloveSample.h"

#include <array>

class CGloveCalibration;

// Where a glove hand is drawn in a document: its position mapped into the document's extent and its
// rotation as axis and angle.
struct CHandPose
{
    std::array<float, 3> position{}; // in the target box
    std::array<float, 3> axis{0.0f, 0.0f, 1.0f};
    float angleRad = 0.0f;
    int contactMask = 0;
};

// Computes the pose of `hand`. In: calibration - the glove calibration box; target - minimum x, maximum x,
// minimum y, maximum y, minimum z, maximum z. The position maps the calibration box onto the target (an
// axis where the box has no extent gives the target's centre); the angle is 2 acos(w) and the axis
// (x, y, z) / sin(acos(w)); a rotation of angle 0 (or 2 pi) has the axis (0, 0, 1). The result is
// finite for every finite input.
CHandPose ComputeHandPose(const PinchGloveSample::Hand& hand, const CGloveCalibration& calibration,
                          const std::array<float, 6>& target);
