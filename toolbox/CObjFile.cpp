#include "toolbox/CObjFile.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshFileData.h"
#include "toolbox/FindStrayVertices.h"
#include "toolbox/MeshFileSupport.h"
#include "toolbox/ObjDecoder.h"
#include "toolbox/ObjVertexValues.h"

#include <charconv>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{

// Appends the shortest text that reads back as exactly value ("0.1", "1e-05", "1234567.9"): a value is
// written at the precision it is held, whatever its size.
char* AppendShortest(char* out, char* end, float value)
{
    return std::to_chars(out, end, value).ptr;
}

void WriteLine(Toolbox::CMemoryFile& file, const char* begin, char* end)
{
    *end++ = '\r';
    *end++ = '\n';
    file.WriteCharArray(begin, static_cast<unsigned>(end - begin));
}

// Appends one line of a keyword and values.
void WriteValues(Toolbox::CMemoryFile& file, const char* keyword, std::initializer_list<float> values)
{
    // A float's shortest form takes at most 15 characters ("-1.1754944e-38").
    char line[128];
    char* const end = line + sizeof line - 2;
    char* out = line;
    while (*keyword != '\0')
        *out++ = *keyword++;
    for (float value : values)
    {
        *out++ = ' ';
        out = AppendShortest(out, end, value);
    }
    WriteLine(file, line, out);
}

// Writes the whole text into file (a memory file, so no write can fail but for memory). Texture
// coordinates and normals kept from the mesh's file are written one per vertex, so that every corner
// names its vertex's own ("f 1/1/1 2/2/2 3/3/3").
void WriteText(Toolbox::CMemoryFile& file, const CMesh& mesh, const std::vector<int>& triangles,
               const CVertexFileAttributes* attributes)
{
    const char kTitle[] = "# Created Using Pembrick's OBJ Interface\r\ng default\r\n";
    file.WriteCharArray(kTitle, sizeof kTitle - 1);
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
    {
        const Toolbox::CPoint<float>& p = mesh.GetVertex(i);
        WriteValues(file, "v", {p.x, p.y, p.z});
    }
    const bool texture = attributes != nullptr && !attributes->textureCoordinates.empty();
    const bool normals = attributes != nullptr && !attributes->normals.empty();
    if (texture)
    {
        for (const std::array<float, 2>& uv : attributes->textureCoordinates)
            WriteValues(file, "vt", {uv[0], uv[1]});
    }
    if (normals)
    {
        for (const Toolbox::CVector<float>& n : attributes->normals)
            WriteValues(file, "vn", {n.x, n.y, n.z});
    }
    const char* const separator = texture && normals ? "/" : normals ? "//" : "/";
    char line[128];
    char* const end = line + sizeof line - 2;
    for (int j : triangles)
    {
        const TRI& triangle = mesh.GetTriangle(j);
        char* out = line;
        *out++ = 'f';
        for (int k = 0; k < 3; ++k)
        {
            *out++ = ' ';
            const int index = triangle.GetVertex(k) + 1;
            out = std::to_chars(out, end, index).ptr;
            // "v/t/n", "v/t" or "v//n": every value has the vertex's own index.
            for (int repeat = 0; repeat < (texture ? 1 : 0) + (normals ? 1 : 0); ++repeat)
            {
                for (const char* c = repeat == 0 ? separator : "/"; *c != '\0'; ++c)
                    *out++ = *c;
                out = std::to_chars(out, end, index).ptr;
            }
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
    const CVertexFileAttributes* attributes = mesh.GetFileAttributes();
    if (auto* memory = dynamic_cast<Toolbox::CMemoryFile*>(&file))
    {
        WriteText(*memory, mesh, triangles, attributes);
        return true;
    }
    Toolbox::CMemoryFile staging;
    staging.SetLittleEndian(file.IsLittleEndian());
    WriteText(staging, mesh, triangles, attributes);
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
    CObjVertexValues::FitToTriangles(data);
    DropNonFiniteAttributes(data, "the normals (vn)", "the texture coordinates (vt)");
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
