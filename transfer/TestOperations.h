#pragma once

#include "pluginapi/ITessorelApp.h"
#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"

// The test operations 0 to 5: each exercises the host interface with simple data. Inputs belong to the
// host and are not changed; records built here are freed after the host call that received them.

// Shows "Plugin Result:\r\n" followed by a line with the number of landmark sets and a line with the
// number of meshes, each only when there are any. Always true.
bool ShowTestMessage(const TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                     const TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                     TessorelPlugin::ITessorelApp* app);

// Shows the average landmark set and a randomly coloured copy of the first mesh in pane C, reporting
// status and progress (0..3 of 3) before each step.
// Returns false on a cancel (at once, calling nothing further) or when the average or ShowResult fails.
bool TestLoadIntoPaneC(const TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                       const TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                       TessorelPlugin::ITessorelApp* app);

// As TestLoadIntoPaneC, but adds the result to the project as "Plugin Result", then writes the text
// files "Plugin Result.txt" and "test.txt" into the plug-in's folder (each under a new name where a file
// of that name is there: an earlier one is kept) and imports both by the full path written. The
// files are written even after a failed host call; later host calls are skipped once one fails.
// Returns false on a cancel, a failed host call, or when the files cannot be written (told to the user).
bool TestLoadIntoDatabase(const TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                          const TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                          TessorelPlugin::ITessorelApp* app);

// Averages the landmark sets point by point. The output has as many points as the first set; point i is
// the mean of the present (not missing) points i of all sets that have one, and is missing when none
// has. Names stay empty, normals 0.
// Returns false, leaving points untouched, when there are no sets.
bool AverageLandmarkSets(const TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                         TessorelPlugin::Vector<TessorelPlugin::POINT>& points);

// Colours every vertex from the program's 15-bit generator seeded with 1000: red, green and blue of each
// vertex in turn, each value / 32767, so the same mesh always gets the same colours. Always true.
bool RandomizeVertexColours(TessorelPlugin::MESH& mesh);
