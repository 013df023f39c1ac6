#pragma once

#include "pluginapi/CPluginOperation.h"
#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"

#include <string>
#include <utility>
#include <vector>

class CModelDatabase;
class CPluginOperationHelperV3;
class CPrimitiveSelection;

// How one plug-in operation runs on its worker.
struct CPluginOperationRequest
{
    // The operation's record and its type code (0..3) decide which inputs are made and which invoke runs.
    CPluginOperation operation;
    // The primitive kinds of the point extraction; null: every kind. Must outlive the run.
    const CPrimitiveSelection* selection = nullptr;
    // The export job list (format code, item id) that registers the inputs: mesh formats (PLY, STL, OBJ)
    // the meshes, point formats (NTSys, ".pts") the items of the point extraction.
    std::vector<std::pair<int, int>> jobs;
};

// The job list of an operation shown no dialog, in the order of items: a PLY job per model when the type
// code takes meshes (1, 2, 3), a ".pts" job per model or point set when it takes point sets (0, 2, 3).
std::vector<std::pair<int, int>> MakePluginJobs(const CModelDatabase& database, int type,
                                                const std::vector<int>& items);

// Makes the plug-in's input records the way the export hands them over: the export runs on this thread in
// its plug-in mode over request.jobs (atlas host.atlasId, progress host.progress, with type code 3 each
// specimen's own landmark points, the operation's allowDuplicates), and its output is converted. meshes:
// one MESH per kept specimen that a mesh job registered (loaded, vertex normals computed); sets: one
// LANDMARKPOINTS per extracted point set, named after its specimen, with the job item it stands for. When
// the type takes both (2, 3), mesh i and set i are one specimen's and the atlas comes first, as the
// template, even when it was not among the jobs.
// Out: report - the reasons inputs are missing. Returns false when the export failed or was cancelled,
// or a mesh could not be loaded.
bool FillPluginInputs(CPluginOperationHelperV3& host, const CPluginOperationRequest& request,
                      TessorelPlugin::Vector<TessorelPlugin::MESH>& meshes,
                      TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>& sets, std::string& report);

// Runs one plug-in operation on the calling thread: fills the inputs, refuses to run when fewer of the
// selected items reach the plug-in than the operation's minimum, shows the progress words that name the
// operation (host.progress), calls the plug-in through
// host.plugin's invoke of the operation's type with operation number host.operationIndex, and after a
// true answer of type code 3 writes the kept point sets back (ApplyStoredPointSets); the messages of such
// an operation are held for the closing words (host.GetClosingWords). After a true answer of an operation
// that takes meshes and point sets, the closing words also name each target's landmarks that did not
// reach the plug-in (FindUnpairedTargetLandmarks). Nothing is written
// back after a false answer, an exception or a refused input. A result the project refused to store
// (GetStoreFailures) fails the run, and refuses the whole write-back before anything of it is written
// (RefuseWriteBack). Out: report - why it failed (empty on success). Returns the outcome.
bool RunPluginOperation(CPluginOperationHelperV3& host, const CPluginOperationRequest& request,
                        std::string& report);

// The words the user sees when an operation ended: "Finished plugin operation." after a true answer, "The
// plugin operation <operation> was cancelled." after the user's Cancel, "The plugin operation <operation>
// was not run: the plug-in was not called, as the selection lacks what it needs." when the run ended before
// the plug-in was called (invoked false: an input refused), else "An error occurred during the plugin
// operation."; after a failure or cancel the run's report follows after a blank line. closingWords (the
// host's GetClosingWords, with runFailed after a failure) come first, so that one box says everything; a
// true answer after Cancel begins with "The plug-in did not stop when asked: ...".
std::string DescribePluginRunEnd(bool succeeded, bool cancelled, const std::string& operation,
                                 const std::string& report, const std::string& closingWords = {},
                                 bool invoked = true);
