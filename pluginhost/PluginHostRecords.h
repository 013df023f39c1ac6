#pragma once

// Conversions between the program's meshes and landmark data and the plug-in records. Records coming
// from a plug-in are untrusted: they are read only within their counts and refused whole when they do not
// describe a valid mesh or point list.

#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"

#include <string>

class CLandmarkData;
class CMesh;
struct CMeshFileData;
class CNamedPointSet;

namespace PluginHostRecords
{

// A plug-in MESH as a coloured CMesh (colours scaled by 255, clamped to 0..255, truncated; the record's
// normals are not used), brought up to date (normals, bounds) unless update is false (a mesh that is only
// stored needs no update). Refused (false, mesh cleared): no points or no triangles, a negative count,
// null data with a count, a non-finite coordinate or a triangle index outside the points.
bool ConvertPluginMesh(const TessorelPlugin::MESH& record, CMesh& mesh, bool update = true);
// The same refusals and colours, as decoded mesh data (what a mesh file writer takes) without building a
// mesh. Refused: false, data empty.
bool ConvertPluginMesh(const TessorelPlugin::MESH& record, CMeshFileData& data);

// Why ConvertPluginMesh refuses the record, in words that follow "the mesh was not taken: " ("it has 4
// points but no triangles", "triangle 2 uses the point index 7, and the mesh has 4 points (indices 0 to
// 3)", "the point of index 3 has a coordinate that is not a finite number"); "" when it takes the
// record. Triangles count from 1. Reads within the counts.
std::string WhyMeshRefused(const TessorelPlugin::MESH& record);

// Whether the record holds nothing: no points and no triangles (counts 0 or storage null), which a caller
// may take as no mesh at all.
bool IsEmptyMesh(const TessorelPlugin::MESH& record);

// Why ConvertPluginPoints refuses the points, in the same form ("the point count is -2", "point 3 (named
// "12") has a coordinate that is not a finite number", points counted from 1); "" when it takes them.
std::string WhyPointsRefused(const TessorelPlugin::Vector<TessorelPlugin::POINT>& points);

// A plug-in point list as landmark data: one landmark point (reused when one lies exactly there) and one
// single-point primitive per POINT, with its missing and missing-symmetry flags. Refused (false, data
// untouched): no points, a negative count, null data with a count, or a present point with a non-finite
// coordinate.
bool ConvertPluginPoints(const TessorelPlugin::Vector<TessorelPlugin::POINT>& points, CLandmarkData& data);

// A program mesh as a plug-in MESH: positions, vertex normals (normalised, zero stays zero), colours of
// the current colour set / 255 (or 1.0, 128/255, 64/255 when the mesh has none), triangles; the name and
// item id given. The mesh's vertex normals must be up to date.
void FillPluginMesh(const CMesh& mesh, const std::string& name, int itemId, TessorelPlugin::MESH& record);

// An extracted point set as a plug-in LANDMARKPOINTS: each point's missing and second flags, position,
// extracted normal (zero when the set carries none for it) and name; the set's name and item id given.
void FillPluginPoints(const CNamedPointSet& points, const std::string& name, int itemId,
                      TessorelPlugin::LANDMARKPOINTS& record);

} // namespace PluginHostRecords
