// A test plug-in of interface version 258 that exports every function and describes one operation of
// each type.
#include "pluginapi/PluginExports.h"

namespace
{

struct SOperationInfo
{
    const char* name;
    std::int32_t minItems;
    std::int32_t maxItems;
    std::int32_t type;
    std::uint8_t meshesOnly;
    std::uint8_t allowDuplicates;
};

const SOperationInfo kOperations[] = {
    {"Measure landmarks", 1, -1, 0, 0, 1},
    {"Smooth meshes", 1, 2, 1, 1, 0},
    {"Transfer landmarks", 2, -1, 2, 0, 0},
    {"Project primitives", 1, 1, 3, 1, 1},
};
const std::int32_t kOperationCount = sizeof(kOperations) / sizeof(kOperations[0]);

} // namespace

TESSOREL_PLUGIN_EXPORT std::int32_t GetPluginVersion()
{
    return TessorelPlugin::kInterfaceVersion;
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginName()
{
    return "Complete Test Plugin";
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginInformation()
{
    return "A plug-in for the loader tests.\r\nIt describes four operations.\r\n";
}

TESSOREL_PLUGIN_EXPORT std::int32_t GetNumberOfOperations()
{
    return kOperationCount;
}

TESSOREL_PLUGIN_EXPORT bool GetOperationInformation(std::int32_t index, CPluginOperation* operation)
{
    if (index < 0 || index >= kOperationCount || operation == nullptr)
    {
        return false;
    }
    const SOperationInfo& info = kOperations[index];
    operation->name = info.name;
    operation->minItems = info.minItems;
    operation->maxItems = info.maxItems;
    operation->type = info.type;
    operation->meshesOnly = info.meshesOnly;
    operation->allowDuplicates = info.allowDuplicates;
    return true;
}

TESSOREL_PLUGIN_EXPORT bool CanOpenItem()
{
    return false;
}

TESSOREL_PLUGIN_EXPORT bool OpenItem()
{
    return false;
}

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

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType3(std::int32_t, TessorelPlugin::Vector<TessorelPlugin::MESH>*,
                                                 TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>*,
                                                 TessorelPlugin::ITessorelApp*)
{
    return true;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType4(std::int32_t, TessorelPlugin::Vector<TessorelPlugin::MESH>*,
                                                 TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>*,
                                                 TessorelPlugin::ITessorelApp*)
{
    return true;
}

// The exports must match the types the host binds them to.
static_assert(
    std::is_same_v<decltype(&GetOperationInformation), TessorelPlugin::GetOperationInformationFunction>);
static_assert(std::is_same_v<decltype(&InvokeOperationType1), TessorelPlugin::InvokeOperationType1Function>);
static_assert(std::is_same_v<decltype(&InvokeOperationType3), TessorelPlugin::InvokeOperationType3Function>);
