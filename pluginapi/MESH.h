#pragma once

#include "pluginapi/MESHPOINT.h"
#include "pluginapi/String.h"
#include "pluginapi/TRIANGLE.h"
#include "pluginapi/Vector.h"

#include <cstdint>

namespace TessorelPlugin
{

// A triangle mesh handed across: vertices, triangles, the model's name and its project item id
// (0 = none).
struct MESH
{
    Vector<MESHPOINT> points;
    Vector<TRIANGLE> triangles;
    String name;
    std::int32_t itemId = 0;
};

} // namespace TessorelPlugin
