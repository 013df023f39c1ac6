#pragma once

namespace TessorelPlugin
{

// One mesh vertex: position, unit vertex normal and colour (each channel 0 to 1). A plain record, so
// arrays of it carry no element-count prefix.
struct MESHPOINT
{
    float x, y, z;
    float nx, ny, nz;
    float r, g, b;
};

} // namespace TessorelPlugin
