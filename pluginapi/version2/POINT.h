#pragma once

#include <string>

namespace TessorelPluginVersion2
{

// One landmark point of interface versions 256 and 257: position, surface normal and label; no flags.
struct POINT
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    std::string name;
};

} // namespace TessorelPluginVersion2
