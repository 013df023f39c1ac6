#pragma once

#include <array>
#include <cstdint>

// The blue-green-red colour of value on the range [min, max] (value clamped to it): blue at min, cyan at
// a quarter, green at half, yellow at three quarters, red at max; each channel times 255, clamped and
// truncated to a byte. With min = max the colour is min's, blue.
std::array<std::uint8_t, 3> ColourRamp(float value, float min, float max);
