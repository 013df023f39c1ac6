// A test plug-in of interface version 258 that exports every function and describes one operation of
// each type.
#include "pluginapi/PluginExports.h"

#include "shared/TestPluginDescription.h"

namespace
{

// The fourth value of each row is the type code, which counts from 0 while the export names count
// from 1. Code 0 therefore runs InvokeOperationType1 and code 3 runs InvokeOperationType4, so the
// four rows reach each invoke export once.
const TestPlugin::SOperation kOperations[] = {
    {"Measure landmarks", 1, -1, 0, 0, 1},
    {"Smooth meshes", 1, 2, 1, 1, 0},
    {"Transfer landmarks", 2, -1, 2, 0, 0},
    {"Project primitives", 1, 1, 3, 1, 1},
};

} // namespace

// The count is derived from the array, here 4, so a row added to the table is counted without a
// second edit.
const TestPlugin::SDescription TestPlugin::kDescription = {
    "Complete Test Plugin", "A plug-in for the loader tests.\r\nIt describes four operations.\r\n",
    kOperations, sizeof(kOperations) / sizeof(kOperations[0])};

// Reads none of its arguments and reports success, so the host sees an operation that worked and
// changed nothing.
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

// The meshes come before the point sets in the parameter list, and the host's call relies on that
// order.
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
static_assert(std::is_same_v<decltype(&InvokeOperationType1), TessorelPlugin::InvokeOperationType1Function>);
// A parameter changed on either side stops the build here, instead of the host calling through a
// function type that does not fit.
static_assert(std::is_same_v<decltype(&InvokeOperationType3), TessorelPlugin::InvokeOperationType3Function>);
