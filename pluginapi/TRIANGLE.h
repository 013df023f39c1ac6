#pragma once

#include <cstdint>

namespace TessorelPlugin
{

// One triangle: three vertex indices into the owning MESH's `points`. A plain record.
struct TRIANGLE
{
    std::int32_t index[3];
};

} // namespace TessorelPlugin
