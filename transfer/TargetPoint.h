#pragma once

// The target position of one match handed to the textured fit: the match index (used as the vertex
// index of the fitted mesh), the target position and the match kind.
// Kinds: 0 an ordinary match with a target; -1 pinned in place; 1 and above in the fit without a target;
// below -1 (-2) left out of the fit.
struct TargetPoint
{
    int match = 0;
    float position[3] = {0, 0, 0};
    int kind = 1;
};
