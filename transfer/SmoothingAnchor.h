#pragma once

// A blob-mesh vertex (by handle) pulled towards a target point by the anchored smoothing.
struct SmoothingAnchor
{
    int vertex = 0;
    double target[3] = {0, 0, 0};
};
