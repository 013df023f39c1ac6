/*
 * Answers the host's descriptive calls by reading the linking plug-in's constant kDescription, so
 * the exports keep no state of their own.
 */
#include "TestPluginDescription.h"

#include "pluginapi/PluginExports.h"

TESSOREL_PLUGIN_EXPORT std::int32_t GetPluginVersion()
{
    // Taken from the interface header, not kDescription, so a plug-in cannot set its own version
    // here.
    return TessorelPlugin::kInterfaceVersion;
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginName()
{
    return TestPlugin::kDescription.name;
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginInformation()
{
    return TestPlugin::kDescription.information;
}

TESSOREL_PLUGIN_EXPORT std::int32_t GetNumberOfOperations()
{
    return TestPlugin::kDescription.operationCount;
}

TESSOREL_PLUGIN_EXPORT bool GetOperationInformation(std::int32_t index, CPluginOperation* operation)
{
    const TestPlugin::SDescription& description = TestPlugin::kDescription;
    // With operationCount 2, indexes 0 and 1 pass; -1, 2 or a null operation return false before
    // anything is written.
    if (index < 0 || index >= description.operationCount || operation == nullptr)
        return false;
    const TestPlugin::SOperation& info = description.operations[index];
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
