/*
 * Turns meshes into binary PLY streams and PLY streams, text or binary, back into meshes. Writing
 * goes through one set of templates that see either a mesh or decoded data behind the same small
 * accessor interface, so record sizes, header and body must agree on which optional values are
 * present and in what order. Reading stages the stream in memory, decodes it into an intermediate
 * structure, cleans that, and touches the target mesh only once decoding has succeeded. The member
 * functions wrap these two paths, adding whole-file handling, the remembered names and the summary
 * of the last read.
 */
#include "toolbox/CPlyFile.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshFileData.h"
#include "toolbox/FindStrayVertices.h"
#include "toolbox/CTextScanner.h"
#include "toolbox/MeshFileSupport.h"
#include "toolbox/PlyAsciiBody.h"
#include "toolbox/PlyBinaryBody.h"
#include "toolbox/PlyHeader.h"
#include "toolbox/TextStream.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace
{

constexpr int kProgressSteps = 4;

// Colours are written for a coloured mesh that has a colour set to take them from.
bool HasColors(const CMesh& mesh)
{
    // Both conditions matter: a mesh may be flagged as coloured while it has no set from which
    // GetVertexColor could take bytes.
    return mesh.IsColored() && mesh.GetColorSetCount() > 0;
}

// What the writer takes from a mesh: its vertices, current colours and the values kept from its file while
// they fit it, and the triangles listed.
struct CMeshSource
{
    // The struct borrows the mesh, the triangle list and the optional arrays, so all of them must
    // outlive the write that uses it.
    const CMesh& mesh;
    const std::vector<int>& triangles;
    const CVertexFileAttributes* attributes; // null when there are none to write
    const CMesh::ColorSet* faceColors;       // null when there are none to write

    std::size_t VertexCount() const { return static_cast<std::size_t>(mesh.GetVertexCount()); }
    std::size_t TriangleCount() const { return triangles.size(); }
    bool Colored() const { return HasColors(mesh); }
    const Toolbox::CPoint<float>& Vertex(std::size_t i) const { return mesh.GetVertex(static_cast<int>(i)); }
    const std::uint8_t* Color(std::size_t i) const { return mesh.GetVertexColor(static_cast<int>(i)); }
    // k counts written triangles and is mapped through the list to the mesh's own index: with
    // triangles = {0, 2}, k = 1 reads mesh triangle 2.
    int Corner(std::size_t k, int c) const { return mesh.GetTriangle(triangles[k]).GetVertex(c); }
    const CVertexFileAttributes* Attributes() const { return attributes; }
    bool FaceColored() const { return faceColors != nullptr; }
    const std::uint8_t* FaceColor(std::size_t k) const
    {
        // Face colours are stored per mesh triangle, so they need the same mapping as Corner;
        // indexing them with k directly would shift the colours after the first triangle left out.
        return (*faceColors)[static_cast<std::size_t>(triangles[k])].data();
    }
};

// What the writer takes from decoded data: everything it holds.
struct CDataSource
{
    const CMeshFileData& data;

    // Never null here, unlike in CMeshSource; absent normals or texture coordinates show as empty
    // arrays instead.
    const CVertexFileAttributes* Attributes() const { return &data.attributes; }
    std::size_t VertexCount() const { return data.vertices.size(); }
    std::size_t TriangleCount() const { return data.triangles.size(); }
    bool Colored() const { return !data.colors.empty(); }
    const Toolbox::CPoint<float>& Vertex(std::size_t i) const { return data.vertices[i]; }
    const std::uint8_t* Color(std::size_t i) const { return data.colors[i].data(); }
    int Corner(std::size_t k, int c) const { return data.triangles[k][static_cast<std::size_t>(c)]; }
    bool FaceColored() const { return !data.faceColors.empty(); }
    const std::uint8_t* FaceColor(std::size_t k) const { return data.faceColors[k].data(); }
};

// Null attributes and an empty array both mean that there are no normals, which lets the size,
// header and body code treat both sources alike.
bool HasNormals(const CVertexFileAttributes* attributes)
{
    return attributes != nullptr && !attributes->normals.empty();
}

bool HasTexture(const CVertexFileAttributes* attributes)
{
    return attributes != nullptr && !attributes->textureCoordinates.empty();
}

// Bytes of one vertex record: positions, colours, normal, texture coordinates.
template <typename Source> std::uint64_t VertexRecordSize(const Source& source)
{
    // Three 4-byte floats make 12, three colour bytes 3, a normal 12 and a texture pair 8, so a
    // vertex with everything takes 35 bytes. Any change to the values WriteBody emits per vertex
    // must be made here too.
    return 12 + (source.Colored() ? 3 : 0) + (HasNormals(source.Attributes()) ? 12 : 0) +
           (HasTexture(source.Attributes()) ? 8 : 0);
}

// Bytes of one face record: the count, three corners and the colour.
template <typename Source> std::uint64_t FaceRecordSize(const Source& source)
{
    // One count byte and three 4-byte corners make 13, or 16 with the face colour.
    return 13 + (source.FaceColored() ? 3 : 0);
}

// Announces exactly the properties WriteBody will emit, in the same order and under the same
// conditions. Binary PLY has no markers between values, so a property added in one place alone
// would make a reader misplace everything after it.
template <typename Source> void WriteHeader(Toolbox::CGenericFile& file, const Source& source)
{
    Toolbox::WriteTextLine(file, "ply");
    // The format line follows the stream's byte order setting, which also governs the numbers in
    // the body; the setting must not change between header and body.
    Toolbox::WriteTextWord(file, file.IsLittleEndian() ? "format binary_little_endian"
                                                       : "format binary_big_endian");
    Toolbox::WriteTextLine(file, "1.0");
    Toolbox::WriteTextLine(file, "comment Created by Pembrick's PLY file interface");
    Toolbox::WriteTextLine(file, "element vertex " + std::to_string(source.VertexCount()));
    Toolbox::WriteTextLine(file, "property float x");
    Toolbox::WriteTextLine(file, "property float y");
    Toolbox::WriteTextLine(file, "property float z");
    if (source.Colored())
    {
        Toolbox::WriteTextLine(file, "property uchar red");
        Toolbox::WriteTextLine(file, "property uchar green");
        Toolbox::WriteTextLine(file, "property uchar blue");
    }
    if (HasNormals(source.Attributes()))
    {
        Toolbox::WriteTextLine(file, "property float nx");
        Toolbox::WriteTextLine(file, "property float ny");
        Toolbox::WriteTextLine(file, "property float nz");
    }
    if (HasTexture(source.Attributes()))
    {
        // The naming remembered from the source file selects the pair of property names, so s, t
        // or u, v come back under the names they had.
        const char* const* names = PlyTextureNames(static_cast<int>(source.Attributes()->textureNaming));
        Toolbox::WriteTextLine(file, std::string("property float ") + names[0]);
        Toolbox::WriteTextLine(file, std::string("property float ") + names[1]);
    }
    Toolbox::WriteTextLine(file, "element face " + std::to_string(source.TriangleCount()));
    Toolbox::WriteTextLine(file, "property list uchar int vertex_indices");
    if (source.FaceColored())
    {
        Toolbox::WriteTextLine(file, "property uchar red");
        Toolbox::WriteTextLine(file, "property uchar green");
        Toolbox::WriteTextLine(file, "property uchar blue");
    }
    Toolbox::WriteTextLine(file, "end_header");
}

// Vertices, then triangles (the byte 3 and three 32-bit corners); stops at the first failed write.
template <typename Stream, typename Source> bool WriteBody(Stream& file, const Source& source)
{
    // The optional parts are decided once, before the loop, because every record must have the
    // same layout.
    const bool colored = source.Colored();
    const CVertexFileAttributes* attributes = source.Attributes();
    const bool normals = HasNormals(attributes);
    const bool texture = HasTexture(attributes);
    for (std::size_t i = 0; i < source.VertexCount(); ++i)
    {
        const Toolbox::CPoint<float>& p = source.Vertex(i);
        const float xyz[3] = {p.x, p.y, p.z};
        if (!file.WriteFloatArray(xyz, 3))
            return false;
        if (colored && !file.WriteUCharArray(source.Color(i), 3))
            return false;
        if (normals)
        {
            const Toolbox::CVector<float>& n = attributes->normals[i];
            const float nxyz[3] = {n.x, n.y, n.z};
            if (!file.WriteFloatArray(nxyz, 3))
                return false;
        }
        if (texture && !file.WriteFloatArray(attributes->textureCoordinates[i].data(), 2))
            return false;
    }
    const unsigned char three = 3;
    const bool faceColored = source.FaceColored();
    for (std::size_t k = 0; k < source.TriangleCount(); ++k)
    {
        // The header declares the corners as int, while they are written as unsigned; for the
        // non-negative indices required here both have the same four bytes.
        const unsigned corners[3] = {static_cast<unsigned>(source.Corner(k, 0)),
                                     static_cast<unsigned>(source.Corner(k, 1)),
                                     static_cast<unsigned>(source.Corner(k, 2))};
        if (!file.WriteUChar(&three) || !file.WriteUIntArray(corners, 3))
            return false;
        if (faceColored && !file.WriteUCharArray(source.FaceColor(k), 3))
            return false;
    }
    return true;
}

// Builds the body in memory and hands it to the stream in a single transfer. The header is already
// in the stream by then, so a failure here still leaves the header behind.
template <typename Source> bool WriteStaged(Toolbox::CGenericFile& file, const Source& source)
{
    // Widened to 64 bits before multiplying so that the limit test below sees the true size. For
    // example, 100 coloured vertices of 15 bytes and 200 plain triangles of 13 bytes give 1500 +
    // 2600 = 4100.
    const std::uint64_t size = std::uint64_t(source.VertexCount()) * VertexRecordSize(source) +
                               std::uint64_t(source.TriangleCount()) * FaceRecordSize(source);
    // Grow and the final transfer take the size as unsigned, so a body that would not fit is
    // refused before the casts could cut it short.
    if (size >= 0xFFFFFFFFull)
        return false;
    Toolbox::CMemoryFile body;
    // The body must be built in the byte order the header has just announced for the target
    // stream.
    body.SetLittleEndian(file.IsLittleEndian());
    if (size > 0 && !body.Grow(static_cast<unsigned>(size)))
        return false;
    if (!WriteBody(body, source))
        return false;
    return file.WriteUCharArray(body.GetBuffer(), static_cast<unsigned>(body.Tell()));
}

// Header and body, with progress steps 1 to 4 of 4.
template <typename Source>
bool WriteSource(Toolbox::CGenericFile& file, const Source& source, bool buffered,
                 const CProgressManager& progress, std::string& error)
{
    progress.SetText("Writing PLY file...");
    progress.SetProgress(1, kProgressSteps);
    WriteHeader(file, source);
    progress.SetProgress(2, kProgressSteps);
    bool ok;
    // A memory file is written directly whatever buffered says, since staging would only copy
    // memory to memory. The cast also gives WriteBody the concrete stream type.
    if (auto* memory = dynamic_cast<Toolbox::CMemoryFile*>(&file))
        ok = WriteBody(*memory, source);
    else if (buffered)
        ok = WriteStaged(file, source);
    else
        ok = WriteBody(file, source);
    progress.SetProgress(3, kProgressSteps);
    progress.SetProgress(4, kProgressSteps);
    if (!ok)
        error = GetStreamDisplayName(file, "PLY data") + ": the mesh could not be written";
    return ok;
}

// Header and body of the data already staged in memory. Positions that are not finite are left out with
// the triangles that use them, and normals or texture coordinates that are not finite are not kept
// (DropNonFiniteGeometry, DropNonFiniteAttributes); data.unkeptVertexProperties names every vertex property
// the mesh does not keep.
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
        // Counted from the start of the staged bytes, header included, because the scanner has run
        // through both.
        consumed = scanner.GetOffset();
    }
    else
    {
        std::size_t bodyConsumed = 0;
        if (!DecodePlyBinaryBody(header, bytes.data + header.bodyOffset, bodySize, name, data, bodyConsumed,
                                 error))
            return false;
        // The binary decoder counts from the start of the body, so the header length is added: a
        // header of 200 bytes and a body of 1500 give 1700.
        consumed = header.bodyOffset + bodyConsumed;
    }
    if (!DropNonFiniteGeometry(data, name, error))
        return false;
    const std::vector<PlyProperty>& properties = header.elements[header.layout.vertexElement].properties;
    const PlyLayout& layout = header.layout;
    // A negative index marks an absent property. Only nx and texU are tested, so the layout must
    // hold all three normal indices or none, and both texture indices or none.
    DropNonFiniteAttributes(
        data,
        layout.nx < 0 ? std::string()
                      : NameVertexProperties({properties[layout.nx].name, properties[layout.ny].name,
                                              properties[layout.nz].name}),
        layout.texU < 0 ? std::string()
                        : NameVertexProperties({properties[layout.texU].name, properties[layout.texV].name}));
    // Taken after the attributes were filtered, so that normals or texture coordinates dropped
    // just above are counted among the properties not kept.
    data.unkeptVertexProperties = GetUnkeptPlyVertexProperties(header, data.attributes);
    data.unkeptFaceProperties = GetUnkeptPlyFaceProperties(header);
    // The face colour indices are used only when colours were decoded, as they need not name a
    // property otherwise. One floating-point channel is enough to set the flag.
    if (!data.faceColors.empty())
    {
        const std::vector<PlyProperty>& face = header.elements[layout.faceElement].properties;
        data.floatFaceColors = IsPlyFloatType(face[layout.faceRed].type) ||
                               IsPlyFloatType(face[layout.faceGreen].type) ||
                               IsPlyFloatType(face[layout.faceBlue].type);
    }
    return true;
}

} // namespace

CPlyFile::CPlyFile() = default;

CPlyFile::~CPlyFile() = default;

bool CPlyFile::Write(Toolbox::CGenericFile& file, const CMesh& mesh, bool buffered,
                     const CProgressManager& progress, std::string& error)
{
    // Checked before the header goes out, so a refused mesh leaves nothing half-written in the
    // stream.
    if (RefuseNonFiniteMesh(mesh, GetStreamDisplayName(file, "PLY data"), error))
        return false;
    // Kept in a local because CMeshSource holds a reference to it until WriteSource returns.
    const std::vector<int> triangles = GetWritableTriangles(mesh);
    return WriteSource(file, CMeshSource{mesh, triangles, mesh.GetFileAttributes(), mesh.GetFileFaceColors()},
                       buffered, progress, error);
}

bool CPlyFile::Write(Toolbox::CGenericFile& file, const CMeshFileData& data, bool buffered,
                     const CProgressManager& progress, std::string& error)
{
    if (RefuseNonFiniteMesh(data, GetStreamDisplayName(file, "PLY data"), error))
        return false;
    // WriteBody indexes normals and texture coordinates by vertex number without a bounds check,
    // so their counts must be settled here.
    if (!data.attributes.Fits(data.vertices.size()))
    {
        error = GetStreamDisplayName(file, "PLY data") +
                ": the normals or texture coordinates are not one per vertex; the mesh was not written";
        return false;
    }
    if (!data.faceColors.empty() && data.faceColors.size() != data.triangles.size())
    {
        error = GetStreamDisplayName(file, "PLY data") +
                ": the face colours are not one per triangle; the mesh was not written";
        return false;
    }
    return WriteSource(file, CDataSource{data}, buffered, progress, error);
}

namespace
{

// Reads a whole PLY stream into mesh. Positions that are not finite (beyond single precision included) are
// left out with the triangles that use them (DropNonFiniteGeometry), so that every mesh read can be written
// again; what was left out or looks wrong is said in the note left in error.
// Out: summary - when not null and the read succeeded, what the reader found (changed content, unkept
// vertex properties).
bool ReadPlyStream(Toolbox::CGenericFile& file, CMesh& mesh, const CProgressManager& progress,
                   std::string& error, CPlyFile::ReadSummary* summary = nullptr)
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
    // Decode runs only on bytes that were staged successfully, and the mesh has not been touched
    // yet, so either failure leaves it as it was.
    if (!StageStream(file, name, staging, bytes, error) ||
        !Decode(bytes, name, data, format, consumed, error))
    {
        progress.SetProgress(4, kProgressSteps);
        return false;
    }
    progress.SetProgress(3, kProgressSteps);
    FindStrayVertices(data);
    staging.Close();
    // data is passed as an rvalue but read again below for the note and the summary, so
    // StoreMeshFileData must leave the counts, flags and property lists it holds intact.
    if (!StoreMeshFileData(std::move(data), mesh))
    {
        progress.SetProgress(4, kProgressSteps);
        error = name + ": the decoded mesh is inconsistent and was not stored";
        return false;
    }
    SkipStaged(file, bytes, consumed);
    // The stream takes over the byte order of the binary file just read, so a later Write to it
    // uses the same order; text data leaves the setting alone.
    if (format != PlyFormat::Ascii)
        file.SetLittleEndian(format == PlyFormat::BinaryLittleEndian);
    progress.SetProgress(4, kProgressSteps);
    // error is assigned on success as well, so callers must judge by the return value and not by
    // whether the text is empty.
    error = GetLeftOutNote(name, data);
    // The braces are evaluated from left to right, so the changed-content test sees data before
    // the property lists are moved out of it.
    if (summary != nullptr)
        *summary = {ReaderChangedContent(data), std::move(data.unkeptVertexProperties),
                    std::move(data.unkeptFaceProperties), data.floatFaceColors};
    mesh.Update(progress);
    return true;
}

} // namespace

bool CPlyFile::Read(Toolbox::CGenericFile& file, CMesh& mesh, bool /*buffered*/,
                    const CProgressManager& progress, std::string& error)
{
    return ReadPlyStream(file, mesh, progress, error);
}

bool CPlyFile::ReadStream(Toolbox::CGenericFile& file, CMesh& mesh, const CProgressManager& progress,
                          std::string& error)
{
    // Reset first, so that a failed read leaves an empty summary rather than that of an earlier
    // file. The file name and directory are not touched here.
    m_summary = ReadSummary();
    return ReadPlyStream(file, mesh, progress, error, &m_summary);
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
    // The names are emptied before path is used, so path must not be a reference obtained from
    // GetFileName or GetDirectory of this same object.
    m_fileName.clear();
    m_directory.clear();
    m_summary = ReadSummary();
    const bool ok = LoadWholeFile(
        *this, path,
        [&](Toolbox::CFile& file, std::string& readError)
        { return ReadPlyStream(file, mesh, progress, readError, &m_summary); },
        error);
    if (ok)
        SplitMeshFilePath(path, m_fileName, m_directory);
    return ok;
}
