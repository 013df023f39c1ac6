#pragma once

#include "pluginapi/version2/POINT.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TessorelPluginVersion2
{

// The landmark points of one specimen in interface versions 256 and 257.
struct LANDMARKPOINTS
{
    std::vector<POINT> points;
    std::string name;
    std::int32_t itemId = 0;
};

} // namespace TessorelPluginVersion2
