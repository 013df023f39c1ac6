#pragma once

#include "pluginapi/CPluginOperation.h"
#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"

#include <string>

class CPluginOperationHelperV3;
class CPrimitiveSelection;

// How one plug-in operation runs on its worker.
struct CPluginOperationRequest
{
    // The operation's record and its type code (0..3) decide which inputs are made and which invoke runs.
    CPluginOperation operation;
    // The primitive kinds of the point extraction; null: every kind. Must outlive the run.
    const CPrimitiveSelection* selection = nullptr;
};

// Makes the plug-in's input records from the project, the way the operation's type asks: for type codes
// 1, 2 and 3 one MESH per model among host.itemIds (loaded through its back end, vertex normals
// computed); for type codes 0, 2 and 3 one LANDMARKPOINTS per specimen the point extraction keeps (paired
// with host.atlasId; with type code 3 each specimen's own landmark points). Progress goes through
// host.progress. Out: report - the reasons inputs are missing. Returns false when a mesh could not be
// loaded or no point set could be extracted.
bool FillPluginInputs(CPluginOperationHelperV3& host, const CPluginOperationRequest& request,
                      TessorelPlugin::Vector<TessorelPlugin::MESH>& meshes,
                      TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>& sets, std::string& report);

// Runs one plug-in operation on the calling thread: fills the inputs, calls the plug-in through
// host.plugin's invoke of the operation's type with operation number host.operationIndex, and after a
// true answer of type code 3 writes the kept point sets back (ApplyStoredPointSets). Nothing is written
// back after a false answer, an exception or a refused input. Out: report - why it failed (empty on
// success). Returns the outcome.
bool RunPluginOperation(CPluginOperationHelperV3& host, const CPluginOperationRequest& request,
                        std::string& report);
