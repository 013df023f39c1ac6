#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CMesh;
struct CMeshFileData;

namespace Toolbox
{
class CFile;
class CGenericFile;
class CMemoryFile;
} // namespace Toolbox

// Helpers shared by the PLY, OBJ and STL readers and writers: staging a stream's data in memory, moving
// decoded data into a mesh, writing a whole file through a temporary file, and message texts.

// The bytes from a stream's position to its end, for parsing in memory.
struct CStagedBytes
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    long start = 0; // the stream's position when staged
};

// Makes the rest of a stream available as bytes: a memory file's own buffer, or for any other stream a
// copy read in one transfer into staging.
// In/out: file - the stream; its position is unchanged.
// Out: staging - holds the copy (untouched for a memory file); bytes - the view; error - on failure.
// Returns false, with "<name>: ..." in error, when the stream cannot tell its size, holds 4 GiB or more, or
// the transfer fails.
bool StageStream(Toolbox::CGenericFile& file, const std::string& name, Toolbox::CMemoryFile& staging,
                 CStagedBytes& bytes, std::string& error);

// Moves the stream's position consumed bytes past where StageStream found it.
void SkipStaged(Toolbox::CGenericFile& file, const CStagedBytes& bytes, std::size_t consumed);

// The name by which messages refer to a stream: the file name of a Toolbox::CFile's path, otherwise
// fallback (for example "PLY data").
std::string GetStreamDisplayName(const Toolbox::CGenericFile& file, const char* fallback);

// Replaces the mesh's content with decoded data (CMesh::AssignGeometry): positions, colours (into the
// single colour set), triangles and knots. The mesh is coloured exactly when data has colours.
// The normals and texture coordinates go to the mesh as values kept from the file (SetFileAttributes), the
// face colours as colours kept for its triangles (SetFileFaceColors).
// data must be consistent (one colour, normal, texture coordinate per vertex or none, one face colour per
// triangle or none, every corner a valid vertex index); inconsistent data leaves the mesh unchanged and
// returns false. The first form moves
// positions and colours out of data.
bool StoreMeshFileData(CMeshFileData&& data, CMesh& mesh);
bool StoreMeshFileData(const CMeshFileData& data, CMesh& mesh);

// The indices of the mesh's triangles whose corners are all valid vertex indices: the ones a writer can
// store. Triangles left unset (a cut without compaction) are not written.
std::vector<int> GetWritableTriangles(const CMesh& mesh);

// Leaves out of decoded data every triangle (with its face colour) with a corner whose position is not
// finite, then every vertex
// whose position is not finite (with its colour, normal and texture coordinates; the remaining vertices are
// renumbered in order). Counts
// what it left out in data.nonFiniteTriangles and data.nonFiniteVertices.
// Returns false, with "<name>: ..." in error, when no vertex is left: the file holds no usable mesh.
bool DropNonFiniteGeometry(CMeshFileData& data, const std::string& name, std::string& error);

// Which sets of values a reader kept.
struct CKeptFileValues
{
    bool normals = true;
    bool textureCoordinates = true;
};

// Leaves out of decoded data its normals when any of them is not finite, and its texture coordinates when
// any of them is not (beyond single precision included): no file may carry such numbers, so the set is
// not kept rather than written. Each set left out gets a phrase in data.unkeptValueNotes that names it as
// normalsName or textureName ("the normals (vn)").
// Returns which sets were kept (true also for a set the data never had).
CKeptFileValues DropNonFiniteAttributes(CMeshFileData& data, const std::string& normalsName,
                                        const std::string& textureName);

// For a format that stores nothing but triangles (STL): leaves out the vertices no triangle uses, as those
// left behind by DropNonFiniteGeometry, renumbering the rest in order.
// Returns false, with "<name>: ..." in error, when no triangle is left.
bool DropUnusedVertices(CMeshFileData& data, const std::string& name, std::string& error);

// The note a reader leaves in error on success, one line per kind: faces of fewer than three vertices or
// geometry that was not finite left out, colour values of vertices or faces that were NaN, stray vertices
// (FindStrayVertices),
// normals or texture coordinates not kept (data.unkeptValueNotes); empty when there is nothing to say.
std::string GetLeftOutNote(const std::string& name, const CMeshFileData& data);

// Whether the mesh read differs from the file's content: faces or vertices left out, NaN colour values (of
// vertices or faces) read as 0. Such a mesh written anew is what the user was told of; otherwise the file's
// own bytes are.
bool ReaderChangedContent(const CMeshFileData& data);

// "the vertex property nx" or "the vertex properties nx, ny, nz, s and t", for messages that say what a
// mesh does not keep. names must not be empty.
std::string NameVertexProperties(const std::vector<std::string>& names);
// The same for face properties: "the face property alpha", "the face properties alpha and quality".
std::string NameFaceProperties(const std::vector<std::string>& names);

// Refuses to write a mesh that holds a vertex whose position is not finite (NaN or infinite): a file
// must never carry such numbers. Returns true, with "<name>: ..." in error, when the mesh is refused.
bool RefuseNonFiniteMesh(const CMesh& mesh, const std::string& name, std::string& error);
bool RefuseNonFiniteMesh(const CMeshFileData& data, const std::string& name, std::string& error);

// Writes a whole file: opens path + ".partial~" with file, runs write on it, closes it and renames it onto
// path; on any failure removes the temporary file and leaves path as it was. A path that resolves to an
// open project file is refused before anything is written.
// Out: error - "<file name>: ..." on failure (write may set its own message and return false).
bool SaveWholeFile(Toolbox::CFile& file, const std::string& path,
                   const std::function<bool(Toolbox::CFile&, std::string&)>& write, std::string& error);

// Opens path for reading with file, runs read on it and closes it.
// Out: error - "<file name>: ..." when the file cannot be opened, or read's message.
bool LoadWholeFile(Toolbox::CFile& file, const std::string& path,
                   const std::function<bool(Toolbox::CFile&, std::string&)>& read, std::string& error);

// Splits a path into the file name (name and extension) and the directory (everything before the name,
// its final separator included).
void SplitMeshFilePath(const std::string& path, std::string& fileName, std::string& directory);
