#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The eleven-colour ramp from dark blue to dark red that paints values on tree edges.
using CRampColor = std::array<float, 3>;
using CRampBytes = std::array<std::uint8_t, 3>;

// Empties ramp and appends the eleven colours.
void BuildColorRamp(std::vector<CRampColor>& ramp);

// The colour at x (clamped to [0, 1]), linear between neighbouring entries. ramp must not be empty.
CRampColor SampleColorRamp(const std::vector<CRampColor>& ramp, float x);

// SampleColorRamp scaled to bytes (times 255, clamped, truncated).
void SampleColorRampBytes(const std::vector<CRampColor>& ramp, CRampBytes& bytes, float x);

// The ramp colour of value between low (dark red) and high (dark blue); values outside take the end
// colours. With high equal to low every value takes the low end's colour.
CRampBytes& ValueToColor(CRampBytes& bytes, float value, float low, float high);

// The smallest and largest value; both 0 for an empty list.
void GetMinMax(const std::vector<float>& values, float& minimum, float& maximum);
