#pragma once

#include "pluginapi/String.h"

#include <cstdint>

namespace TessorelPlugin
{

// One landmark point. `missing` nonzero: the landmark is missing on this specimen; `missingSymmetry` is
// the point's missing-symmetry flag. In the sets of type-code-3 operations and in sets written back to
// landmark data, `name` begins with the 1-based number of the atlas landmark point the point stands for,
// as decimal text. Copying copies every field, the name included (an empty name too).
struct POINT
{
    std::uint8_t missing = 0;
    std::uint8_t missingSymmetry = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    String name;
};

} // namespace TessorelPlugin
