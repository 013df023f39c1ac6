#pragma once

#include <cstdint>

// How one landmark point of a specimen takes part in semi-landmark sliding (one record per point of the
// specimen's landmark configuration).
struct CUsePoint
{
    // Nonzero: the point slides.
    std::uint8_t Slides = 0;
    // Index of the dense curve the point slides along; -1 (any negative value) for a point that slides
    // over the surface.
    std::int32_t SlideCurve = -1;
    // Ordinal of the primitive the point belongs to.
    std::int32_t Primitive = 0;
    // Nonzero: the point is missing and does not slide.
    std::uint8_t Missing = 0;
};
