#pragma once

#include "toolbox/CFile.h"
#include "toolbox/CProgressManager.h"

#include <string>

class CMesh;

// Wavefront OBJ mesh files: vertex positions with optional per-vertex colours, texture coordinates and
// normals, and polygonal faces are read; positions, the texture coordinates and normals kept from the
// mesh's file, and triangles are written. Reader and writer work on any stream.
//
// Written file (lines end in CR LF): "# Created Using Pembrick's OBJ Interface", "g default", one
// "v x y z" line per vertex (each value in the shortest form that reads back as the same float: "0.25",
// "1e-05", "1234567.9"), for a mesh that keeps them from its file one "vt u v" and one "vn x y z" line per
// vertex (the same form), and one "f a b c" line per triangle
// with the 1-based corner indices ("a/a/a", "a/a" or "a//a" when vt or vn lines were written).
class CObjFile : public Toolbox::CFile
{
public:
    // A closed file with empty names.
    CObjFile();
    ~CObjFile() override;

    // Writes the mesh as OBJ at the stream's position, staged in a memory file unless the stream is one.
    // Triangles with a corner that is not a valid vertex index are left out; a mesh without triangles is
    // written as its vertices (a point cloud), which Read gives back. buffered and progress are not used.
    // Out: error - "<name>: ..." on failure. Returns false, writing nothing, for a mesh without vertices
    // (Read refuses a file without vertices), and when the transfer failed.
    static bool Write(Toolbox::CGenericFile& file, const CMesh& mesh, bool buffered,
                      const CProgressManager& progress, std::string& error);

    // Replaces the mesh's content with the OBJ data from the stream's position to its end (see
    // DecodeObjText for what is understood), marks it coloured and runs CMesh::Update without progress.
    // buffered and progress are not used.
    // Out: mesh - unchanged on failure. error - on failure "<name>: line <n>: ..." (name: the stream's file
    //      name, or "OBJ data"); on success empty, or a note that faces of fewer than three vertices were
    //      left out.
    // A file of vertices without faces gives a mesh without triangles.
    // Returns false, leaving the mesh unchanged, when the text holds no vertex (no mesh), when
    // a vertex line lacks x or y, a value is not a number, a face refers to vertex 0 or
    // to a vertex not defined before it, or the stream cannot be read.
    static bool Read(Toolbox::CGenericFile& file, CMesh& mesh, bool buffered,
                     const CProgressManager& progress, std::string& error);

    // Writes the mesh to path through a temporary file beside it that replaces path only when all went
    // well. Out: error - on failure. Returns false, before any file is touched, for a mesh without
    // vertices, and when the file cannot be created, written or renamed.
    bool Save(const std::string& path, const CMesh& mesh, const CProgressManager& progress,
              std::string& error);

    // Empties the names, reads path and on success records the file name and directory of path.
    // Out: mesh - unchanged on failure; error - as Read. Returns false when the file cannot be opened or
    // read.
    // Neither Load nor Read brings in positions that are not finite (beyond single precision included):
    // such vertices are left out with the triangles that use them, and the note in error says how many
    // (DropNonFiniteGeometry); a file with no finite vertex is refused. Write and Save refuse such a mesh.
    bool Load(const std::string& path, CMesh& mesh, const CProgressManager& progress, std::string& error);

    // Name and extension of the file last loaded; empty until a Load succeeds.
    const std::string& GetFileName() const { return m_fileName; }
    // Directory of that file, ending in its separator.
    const std::string& GetDirectory() const { return m_directory; }

private:
    std::string m_fileName;
    std::string m_directory;
};
