#pragma once

#include "pluginapi/MESHPOINT.h"
#include "pluginapi/TRIANGLE.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TessorelPluginVersion2
{

// A triangle mesh of interface versions 256 and 257, in standard containers.
struct MESH
{
    std::vector<TessorelPlugin::MESHPOINT> points;
    std::vector<TessorelPlugin::TRIANGLE> triangles;
    std::string name;
    std::int32_t itemId = 0;
};

} // namespace TessorelPluginVersion2
