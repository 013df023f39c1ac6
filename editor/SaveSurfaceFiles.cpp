/*
 * Writes a surface and its landmarks as two files side by side. The checks that need no disk come
 * first, then the mesh, then the landmarks, so the returned value tells how far the work got. The
 * format class writes the mesh itself, while the landmarks are first put into a stream in memory
 * and then go to disk in one call.
 */
#include "editor/SaveSurfaceFiles.h"

#include "landmarks/CLandmarkData.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CStlFile.h"
#include "toolbox/WriteWholeFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace
{
std::string LowerExtension(const std::string& path)
{
    // Takes the part from the last dot on: "Red.PLY" gives ".ply" in the end, "red.ply.corr" gives
    // ".corr", and a name without a dot gives an empty string.
    std::string extension = std::filesystem::path(path).extension().string();
    // std::tolower is undefined for negative values, which a plain char can hold, hence the
    // unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool SaveMesh(const std::string& extension, const std::string& path, const CMesh& mesh, std::string& error)
{
    const CProgressManager progress;
    if (extension == ".ply")
        return CPlyFile().Save(path, mesh, progress, error);
    if (extension == ".stl")
        return CStlFile().Save(path, mesh, progress, error);
    // OBJ needs no test here because the caller has already turned other extensions away.
    return CObjFile().Save(path, mesh, progress, error);
}
} // namespace

ESurfaceSave SaveSurfaceFiles(const std::string& path, const CMesh& mesh, const CLandmarkData& landmarks,
                              std::string& error)
{
    const std::string extension = LowerExtension(path);
    if (extension != ".ply" && extension != ".stl" && extension != ".obj")
    {
        error = path + ": only .ply, .stl and .obj surfaces can be written.";
        return ESurfaceSave::UnknownExtension;
    }
    if (mesh.GetVertexCount() == 0)
    {
        error = path + ": there is no surface to write.";
        return ESurfaceSave::EmptyMesh;
    }
    if (!SaveMesh(extension, path, mesh, error))
        return ESurfaceSave::MeshFailed;
    const std::string corrPath = path + ".corr";
    Toolbox::CMemoryFile stream;
    if (!landmarks.Write(stream))
    {
        error = corrPath + ": the landmarks could not be written.";
        return ESurfaceSave::LandmarksFailed;
    }
    // After the write, the stream's position is the number of bytes to store.
    if (!WriteWholeFile(corrPath, {stream.GetBuffer(), static_cast<std::size_t>(stream.Tell())}, error))
        return ESurfaceSave::LandmarksFailed;
    return ESurfaceSave::Saved;
}
