#pragma once

#include <vector>

// The weights of one anchored solve: the Laplacian weight (the first entry of laplacianWeights; later
// entries are not read) and one weight per anchor, in anchor order.
struct AnchoredSolveWeights
{
    std::vector<float> laplacianWeights;
    std::vector<float> anchorWeights;
};
