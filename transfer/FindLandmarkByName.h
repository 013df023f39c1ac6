#pragma once

#include "pluginapi/POINT.h"

#include <string_view>

// Whether a template landmark called pointName is the one a target landmark called name refers to: the
// names are equal, or pointName begins with name followed by a blank ("12 tip" for "12").
bool LandmarkNameMatches(std::string_view pointName, std::string_view name);

// The first point of [first, last) whose name matches name (LandmarkNameMatches), or last.
const TessorelPlugin::POINT* FindLandmarkByName(const TessorelPlugin::POINT* first,
                                                const TessorelPlugin::POINT* last, std::string_view name);
