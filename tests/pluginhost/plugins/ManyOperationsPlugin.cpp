// A test plug-in of interface version 258 with 150 operations of type code 1, more than the menu holds for
// one plug-in. Each logs its number when it runs (TestLog).
#include "pluginapi/PluginExports.h"

#include <string>

namespace
{
using namespace TessorelPlugin;

constexpr std::int32_t kOperationCount = 150;
std::string g_log;
} // namespace

TESSOREL_PLUGIN_EXPORT std::int32_t GetPluginVersion()
{
    return kInterfaceVersion;
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginName()
{
    return "Many Operations Test";
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginInformation()
{
    return "Offers 150 operations.\r\n";
}

TESSOREL_PLUGIN_EXPORT std::int32_t GetNumberOfOperations()
{
    return kOperationCount;
}

TESSOREL_PLUGIN_EXPORT bool GetOperationInformation(std::int32_t index, CPluginOperation* operation)
{
    if (index < 0 || index >= kOperationCount || operation == nullptr)
        return false;
    operation->name = ("Op " + std::to_string(index)).c_str();
    operation->minItems = -1;
    operation->maxItems = -1;
    operation->type = 1;
    operation->meshesOnly = 1;
    operation->allowDuplicates = 0;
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

TESSOREL_PLUGIN_EXPORT const char* TestLog()
{
    return g_log.c_str();
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType1(std::int32_t, Vector<LANDMARKPOINTS>*, ITessorelApp*)
{
    return false;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType2(std::int32_t operation, Vector<MESH>*, ITessorelApp*)
{
    g_log += "ran " + std::to_string(operation) + "\n";
    return true;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType3(std::int32_t, Vector<MESH>*, Vector<LANDMARKPOINTS>*,
                                                 ITessorelApp*)
{
    return false;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType4(std::int32_t, Vector<MESH>*, Vector<LANDMARKPOINTS>*,
                                                 ITessorelApp*)
{
    return false;
}
