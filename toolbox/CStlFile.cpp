#include "toolbox/CStlFile.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshFileData.h"
#include "toolbox/FindStrayVertices.h"
#include "toolbox/MeshFileSupport.h"
#include "toolbox/StlDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

// One channel of the colour word: the mean of the three corners' bytes reduced to 5 bits.
unsigned FiveBitChannel(const CMesh& mesh, const TRI& triangle, int channel)
{
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k)
        sum += mesh.GetVertexColor(triangle.GetVertex(k))[channel];
    const float mean = sum / 3.0f;
    return static_cast<unsigned>(std::clamp(mean / 255.0f * 31.0f + 0.5f, 0.0f, 31.0f));
}

std::uint16_t ColorWord(const CMesh& mesh, const TRI& triangle)
{
    if (!mesh.IsColored() || mesh.GetColorSetCount() == 0)
        return 0;
    return static_cast<std::uint16_t>(0x8000 | FiveBitChannel(mesh, triangle, 0) << 10 |
                                      FiveBitChannel(mesh, triangle, 1) << 5 |
                                      FiveBitChannel(mesh, triangle, 2));
}

void WriteFacets(Toolbox::CMemoryFile& file, const CMesh& mesh, const std::vector<int>& triangles)
{
    char header[kStlHeaderSize];
    std::memset(header, ' ', sizeof header);
    std::memcpy(header, kStlCommonLayoutText, sizeof kStlCommonLayoutText - 1);
    const int count = static_cast<int>(triangles.size());
    file.WriteCharArray(header, sizeof header);
    file.WriteInt(&count);
    for (int j : triangles)
    {
        const TRI& triangle = mesh.GetTriangle(j);
        const Toolbox::CPoint<float>& a = mesh.GetVertex(triangle.GetVertex(0));
        const Toolbox::CPoint<float>& b = mesh.GetVertex(triangle.GetVertex(1));
        const Toolbox::CPoint<float>& c = mesh.GetVertex(triangle.GetVertex(2));
        Toolbox::CVector<float> normal;
        normal.SetTriangleNormal(a, b, c);
        // Finite corners far apart can still overflow the cross product: such a facet gets no normal.
        if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
            normal = Toolbox::CVector<float>(0.0f, 0.0f, 0.0f);
        // A facet's normal is a unit vector; the length is taken in double, as a tiny facet's squares
        // underflow in float.
        const double length = std::sqrt(double(normal.x) * normal.x + double(normal.y) * normal.y +
                                        double(normal.z) * normal.z);
        if (length > 0.0)
            normal = Toolbox::CVector<float>(float(normal.x / length), float(normal.y / length),
                                             float(normal.z / length));
        const float values[12] = {normal.x, normal.y, normal.z, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
        const std::uint16_t word = ColorWord(mesh, triangle);
        file.WriteFloatArray(values, 12);
        file.WriteUShort(&word);
    }
}

// STL holds nothing but facets: a mesh without triangles would lose its vertices, and the reader refuses
// a file without facets, so such a mesh is not written.
bool RefuseMeshWithoutTriangles(const std::vector<int>& triangles, const std::string& name,
                                std::string& error)
{
    if (!triangles.empty())
        return false;
    error = name + ": the mesh has no triangles, and an STL file holds nothing but triangles; save a mesh "
                   "without triangles as PLY or OBJ to keep its vertices";
    return true;
}

} // namespace

CStlFile::CStlFile() = default;

CStlFile::~CStlFile() = default;

bool CStlFile::Write(Toolbox::CGenericFile& file, const CMesh& mesh, bool /*buffered*/,
                     const CProgressManager& /*progress*/, std::string& error)
{
    const std::vector<int> triangles = GetWritableTriangles(mesh);
    if (RefuseMeshWithoutTriangles(triangles, GetStreamDisplayName(file, "STL data"), error) ||
        RefuseNonFiniteMesh(mesh, GetStreamDisplayName(file, "STL data"), error))
        return false;
    const std::uint64_t size = kStlHeaderSize + 4 + std::uint64_t(triangles.size()) * kStlFacetSize;
    if (auto* memory = dynamic_cast<Toolbox::CMemoryFile*>(&file))
    {
        WriteFacets(*memory, mesh, triangles);
        return true;
    }
    Toolbox::CMemoryFile staging;
    staging.SetLittleEndian(file.IsLittleEndian());
    if (size < 0xFFFFFFFFull && staging.Grow(static_cast<unsigned>(size)))
    {
        WriteFacets(staging, mesh, triangles);
        if (file.WriteUCharArray(staging.GetBuffer(), static_cast<unsigned>(staging.Tell())))
            return true;
    }
    error = GetStreamDisplayName(file, "STL data") + ": the mesh could not be written";
    return false;
}

namespace
{

// Reads a whole STL stream into mesh. Positions that are not finite (beyond single precision included) are
// left out with the triangles that use them (DropNonFiniteGeometry), so that every mesh read can be written
// again; what was left out or looks wrong is said in the note left in error.
bool ReadStlStream(Toolbox::CGenericFile& file, CMesh& mesh, const CProgressManager& /*progress*/,
                   std::string& error)
{
    const std::string name = GetStreamDisplayName(file, "STL data");
    Toolbox::CMemoryFile staging;
    CStagedBytes bytes;
    CMeshFileData data;
    if (!StageStream(file, name, staging, bytes, error) ||
        !DecodeStl(bytes.data, bytes.size, file.IsLittleEndian(), name, data, error) ||
        !DropNonFiniteGeometry(data, name, error) || !DropUnusedVertices(data, name, error))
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

bool CStlFile::Read(Toolbox::CGenericFile& file, CMesh& mesh, bool /*buffered*/,
                    const CProgressManager& progress, std::string& error)
{
    return ReadStlStream(file, mesh, progress, error);
}

bool CStlFile::Save(const std::string& path, const CMesh& mesh, const CProgressManager& progress,
                    std::string& error)
{
    std::string fileName, directory;
    SplitMeshFilePath(path, fileName, directory);
    if (RefuseMeshWithoutTriangles(GetWritableTriangles(mesh), fileName, error))
        return false;
    return SaveWholeFile(
        *this, path,
        [&](Toolbox::CFile& file, std::string& writeError)
        { return Write(file, mesh, true, progress, writeError); },
        error);
}

bool CStlFile::Load(const std::string& path, CMesh& mesh, const CProgressManager& progress,
                    std::string& error)
{
    m_fileName.clear();
    m_directory.clear();
    const bool ok = LoadWholeFile(
        *this, path,
        [&](Toolbox::CFile& file, std::string& readError)
        { return ReadStlStream(file, mesh, progress, readError); },
        error);
    if (ok)
        SplitMeshFilePath(path, m_fileName, m_directory);
    return ok;
}
