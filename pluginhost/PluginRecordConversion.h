#pragma once

// Conversions between the current plug-in records and the version-2 forms (interface versions 256 and
// 257). Each builds a complete new record; nothing is shared between the two forms.

#include "pluginapi/CPluginOperation.h"
#include "pluginapi/CPluginOperationV2.h"
#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"
#include "pluginapi/POINT.h"
#include "pluginapi/String.h"
#include "pluginapi/version2/LANDMARKPOINTS.h"
#include "pluginapi/version2/MESH.h"
#include "pluginapi/version2/POINT.h"

#include <string>

namespace PluginRecordConversion
{

// The String's text up to its first NUL, never reading past its `count` elements; "" without storage.
std::string ToStdString(const TessorelPlugin::String& text);

// Current to version 2 (the host's input to a version-2 operation). Points, triangles, names and item
// ids are copied; the POINT flags are dropped.
TessorelPluginVersion2::POINT ToVersion2(const TessorelPlugin::POINT& point);
TessorelPluginVersion2::MESH ToVersion2(const TessorelPlugin::MESH& mesh);
TessorelPluginVersion2::LANDMARKPOINTS ToVersion2(const TessorelPlugin::LANDMARKPOINTS& set);

// Version 2 to current (what a version-2 plug-in hands to the host). POINT flags become 0; names become
// Strings of the text (an empty text gives a String holding only the NUL).
TessorelPlugin::POINT FromVersion2(const TessorelPluginVersion2::POINT& point);
TessorelPlugin::MESH FromVersion2(const TessorelPluginVersion2::MESH& mesh);
TessorelPlugin::LANDMARKPOINTS FromVersion2(const TessorelPluginVersion2::LANDMARKPOINTS& set);

// A version-2 operation description as a current one: allowDuplicates becomes 0.
CPluginOperation FromVersion2(const CPluginOperationV2& operation);

} // namespace PluginRecordConversion
