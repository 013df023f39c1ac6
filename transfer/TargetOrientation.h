#pragma once

#include "transfer/Quaternion.h"

// The target orientation of one match, parallel to its TargetPoint: the match index, the rotation that
// turns the vertex's frame into its target frame, and the match kind.
struct TargetOrientation
{
    int match = 0;
    Quaternion orientation;
    int kind = 1;
};
