#pragma once

// Checks that the records a plug-in hands over hold what their counts claim before anything reads them.
// Every array of a record comes from the array form of `new` of the run-time library both sides share:
// an array of records with a destructor (POINT, MESH, LANDMARKPOINTS) carries its element count in front
// of its first element, and the allocator knows the size of every other (MESHPOINT, TRIANGLE, char). A
// count beyond that would read past the array, so such a record is refused whole.

#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"
#include "pluginapi/String.h"

#include <string>

namespace PluginRecordBounds
{

// Whether the text's count lies within its array (an empty text, or a negative count, holds nothing to
// read and passes). Out: why - what is wrong, for a message ("the text: the count 90 exceeds the 24 elements
// of the array").
bool HoldsCount(const TessorelPlugin::String& text, std::string& why);

// Whether the mesh's points, triangles and name hold their counts.
bool HoldsCounts(const TessorelPlugin::MESH& mesh, std::string& why);

// Whether the point list and every point's name hold their counts.
bool HoldsCounts(const TessorelPlugin::Vector<TessorelPlugin::POINT>& points, std::string& why);

// Whether the set's points (with their names) and its name hold their counts.
bool HoldsCounts(const TessorelPlugin::LANDMARKPOINTS& set, std::string& why);

} // namespace PluginRecordBounds
