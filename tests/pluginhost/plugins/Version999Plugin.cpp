// A test plug-in that reports an interface version no host knows (999) and announces two operations.
#include "pluginapi/PluginExports.h"

// The other exports answer normally, so the version number is what marks this plug-in as unknown.
TESSOREL_PLUGIN_EXPORT std::int32_t GetPluginVersion()
{
    return 999;
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginName()
{
    return "Future Plugin";
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginInformation()
{
    return "Written for a later program.\r\n";
}

TESSOREL_PLUGIN_EXPORT std::int32_t GetNumberOfOperations()
{
    return 2;
}

// Ignores the index and fills in only the name, so the other fields keep what the caller put
// there. The record must not be null.
TESSOREL_PLUGIN_EXPORT bool GetOperationInformation(std::int32_t, CPluginOperation* operation)
{
    operation->name = "Future operation";
    return true;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType1(std::int32_t,
                                                 TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>*,
                                                 TessorelPlugin::ITessorelApp*)
{
    return true;
}
