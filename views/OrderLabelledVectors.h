#pragma once

#include "toolbox/CPoint.h"

#include <vector>

struct CLabelledVector;

// The order in which RenderLabelledVectors draws labels.
struct CLabelDrawingOrder
{
    std::vector<int> opaque;      // indices of labels whose text alpha is within 1e-7 of 1, in list order
    std::vector<int> translucent; // the others, farthest from the eye first; equal distances in list order
};

// Splits the labels into opaque and translucent ones and sorts the translucent ones by decreasing squared
// distance of their position from the eye.
CLabelDrawingOrder OrderLabelledVectors(const std::vector<CLabelledVector>& labels,
                                        const Toolbox::CPoint<float>& eye);
