#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CUsePoint.h"

#include <cstdint>
#include <vector>

class CHornAlignment;

// The point descriptors and dense sample lists that the atlas point-set computation keeps with a specimen;
// the specimen only keeps, copies and clears them.
class CUsePointSets
{
public:
    // Empties UsePoints and SlideCurves and sets PrimitiveCount to 0.
    void Clear();
    // Moves every point of every SlideCurves list to centre + s (p - centre).
    void Scale(float s, const Toolbox::CPoint<float>& centre);
    // Applies the fit's transform to every point of every SlideCurves list, in place.
    void Transform(const CHornAlignment& alignment);

    std::vector<CUsePoint> UsePoints;
    std::vector<std::vector<Toolbox::CPoint<float>>> SlideCurves;
    std::int32_t PrimitiveCount = 0;
};
