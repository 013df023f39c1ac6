#include "toolbox/CPlyFile.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshFileData.h"
#include "toolbox/CTextScanner.h"
#include "toolbox/MeshFileSupport.h"
#include "toolbox/PlyAsciiBody.h"
#include "toolbox/PlyBinaryBody.h"
#include "toolbox/PlyHeader.h"
#include "toolbox/TextStream.h"

#include <utility>
#include <vector>

namespace
{

constexpr int kProgressSteps = 4;

// Colours are written for a coloured mesh that has a colour set to take them from.
bool HasColors(const CMesh& mesh)
{
    return mesh.IsColored() && mesh.GetColorSetCount() > 0;
}

void WriteHeader(Toolbox::CGenericFile& file, const CMesh& mesh, std::size_t triangleCount)
{
    Toolbox::WriteTextLine(file, "ply");
    Toolbox::WriteTextWord(file, file.IsLittleEndian() ? "format binary_little_endian"
                                                       : "format binary_big_endian");
    Toolbox::WriteTextLine(file, "1.0");
    Toolbox::WriteTextLine(file, "comment Created by Pembrick's PLY file interface");
    Toolbox::WriteTextLine(file, "element vertex " + std::to_string(mesh.GetVertexCount()));
    Toolbox::WriteTextLine(file, "property float x");
    Toolbox::WriteTextLine(file, "property float y");
    Toolbox::WriteTextLine(file, "property float z");
    if (HasColors(mesh))
    {
        Toolbox::WriteTextLine(file, "property uchar red");
        Toolbox::WriteTextLine(file, "property uchar green");
        Toolbox::WriteTextLine(file, "property uchar blue");
    }
    Toolbox::WriteTextLine(file, "element face " + std::to_string(triangleCount));
    Toolbox::WriteTextLine(file, "property list uchar int vertex_indices");
    Toolbox::WriteTextLine(file, "end_header");
}

// Vertices, then triangles (the byte 3 and three 32-bit corners); stops at the first failed write.
template <typename Stream> bool WriteBody(Stream& file, const CMesh& mesh, const std::vector<int>& triangles)
{
    const bool colored = HasColors(mesh);
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
    {
        const Toolbox::CPoint<float>& p = mesh.GetVertex(i);
        const float xyz[3] = {p.x, p.y, p.z};
        if (!file.WriteFloatArray(xyz, 3))
            return false;
        if (colored && !file.WriteUCharArray(mesh.GetVertexColor(i), 3))
            return false;
    }
    const unsigned char three = 3;
    for (int j : triangles)
    {
        const TRI& triangle = mesh.GetTriangle(j);
        const unsigned corners[3] = {static_cast<unsigned>(triangle.GetVertex(0)),
                                     static_cast<unsigned>(triangle.GetVertex(1)),
                                     static_cast<unsigned>(triangle.GetVertex(2))};
        if (!file.WriteUChar(&three) || !file.WriteUIntArray(corners, 3))
            return false;
    }
    return true;
}

bool WriteStaged(Toolbox::CGenericFile& file, const CMesh& mesh, const std::vector<int>& triangles)
{
    const bool colored = HasColors(mesh);
    const std::uint64_t size =
        std::uint64_t(mesh.GetVertexCount()) * (colored ? 15 : 12) + std::uint64_t(triangles.size()) * 13;
    if (size >= 0xFFFFFFFFull)
        return false;
    Toolbox::CMemoryFile body;
    body.SetLittleEndian(file.IsLittleEndian());
    if (size > 0 && !body.Grow(static_cast<unsigned>(size)))
        return false;
    if (!WriteBody(body, mesh, triangles))
        return false;
    return file.WriteUCharArray(body.GetBuffer(), static_cast<unsigned>(body.Tell()));
}

// Header and body of the data already staged in memory.
bool Decode(const CStagedBytes& bytes, const std::string& name, CMeshFileData& data, PlyFormat& format,
            std::size_t& consumed, std::string& error)
{
    const char* text = reinterpret_cast<const char*>(bytes.data);
    Toolbox::CTextScanner scanner(text, bytes.size);
    PlyHeader header;
    if (!ParsePlyHeader(scanner, name, header, error))
        return false;
    const std::size_t bodySize = bytes.size - header.bodyOffset;
    format = header.format;
    if (header.format == PlyFormat::Ascii)
    {
        if (!DecodePlyAsciiBody(header, scanner, bodySize, name, data, error))
            return false;
        consumed = scanner.GetOffset();
        return true;
    }
    std::size_t bodyConsumed = 0;
    if (!DecodePlyBinaryBody(header, bytes.data + header.bodyOffset, bodySize, name, data, bodyConsumed,
                             error))
        return false;
    consumed = header.bodyOffset + bodyConsumed;
    return true;
}

} // namespace

CPlyFile::CPlyFile() = default;

CPlyFile::~CPlyFile() = default;

bool CPlyFile::Write(Toolbox::CGenericFile& file, const CMesh& mesh, bool buffered,
                     const CProgressManager& progress, std::string& error)
{
    progress.SetText("Writing PLY file...");
    progress.SetProgress(1, kProgressSteps);
    const std::vector<int> triangles = GetWritableTriangles(mesh);
    WriteHeader(file, mesh, triangles.size());
    progress.SetProgress(2, kProgressSteps);
    bool ok;
    if (auto* memory = dynamic_cast<Toolbox::CMemoryFile*>(&file))
        ok = WriteBody(*memory, mesh, triangles);
    else if (buffered)
        ok = WriteStaged(file, mesh, triangles);
    else
        ok = WriteBody(file, mesh, triangles);
    progress.SetProgress(3, kProgressSteps);
    progress.SetProgress(4, kProgressSteps);
    if (!ok)
        error = GetStreamDisplayName(file, "PLY data") + ": the mesh could not be written";
    return ok;
}

bool CPlyFile::Read(Toolbox::CGenericFile& file, CMesh& mesh, bool /*buffered*/,
                    const CProgressManager& progress, std::string& error)
{
    progress.SetText("Reading PLY file...");
    progress.SetProgress(1, kProgressSteps);
    const std::string name = GetStreamDisplayName(file, "PLY data");
    Toolbox::CMemoryFile staging;
    CStagedBytes bytes;
    CMeshFileData data;
    PlyFormat format = PlyFormat::Ascii;
    std::size_t consumed = 0;
    progress.SetProgress(2, kProgressSteps);
    if (!StageStream(file, name, staging, bytes, error) ||
        !Decode(bytes, name, data, format, consumed, error))
    {
        progress.SetProgress(4, kProgressSteps);
        return false;
    }
    progress.SetProgress(3, kProgressSteps);
    staging.Close();
    if (!StoreMeshFileData(std::move(data), mesh))
    {
        progress.SetProgress(4, kProgressSteps);
        error = name + ": the decoded mesh is inconsistent and was not stored";
        return false;
    }
    SkipStaged(file, bytes, consumed);
    if (format != PlyFormat::Ascii)
        file.SetLittleEndian(format == PlyFormat::BinaryLittleEndian);
    progress.SetProgress(4, kProgressSteps);
    error = GetDroppedFacesNote(name, data.droppedFaces);
    mesh.Update(progress);
    return true;
}

bool CPlyFile::Save(const std::string& path, const CMesh& mesh, const CProgressManager& progress,
                    std::string& error)
{
    return SaveWholeFile(
        *this, path,
        [&](Toolbox::CFile& file, std::string& writeError)
        { return Write(file, mesh, true, progress, writeError); },
        error);
}

bool CPlyFile::Load(const std::string& path, CMesh& mesh, const CProgressManager& progress,
                    std::string& error)
{
    m_fileName.clear();
    m_directory.clear();
    const bool ok = LoadWholeFile(
        *this, path,
        [&](Toolbox::CFile& file, std::string& readError)
        { return Read(file, mesh, true, progress, readError); },
        error);
    if (ok)
        SplitMeshFilePath(path, m_fileName, m_directory);
    return ok;
}
