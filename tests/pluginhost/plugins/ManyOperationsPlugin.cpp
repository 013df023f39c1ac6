// A test plug-in of interface version 258 with 150 operations of type code 1, more than the menu holds for
// one plug-in. Each logs its number when it runs (TestLog).
#include "pluginapi/PluginExports.h"

#include "shared/TestPluginDescription.h"

#include <string>
#include <vector>

namespace
{
using namespace TessorelPlugin;

constexpr int kOperationCount = 150;
std::string g_log;

// "Op 0" to "Op 149", each taking any number of meshes.
const std::vector<std::string> kNames = []
{
    std::vector<std::string> names;
    for (int i = 0; i < kOperationCount; ++i)
        names.push_back("Op " + std::to_string(i));
    return names;
}();
const std::vector<TestPlugin::SOperation> kOperations = []
{
    std::vector<TestPlugin::SOperation> operations;
    for (const std::string& name : kNames)
        operations.push_back({name.c_str(), -1, -1, 1, 1});
    return operations;
}();
} // namespace

const TestPlugin::SDescription TestPlugin::kDescription = {
    "Many Operations Test", "Offers 150 operations.\r\n", kOperations.data(), kOperationCount};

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
