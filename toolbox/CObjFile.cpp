#include "toolbox/CObjFile.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshFileData.h"
#include "toolbox/FindStrayVertices.h"
#include "toolbox/MeshFileSupport.h"
#include "toolbox/ObjDecoder.h"

#include <charconv>
#include <utility>
#include <vector>

namespace
{

// Appends value as printf "%1.7f" would.
char* AppendFixed(char* out, char* end, double value)
{
    return std::to_chars(out, end, value, std::chars_format::fixed, 7).ptr;
}

void WriteLine(Toolbox::CMemoryFile& file, const char* begin, char* end)
{
    *end++ = '\r';
    *end++ = '\n';
    file.WriteCharArray(begin, static_cast<unsigned>(end - begin));
}

// Writes the whole text into file (a memory file, so no write can fail but for memory).
void WriteText(Toolbox::CMemoryFile& file, const CMesh& mesh, const std::vector<int>& triangles)
{
    const char kTitle[] = "# Created Using Pembrick's OBJ Interface\r\ng default\r\n";
    file.WriteCharArray(kTitle, sizeof kTitle - 1);
    // Large enough for three fixed-point doubles of up to 309 integer digits.
    char line[1024];
    char* const end = line + sizeof line - 2;
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
    {
        const Toolbox::CPoint<float>& p = mesh.GetVertex(i);
        char* out = line;
        *out++ = 'v';
        for (float coordinate : {p.x, p.y, p.z})
        {
            *out++ = ' ';
            out = AppendFixed(out, end, coordinate);
        }
        WriteLine(file, line, out);
    }
    for (int j : triangles)
    {
        const TRI& triangle = mesh.GetTriangle(j);
        char* out = line;
        *out++ = 'f';
        for (int k = 0; k < 3; ++k)
        {
            *out++ = ' ';
            out = std::to_chars(out, end, triangle.GetVertex(k) + 1).ptr;
        }
        WriteLine(file, line, out);
    }
}

// A file without vertex lines reads as no mesh, so a mesh without vertices is not written.
bool RefuseEmptyMesh(const CMesh& mesh, const std::string& name, std::string& error)
{
    if (mesh.GetVertexCount() > 0)
        return false;
    error = name + ": the mesh has no vertices, and an OBJ file without vertices holds no mesh";
    return true;
}

} // namespace

CObjFile::CObjFile() = default;

CObjFile::~CObjFile() = default;

bool CObjFile::Write(Toolbox::CGenericFile& file, const CMesh& mesh, bool /*buffered*/,
                     const CProgressManager& /*progress*/, std::string& error)
{
    if (RefuseEmptyMesh(mesh, GetStreamDisplayName(file, "OBJ data"), error) ||
        RefuseNonFiniteMesh(mesh, GetStreamDisplayName(file, "OBJ data"), error))
        return false;
    const std::vector<int> triangles = GetWritableTriangles(mesh);
    if (auto* memory = dynamic_cast<Toolbox::CMemoryFile*>(&file))
    {
        WriteText(*memory, mesh, triangles);
        return true;
    }
    Toolbox::CMemoryFile staging;
    staging.SetLittleEndian(file.IsLittleEndian());
    WriteText(staging, mesh, triangles);
    if (file.WriteUCharArray(staging.GetBuffer(), static_cast<unsigned>(staging.Tell())))
        return true;
    error = GetStreamDisplayName(file, "OBJ data") + ": the mesh could not be written";
    return false;
}

namespace
{

// Reads a whole OBJ stream into mesh. Positions that are not finite (beyond single precision included) are
// left out with the triangles that use them (DropNonFiniteGeometry), so that every mesh read can be written
// again; what was left out or looks wrong is said in the note left in error.
bool ReadObjStream(Toolbox::CGenericFile& file, CMesh& mesh, const CProgressManager& /*progress*/,
                   std::string& error)
{
    const std::string name = GetStreamDisplayName(file, "OBJ data");
    Toolbox::CMemoryFile staging;
    CStagedBytes bytes;
    CMeshFileData data;
    if (!StageStream(file, name, staging, bytes, error) ||
        !DecodeObjText(reinterpret_cast<const char*>(bytes.data), bytes.size, name, data, error) ||
        !DropNonFiniteGeometry(data, name, error))
        return false;
    FindStrayVertices(data);
    staging.Close();
    if (!StoreMeshFileData(std::move(data), mesh))
    {
        error = name + ": the decoded mesh is inconsistent and was not stored";
        return false;
    }
    mesh.SetColored(true);
    SkipStaged(file, bytes, bytes.size);
    error = GetLeftOutNote(name, data);
    mesh.Update(CProgressManager());
    return true;
}

} // namespace

bool CObjFile::Read(Toolbox::CGenericFile& file, CMesh& mesh, bool /*buffered*/,
                    const CProgressManager& progress, std::string& error)
{
    return ReadObjStream(file, mesh, progress, error);
}

bool CObjFile::Save(const std::string& path, const CMesh& mesh, const CProgressManager& progress,
                    std::string& error)
{
    std::string fileName, directory;
    SplitMeshFilePath(path, fileName, directory);
    if (RefuseEmptyMesh(mesh, fileName, error))
        return false;
    return SaveWholeFile(
        *this, path,
        [&](Toolbox::CFile& file, std::string& writeError)
        { return Write(file, mesh, true, progress, writeError); },
        error);
}

bool CObjFile::Load(const std::string& path, CMesh& mesh, const CProgressManager& progress,
                    std::string& error)
{
    m_fileName.clear();
    m_directory.clear();
    const bool ok = LoadWholeFile(
        *this, path,
        [&](Toolbox::CFile& file, std::string& readError)
        { return ReadObjStream(file, mesh, progress, readError); },
        error);
    if (ok)
        SplitMeshFilePath(path, m_fileName, m_directory);
    return ok;
}
