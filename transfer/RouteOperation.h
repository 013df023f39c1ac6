#pragma once

#include "pluginapi/ITessorelApp.h"
#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"

#include <cstdint>

// The bodies of the four invoke exports. Each runs only the operation numbers of its own type code and
// answers false, calling nothing on the host, for any other number (even one valid for another type).

// Type code 0 (operations 0..2) on the landmark sets of the selected models.
bool RouteOperationType1(std::int32_t operation, TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                         TessorelPlugin::ITessorelApp* app);

// Type code 1 (operations 3..5) on the selected meshes.
bool RouteOperationType2(std::int32_t operation, TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                         TessorelPlugin::ITessorelApp* app);

// Type code 2 (operations 6..8) on meshes and landmark sets (RunTemplateProjection).
bool RouteOperationType3(std::int32_t operation, TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                         TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                         TessorelPlugin::ITessorelApp* app);

// Type code 3 (operations 9 and 10) on meshes and control points (RunLandmarkTransfer).
bool RouteOperationType4(std::int32_t operation, TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                         TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                         TessorelPlugin::ITessorelApp* app);
