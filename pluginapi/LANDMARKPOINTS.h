#pragma once

#include "pluginapi/POINT.h"
#include "pluginapi/String.h"
#include "pluginapi/Vector.h"

#include <cstdint>

namespace TessorelPlugin
{

// The landmark points of one specimen in landmark order, the specimen's (model's) name and the project
// item id of the model the set belongs to.
struct LANDMARKPOINTS
{
    Vector<POINT> points;
    String name;
    std::int32_t itemId = 0;
};

} // namespace TessorelPlugin
