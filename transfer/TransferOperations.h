#pragma once

#include "pluginapi/ITessorelApp.h"
#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"

#include <cstdint>

// Operations 6 to 10 on the selected meshes and one landmark set per mesh (mesh 0 with set 0 the
// template, every further mesh with its set a target):
// 6 adds the template deformed onto each target as the model "Template_<target>"; 7 writes
// "TPS_<target>.ply" (the template warped by the landmark pairs) and 8 "zBothMeshes_<target>.comp"
// (template and target normalised and aligned vertex by vertex) into the plug-in's folder, 8 then
// shows the average landmark set in pane C; 9 and 10 store a complete landmark set for each target.
// Status and progress are reported per target and pass; a cancel stops after the current pass and
// answers false. A summary lists the targets done, refused and failed with their reasons, and the files
// written with their folder; it is the operation's only answer, so a run whose every target was refused
// or failed still answers true. 7 warps the whole template; the others use the largest connected parts
// of the meshes. Without a target (at most the template passed) every operation shows only how many
// meshes and sets were passed and answers true.
// Returns false with a message when there are fewer landmark sets than meshes, and false on a cancel.
bool RunTemplateProjection(std::int32_t operation, const TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                           const TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                           TessorelPlugin::ITessorelApp* app);
bool RunLandmarkTransfer(std::int32_t operation, const TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                         const TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                         TessorelPlugin::ITessorelApp* app);
