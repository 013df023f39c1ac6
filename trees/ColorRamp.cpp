/*
 * Turns numbers into colours by placing a value within its bounds, reversing that position and
 * blending the two nearest entries of a fixed ramp. ValueToColor runs the whole chain and rebuilds
 * the ramp on each call, while GetMinMax can supply its bounds.
 */
#include "trees/ColorRamp.h"

#include <algorithm>

void BuildColorRamp(std::vector<CRampColor>& ramp)
{
    const float half = 128.0f / 255.0f;
    const float quarter = 64.0f / 255.0f;
    ramp = {{0, 0, quarter}, {0, 0, half}, {0, 0, 1},       {0, half, 1}, {0, 1, 1},   {half, 1, half},
            {1, 1, 0},       {1, half, 0}, {1, quarter, 0}, {1, 0, 0},    {half, 0, 0}};
}

CRampColor SampleColorRamp(const std::vector<CRampColor>& ramp, float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    const int n = int(ramp.size());
    const float p = float(n - 1) * x;
    const int i = int(p);
    // At x = 1 the position is the last entry itself, so j stays there instead of reading past the
    // end.
    const int j = std::min(n - 1, i + 1);
    const float f = p - float(i);
    CRampColor color;
    for (int c = 0; c < 3; ++c)
        color[c] = ramp[j][c] * f + ramp[i][c] * (1.0f - f);
    return color;
}

void SampleColorRampBytes(const std::vector<CRampColor>& ramp, CRampBytes& bytes, float x)
{
    const CRampColor color = SampleColorRamp(ramp, x);
    for (int c = 0; c < 3; ++c)
        bytes[c] = std::uint8_t(std::clamp(color[c] * 255.0f, 0.0f, 255.0f));
}

CRampBytes& ValueToColor(CRampBytes& bytes, float value, float low, float high)
{
    std::vector<CRampColor> ramp;
    // The position is reversed: 2.5 between 0 and 10 gives x = 0.75, position 7.5, halfway between
    // entries 7 and 8.
    BuildColorRamp(ramp);
    // Equal bounds give no range to divide by: the low end's colour.
    const float x = high == low ? 1.0f : 1.0f - (value - low) / (high - low);
    SampleColorRampBytes(ramp, bytes, x);
    return bytes;
}

void GetMinMax(const std::vector<float>& values, float& minimum, float& maximum)
{
    // Starting from the first value rather than 0 keeps the maximum right when all values are
    // negative.
    minimum = maximum = values.empty() ? 0.0f : values.front();
    for (const float v : values)
    {
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    }
}
