// A test plug-in of interface version 258 that lacks CanOpenItem and InvokeOperationType3, answers null
// for its information text and describes an operation of an invalid type.
#include "pluginapi/PluginExports.h"

namespace
{

// Sizes both tables in GetOperationInformation, bounds its index check and is the count reported
// to the host, so the three cannot drift apart.
const std::int32_t kOperationCount = 3;

} // namespace

TESSOREL_PLUGIN_EXPORT std::int32_t GetPluginVersion()
{
    return TessorelPlugin::kInterfaceVersion;
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginName()
{
    return "Incomplete Test Plugin";
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginInformation()
{
    // Null is a deliberate answer here, so a reader of this text has to check for it before use.
    return nullptr;
}

TESSOREL_PLUGIN_EXPORT std::int32_t GetNumberOfOperations()
{
    return kOperationCount;
}

// Operation 0 needs the missing InvokeOperationType3, operation 1 has the invalid type 7, operation 2
// is valid.
TESSOREL_PLUGIN_EXPORT bool GetOperationInformation(std::int32_t index, CPluginOperation* operation)
{
    static const std::int32_t kTypes[kOperationCount] = {2, 7, 0};
    static const char* const kNames[kOperationCount] = {"Needs type three", "Unknown type",
                                                        "Count landmarks"};
    // The check comes before the tables are read: indices 0 to 2 pass, while -1, 3 or a null
    // record return false with nothing written.
    if (index < 0 || index >= kOperationCount || operation == nullptr)
    {
        return false;
    }
    operation->name = kNames[index];
    operation->minItems = 1;
    operation->maxItems = -1;
    // Copied unchecked, so index 1 hands out type 7 and still answers true; rejecting it is left
    // to the caller.
    operation->type = kTypes[index];
    return true;
}

TESSOREL_PLUGIN_EXPORT bool OpenItem()
{
    return false;
}

// Serves operation 2, whose type code is 0.
TESSOREL_PLUGIN_EXPORT bool InvokeOperationType1(std::int32_t,
                                                 TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>*,
                                                 TessorelPlugin::ITessorelApp*)
{
    return true;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType2(std::int32_t, TessorelPlugin::Vector<TessorelPlugin::MESH>*,
                                                 TessorelPlugin::ITessorelApp*)
{
    return true;
}

// Code 3 would lead here, but no row of kTypes has it.
TESSOREL_PLUGIN_EXPORT bool InvokeOperationType4(std::int32_t, TessorelPlugin::Vector<TessorelPlugin::MESH>*,
                                                 TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>*,
                                                 TessorelPlugin::ITessorelApp*)
{
    return true;
}
