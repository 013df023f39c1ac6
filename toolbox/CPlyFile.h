#pragma once

#include "toolbox/CFile.h"
#include "toolbox/CProgressManager.h"

#include <string>
#include <vector>

class CMesh;
struct CMeshFileData;

// PLY mesh files: read in ASCII and in both binary byte orders, written in binary in the stream's byte
// order. Reader and writer work on any stream, so the same code serves files on disk and memory files.
//
// Written layout: the header lines "ply", "format binary_little_endian 1.0" (or binary_big_endian),
// "comment Created by Pembrick's PLY file interface", "element vertex V", float x, y, z, for a coloured
// mesh uchar red, green, blue, for a mesh that keeps normals from its file float nx, ny, nz, for one that
// keeps texture coordinates float s, t (or u, v or texture_u, texture_v, as the file named them),
// "element face T", "property list uchar int vertex_indices", for a mesh that keeps face colours from its
// file uchar red, green, blue, "end_header", each ending in CR LF; then per vertex its values in that order
// (the colour bytes from the current colour set), per triangle the byte 3, the three corner indices as
// 32-bit integers and its colour bytes.
//
// Reading understands every PLY scalar type under both spellings, any further vertex properties and
// elements (skipped by their sizes), face lists of any integer types named vertex_indices or vertex_index,
// and polygons (split into a fan of triangles around their first vertex). Normals (nx, ny, nz) and texture
// coordinates (s t, u v or texture_u texture_v) are kept in the mesh for its writers
// (CMesh::SetFileAttributes), and so are face colours (red, green, blue of the face element, each triangle
// of a polygon taking the polygon's; CMesh::SetFileFaceColors).
class CPlyFile : public Toolbox::CFile
{
public:
    // A closed file with empty names.
    CPlyFile();
    ~CPlyFile() override;

    // Writes the mesh as binary PLY at the stream's position. Triangles with a corner that is not a valid
    // vertex index are left out (the face count says how many were written). Any mesh is written: one
    // without triangles (a point cloud) or without vertices reads back as it was. The normals and texture
    // coordinates kept from the mesh's file are written while they fit it (CMesh::GetFileAttributes), and
    // so are its face colours (CMesh::GetFileFaceColors).
    // In:  mesh; buffered - build the body in a memory file and move it in one transfer (otherwise the
    //      body goes straight to the stream); progress - "Writing PLY file..." and steps 1 to 4 of 4.
    // Out: error - "<name>: ..." when a write failed.
    // Returns false when a write failed.
    static bool Write(Toolbox::CGenericFile& file, const CMesh& mesh, bool buffered,
                      const CProgressManager& progress, std::string& error);
    // The same layout from decoded data (coloured when it has colours), written as it stands: its triangle
    // corners must be vertex indices, as CMeshFileData promises. Needs no mesh to be built first.
    static bool Write(Toolbox::CGenericFile& file, const CMeshFileData& data, bool buffered,
                      const CProgressManager& progress, std::string& error);
    static bool WriteMesh(Toolbox::CGenericFile& file, const CMesh& mesh, bool buffered,
                          const CProgressManager& progress, std::string& error)
    {
        return Write(file, mesh, buffered, progress, error);
    }

    // Replaces the mesh's content with the PLY data from the stream's position: positions, colours (the
    // mesh is coloured exactly when the vertices have red, green and blue; integer colours are clamped to
    // 0 .. 255, floating-point ones scaled from 0 .. 1) and triangles; then runs CMesh::Update with progress.
    // The data is parsed in memory: a stream other than a memory file is read whole in one transfer
    // (buffered only says whether the caller asks for that; it changes nothing). On success the stream's
    // position is just after the last element.
    // Positions that are not finite (beyond single precision included) are left out with the triangles that
    // use them, so that whatever is read can be written again; a file with no finite vertex is refused.
    // Normals or texture coordinates of which any is not finite are not kept, and the note says so.
    // Out: mesh - unchanged on failure. error - on failure one sentence naming the file (the stream's file
    //      name, or "PLY data"), the place and what was expected; on success empty, or the note of
    //      GetLeftOutNote (faces or vertices left out, NaN colour values, stray vertices).
    // Returns false for a header that is not PLY 1.0 or lacks vertex positions or face lists, a body that
    // is shorter than the header announces, a negative list length, a face that uses a vertex index
    // outside the vertices, or (ASCII) a value that is not a number.
    static bool Read(Toolbox::CGenericFile& file, CMesh& mesh, bool buffered,
                     const CProgressManager& progress, std::string& error);
    static bool ReadMesh(Toolbox::CGenericFile& file, CMesh& mesh, bool buffered,
                         const CProgressManager& progress, std::string& error)
    {
        return Read(file, mesh, buffered, progress, error);
    }

    // Writes the mesh to path through a temporary file beside it that replaces path only when all went
    // well. Out: error - on failure. Returns false when the file cannot be created, written or renamed.
    bool Save(const std::string& path, const CMesh& mesh, const CProgressManager& progress,
              std::string& error);

    // Empties the names, reads path (Read with buffered true) and on success records the file name and
    // directory of path. Out: mesh - unchanged on failure; error - as Read. Returns false when the file
    // cannot be opened or read.
    // As Read, positions that are not finite are left out and said; Write and Save refuse a mesh with such
    // a vertex. GetReadSummary tells what else the reader found.
    bool Load(const std::string& path, CMesh& mesh, const CProgressManager& progress, std::string& error);
    // Read from the stream's position (as Read), and GetReadSummary tells what the reader found.
    bool ReadStream(Toolbox::CGenericFile& file, CMesh& mesh, const CProgressManager& progress,
                    std::string& error);

    // What the last successful Load found besides the mesh.
    struct ReadSummary
    {
        // The mesh differs from the file's content (ReaderChangedContent): left-out faces or vertices, NaN
        // colour values read as 0.
        bool changedContent = false;
        // Vertex properties of the file the mesh does not keep (a quality, a confidence, normals that are not
        // finite, ...).
        std::vector<std::string> unkeptVertexProperties;
        // Face properties of the file the mesh does not keep (an alpha, a quality, ...): all but the vertex
        // list and the face colours.
        std::vector<std::string> unkeptFaceProperties;
        // The file stored its face colours as floating-point numbers (the mesh keeps them as bytes, and a
        // save writes bytes).
        bool floatFaceColors = false;
    };
    const ReadSummary& GetReadSummary() const { return m_summary; }

    // Name and extension of the file last loaded; empty until a Load succeeds.
    const std::string& GetFileName() const { return m_fileName; }
    // Directory of that file, ending in its separator.
    const std::string& GetDirectory() const { return m_directory; }

private:
    std::string m_fileName;
    std::string m_directory;
    ReadSummary m_summary;
};
