// The eleven exports of the TessorelTransfer plug-in. Everything else in the library is hidden.

#include "transfer/OperationTable.h"
#include "transfer/RouteOperation.h"

#include "pluginapi/PluginExports.h"

using TessorelPlugin::ITessorelApp;
using TessorelPlugin::LANDMARKPOINTS;
using TessorelPlugin::MESH;
using TessorelPlugin::Vector;

// The number the host reads to learn which plug-in interface this library was built against.
TESSOREL_PLUGIN_EXPORT std::int32_t GetPluginVersion()
{
    return TessorelPlugin::kInterfaceVersion;
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginName()
{
    // A string literal lives as long as the library is loaded, so the host may keep the pointer
    // and must not free it.
    return "TessorelTransfer";
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginInformation()
{
    // The adjacent literals join into one string, with CR LF as its line breaks.
    return "Example plugin for Tessorel.\r\n"
           "\r\n"
           "Landmark transfer and template projection for the Tessorel project.\r\n"
           "Part of Tessorel; distributed with the program.";
}

TESSOREL_PLUGIN_EXPORT std::int32_t GetNumberOfOperations()
{
    return kTransferOperationCount;
}

TESSOREL_PLUGIN_EXPORT bool GetOperationInformation(std::int32_t index, CPluginOperation* info)
{
    // The cast turns a negative index into a large one, -1 into 4294967295, so the callee never
    // receives a negative number.
    return FillOperationInformation(static_cast<std::uint32_t>(index), info);
}

// Bound by the host for this interface version and never needed here.
TESSOREL_PLUGIN_EXPORT bool CanOpenItem()
{
    return false;
}

// Answers false without doing anything, in step with CanOpenItem, which accepts nothing.
TESSOREL_PLUGIN_EXPORT bool OpenItem()
{
    return false;
}

// Type 1 operations work on landmark sets alone; the arguments go on to the router as they arrive.
TESSOREL_PLUGIN_EXPORT bool InvokeOperationType1(std::int32_t operation, Vector<LANDMARKPOINTS>* sets,
                                                 ITessorelApp* app)
{
    return RouteOperationType1(operation, sets, app);
}

// Type 2 operations receive meshes alone.
TESSOREL_PLUGIN_EXPORT bool InvokeOperationType2(std::int32_t operation, Vector<MESH>* meshes,
                                                 ITessorelApp* app)
{
    return RouteOperationType2(operation, meshes, app);
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType3(std::int32_t operation, Vector<MESH>* meshes,
                                                 Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    return RouteOperationType3(operation, meshes, sets, app);
}

// Takes the same parameters as type 3, so only the export the host calls tells the two types
// apart.
TESSOREL_PLUGIN_EXPORT bool InvokeOperationType4(std::int32_t operation, Vector<MESH>* meshes,
                                                 Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    return RouteOperationType4(operation, meshes, sets, app);
}
