#pragma once

// The functions a plug-in library exports, looked up by their plain names when the library is loaded.
// A plug-in defines each one with TESSOREL_PLUGIN_EXPORT and is built with hidden visibility, so these
// are its only exports. "bool" is one byte.
//
//   GetPluginVersion        () -> interface version: 258, or 256/257 for the version-2 forms; a library
//                           without it counts as 256
//   GetPluginName           () -> display name; the text belongs to the plug-in, the host copies it
//   GetPluginInformation    () -> multi-line text (lines end in CR LF); the host copies it
//   GetNumberOfOperations   () -> number of operations
//   GetOperationInformation (index, record) -> fills the host's record; true when it was filled
//   CanOpenItem, OpenItem   bound for version 258 and never called; a plug-in answers false
//   InvokeOperationType1..4 (operation, inputs..., host) -> runs operation `operation` (the index given
//                           to GetOperationInformation) on the host's input vectors, valid for the call

#include "pluginapi/CPluginOperation.h"
#include "pluginapi/CPluginOperationV2.h"
#include "pluginapi/ITessorelApp.h"
#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"
#include "pluginapi/PluginLayout.h"
#include "pluginapi/Vector.h"
#include "pluginapi/version2/ITessorelApp.h"
#include "pluginapi/version2/LANDMARKPOINTS.h"
#include "pluginapi/version2/MESH.h"

#include <cstdint>
#include <vector>

// Marks a plug-in's export: plain C name, visible from a library built with -fvisibility=hidden.
#define TESSOREL_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace TessorelPlugin
{

// Interface version of the current records and host interface.
inline constexpr std::int32_t kInterfaceVersion = 258;
// Interface versions of the version-2 forms; 256 is also assumed when GetPluginVersion is missing.
inline constexpr std::int32_t kInterfaceVersion2 = 256;
inline constexpr std::int32_t kInterfaceVersion2Revised = 257;

using GetPluginVersionFunction = std::int32_t (*)();
using GetPluginNameFunction = const char* (*)();
using GetPluginInformationFunction = const char* (*)();
using GetNumberOfOperationsFunction = std::int32_t (*)();
using GetOperationInformationFunction = bool (*)(std::int32_t index, CPluginOperation* operation);
using CanOpenItemFunction = bool (*)();
using OpenItemFunction = bool (*)();
using InvokeOperationType1Function = bool (*)(std::int32_t operation, Vector<LANDMARKPOINTS>* sets,
                                              ITessorelApp* app);
using InvokeOperationType2Function = bool (*)(std::int32_t operation, Vector<MESH>* meshes,
                                              ITessorelApp* app);
using InvokeOperationType3Function = bool (*)(std::int32_t operation, Vector<MESH>* meshes,
                                              Vector<LANDMARKPOINTS>* sets, ITessorelApp* app);
using InvokeOperationType4Function = InvokeOperationType3Function;

} // namespace TessorelPlugin

namespace TessorelPluginVersion2
{

using GetOperationInformationFunction = bool (*)(std::int32_t index, CPluginOperationV2* operation);
using InvokeOperationType1Function = bool (*)(std::int32_t operation, std::vector<LANDMARKPOINTS>* sets,
                                              ITessorelApp* app);
using InvokeOperationType2Function = bool (*)(std::int32_t operation, std::vector<MESH>* meshes,
                                              ITessorelApp* app);
using InvokeOperationType3Function = bool (*)(std::int32_t operation, std::vector<MESH>* meshes,
                                              std::vector<LANDMARKPOINTS>* sets, ITessorelApp* app);
using InvokeOperationType4Function = InvokeOperationType3Function;

} // namespace TessorelPluginVersion2
