/*
 * Maps a value to a colour by finding the quarter of the range it falls in and ramping one channel
 * there while the others hold.
 */
#include "transfer/ColourRamp.h"

#include <algorithm>

namespace
{

std::uint8_t ToByte(float channel)
{
    return static_cast<std::uint8_t>(std::clamp(channel * 255.0f, 0.0f, 255.0f));
}

} // namespace

std::array<std::uint8_t, 3> ColourRamp(float value, float min, float max)
{
    const float r = max - min;
    // Also catches a reversed range and NaN bounds, which the clamp and division below cannot
    // take.
    if (!(r > 0))
        return {0, 0, 255};
    value = std::clamp(value, min, max);
    const float f = (value - min) / r;
    float red = 0, green = 0, blue = 0;
    if (value < min + r * 0.25f)
    {
        green = 4 * f;
        blue = 1;
    }
    else if (value < min + r * 0.5f)
    {
        // Value 3 on 0 to 8 gives f 0.375 and blue 0.5, truncated to byte 127.
        green = 1;
        blue = 1 - 4 * (f - 0.25f);
    }
    else if (value < min + r * 0.75f)
    {
        red = 4 * (f - 0.5f);
        green = 1;
    }
    else
    {
        red = 1;
        green = 1 - 4 * (f - 0.75f);
    }
    return {ToByte(red), ToByte(green), ToByte(blue)};
}
