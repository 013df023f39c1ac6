#pragma once

// The exports by which a test plug-in of interface version 258 describes itself (version, name,
// information, operations) and answers the two item calls with false, shared by the test plug-ins that
// describe themselves the ordinary way. A plug-in that uses them links TestPluginDescription.cpp and
// defines TestPlugin::kDescription; its invoke functions stay its own.

#include <cstdint>

namespace TestPlugin
{

// One operation as GetOperationInformation hands it to the host.
struct SOperation
{
    const char* name = "";
    std::int32_t minItems = 1;
    std::int32_t maxItems = -1;
    std::int32_t type = 1;
    std::uint8_t meshesOnly = 0;
    std::uint8_t allowDuplicates = 0;
};

struct SDescription
{
    const char* name;        // GetPluginName
    const char* information; // GetPluginInformation, lines ending in CR LF
    const SOperation* operations;
    std::int32_t operationCount;
};

// Defined by the plug-in.
extern const SDescription kDescription;

} // namespace TestPlugin
