// A test plug-in of the version-2 interface: it has no GetPluginVersion (so it counts as 256), answers
// null for its name, describes its operations in the version-2 record and exports only
// InvokeOperationType1 and InvokeOperationType2.
#include "pluginapi/PluginExports.h"

namespace
{

const std::int32_t kOperationCount = 2;

} // namespace

TESSOREL_PLUGIN_EXPORT const char* GetPluginName()
{
    return nullptr;
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginInformation()
{
    return "An old plug-in.\r\n";
}

TESSOREL_PLUGIN_EXPORT std::int32_t GetNumberOfOperations()
{
    return kOperationCount;
}

// Operation 0 is valid (type 1); operation 1 needs the missing InvokeOperationType4.
TESSOREL_PLUGIN_EXPORT bool GetOperationInformation(std::int32_t index, CPluginOperationV2* operation)
{
    if (index < 0 || index >= kOperationCount || operation == nullptr)
    {
        return false;
    }
    operation->name = index == 0 ? "Old smoothing" : "Old projection";
    operation->minItems = 2;
    operation->maxItems = 5;
    operation->type = index == 0 ? 1 : 3;
    operation->meshesOnly = 1;
    return true;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType1(std::int32_t,
                                                 std::vector<TessorelPluginVersion2::LANDMARKPOINTS>*,
                                                 TessorelPluginVersion2::ITessorelApp*)
{
    return true;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType2(std::int32_t, std::vector<TessorelPluginVersion2::MESH>*,
                                                 TessorelPluginVersion2::ITessorelApp*)
{
    return true;
}

static_assert(std::is_same_v<decltype(&GetOperationInformation),
                             TessorelPluginVersion2::GetOperationInformationFunction>);
