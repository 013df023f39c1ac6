#pragma once

#include "toolbox/CPoint.h"

#include <cstdint>
#include <vector>

class CHornAlignment;

// One landmark point emitted by the atlas point-set computation, as the sliding alignment reads it.
struct CUsePoint
{
    // 1 when the point may slide.
    std::uint8_t Slides = 0;
    // Index into SlideCurves of the dense sample list the point slides along; -1 for none.
    std::int32_t SlideCurve = -1;
    // PrimitiveCount when the point was emitted.
    std::int32_t Primitive = 0;
    // The primitive's missing flag.
    std::uint8_t Missing = 0;
};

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
