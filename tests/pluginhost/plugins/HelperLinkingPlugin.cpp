// A test plug-in whose name comes from a helper library it links (PluginHelper), found by its run path.
#include "pluginapi/PluginExports.h"

extern "C" const char* PluginHelperName();

TESSOREL_PLUGIN_EXPORT std::int32_t GetPluginVersion()
{
    return TessorelPlugin::kInterfaceVersion;
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginName()
{
    return PluginHelperName();
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginInformation()
{
    return "Links a helper library.\r\n";
}

TESSOREL_PLUGIN_EXPORT std::int32_t GetNumberOfOperations()
{
    return 0;
}
