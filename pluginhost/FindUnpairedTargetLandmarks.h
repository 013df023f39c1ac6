#pragma once

#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"
#include "pluginhost/CUnpairedTargetNote.h"

#include <vector>

class CPluginOperationHelperImplementation;
class CPrimitiveSelection;

// The landmarks of the targets of an operation that takes meshes and point sets (mesh 0 and set 0 the
// atlas, as the template) that the plug-in never received, for the closing words: one note per target that
// has such landmarks, naming them by the labels the panes show ("s4", "c2", "p1") and why:
// - its complete single points, curves and patches of the kinds the operation took that are not paired
//   with the template (a single point whose point reached the plug-in through a paired curve or patch
//   excepted);
// - without commonPairsOnly (each target's own control points), its complete flexible patches, when the
//   operation took flexible patches (the plug-in receives none of a target's);
// - with commonPairsOnly (the operation receives only what every target has paired) and several targets,
//   its paired primitives of the selection whose template partner another target has not paired, naming
//   those targets;
// then, for each point the write-back added to the target where it lacked the template's landmark, the
// nearest unpaired primitive (a single point, a curve along its trace, a patch's points) when it lies within
// one template edge length (TemplateEdgeOnTarget): one anatomical point may stand twice in the specimen.
// Each primitive gets one piece of advice: one near such a point the landing's (delete the copy, then
// pair), the others to pair them in Edit > Correspondences.
// A single point the write-back paired with the template's in place of a new copy is not named: the
// write-back's own words say so.
// In: host - database, atlasId, the point sets stored and what the write-back did (called after it: a
//     written item is read as the write-back found it);
//     meshes, sets - the operation's inputs; selection - the primitives the inputs were taken from (null:
//     all). Targets whose landmarks cannot be read are left out.
// Returns no note when every target landmark was received.
std::vector<CUnpairedTargetNote>
FindUnpairedTargetLandmarks(const CPluginOperationHelperImplementation& host,
                            const TessorelPlugin::Vector<TessorelPlugin::MESH>& meshes,
                            const TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>& sets,
                            const CPrimitiveSelection* selection, bool commonPairsOnly);
