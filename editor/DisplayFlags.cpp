/*
 * Translates the size bits of a flag word into scale factors through one shared lookup, and
 * derives the glyph size from an extent.
 */
#include "editor/DisplayFlags.h"

namespace DisplayFlags
{
namespace
{
template <typename Values>
float FirstSet(std::uint32_t flags, const std::array<std::uint32_t, 5>& bits, const Values& values)
{
    // The bit arrays run from biggest to smallest, so the biggest size wins if several bits are
    // set.
    for (std::size_t i = 0; i < bits.size(); ++i)
        if ((flags & bits[i]) != 0)
            return values[i];
    return 1.0f;
}
} // namespace

float GetLabelScale(std::uint32_t flags)
{
    constexpr std::array<float, 5> kScales = {1.25f, 1.0f, 0.75f, 0.5f, 0.25f};
    return FirstSet(flags, kFontBits, kScales);
}

float GetGlyphFactor(std::uint32_t flags)
{
    constexpr std::array<float, 5> kFactors = {1.75f, 1.5f, 1.25f, 1.0f, 0.75f};
    return FirstSet(flags, kLandmarkBits, kFactors);
}

float GetGlyphSize(const std::array<float, 6>& extent, std::uint32_t flags)
{
    const float sum = (extent[1] - extent[0]) + (extent[3] - extent[2]) + (extent[5] - extent[4]);
    // An extent of 200 by 100 by 100 gives 400 / 400 = 1, times 1.25 with 0x4000000 set.
    return sum / 400.0f * GetGlyphFactor(flags);
}
} // namespace DisplayFlags
