#pragma once

#include <vector>

// The weights of one anchored solve: the Laplacian weight (the first entry of laplacianWeights; later
// entries are not read) and one weight per anchor, in anchor order.
struct AnchoredSolveWeights
{
    std::vector<float> laplacianWeights;
    std::vector<float> anchorWeights;
    // Whether the Laplacian rows aim at the Laplacian of the front's current positions, so that the solve
    // keeps the surface's own shape while the anchors pull it, instead of at zero (a membrane that
    // flattens and shrinks the surface).
    bool keepShape = false;
};
