#pragma once

#include <string>

class CLandmarkData;
class CMesh;

// What SaveSurfaceFiles achieved.
enum class ESurfaceSave
{
    Saved,            // the mesh file and its ".corr" file were written
    UnknownExtension, // the extension is not .ply, .stl or .obj: nothing was written
    EmptyMesh,        // the mesh has no vertex: nothing was written
    MeshFailed,       // the mesh file could not be written: nothing was written
    LandmarksFailed   // the mesh file was written, its ".corr" file was not
};

// Writes mesh to path in the format its extension names (".ply", ".stl", ".obj", compared in lower case)
// and landmarks as a landmark data stream to path + ".corr" (red.ply gives red.ply.corr). Each file goes
// through a temporary file beside it that replaces the target only when complete, so a failed write
// leaves any earlier file as it was. A mesh without vertices is no surface: no file is written.
// Out: error - for a failure, one sentence naming the file.
ESurfaceSave SaveSurfaceFiles(const std::string& path, const CMesh& mesh, const CLandmarkData& landmarks,
                              std::string& error);
