#pragma once

#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"

#include <string>

class CPluginOperationHelperImplementation;
class CPrimitiveSelection;

// The landmarks of the targets of an operation that takes meshes and point sets (mesh 0 and set 0 the
// atlas, as the template) that the plug-in never received because they are not paired with the template,
// for the closing words: one line per target that has such landmarks (single points "s4", curves "c2",
// patches "p1" of the primitives the operation took), naming them and why; then, for each point the
// plug-in stored for the target where it lacked the template's landmark, the nearest of those landmarks
// when it lies within one template edge length (the template's mean edge length scaled by the ratio of
// the target's spread to the template's, as the transfer scales it): one anatomical point would stand
// twice in the specimen.
// In: host - database, atlasId and the point sets stored so far (read before they are written back);
//     meshes, sets - the operation's inputs; selection - the primitives the inputs were taken from (null:
//     all). Targets whose landmarks cannot be read are left out.
// Returns "" when every target landmark was received.
std::string DescribeUnpairedTargetLandmarks(const CPluginOperationHelperImplementation& host,
                                            const TessorelPlugin::Vector<TessorelPlugin::MESH>& meshes,
                                            const TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>& sets,
                                            const CPrimitiveSelection* selection);
