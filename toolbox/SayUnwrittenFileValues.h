#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CMesh;

// What a mesh file held when it was opened, as far as a later save can leave it out.
struct COpenedMeshFile
{
    bool vertexColors = false; // red, green and blue per vertex (a PLY file's)
    bool normals = false;      // normals the mesh kept from the file
    bool textureCoordinates = false;
    bool faceColors = false; // colours per face the mesh kept from the file
    bool floatFaceColors = false; // the file held them as floating-point numbers (kept and written as bytes)
    // The file's properties the mesh never kept, each named for the user ("the vertex property quality").
    std::vector<std::string> unkept;
};

// The kinds of mesh file a save writes, by what they hold: PLY holds every kept value; OBJ holds normals and
// texture coordinates but no colours; STL holds colours per facet but no normals, texture coordinates or
// face colours of a file.
enum class SavedMeshKind
{
    Ply,
    Obj,
    Stl
};

// One set of the opened file's values that a save leaves out, and why.
struct CSaveLoss
{
    std::string what; // "the normals", "the face colours", "the vertex property quality", ...
    std::string why;  // "this file type does not hold them", ...
};

// What a file written by a save of mesh as kind holds of what the opened file held (never the properties
// the mesh did not keep): after a save over the opened file, what that file holds from then on.
COpenedMeshFile KeptBySave(const COpenedMeshFile& opened, const CMesh& mesh, SavedMeshKind kind);

// What a save of mesh as kind leaves out of what the opened file held, in the order vertex colours, normals,
// texture coordinates, face colours (or their floating-point values: a save writes the bytes the mesh
// keeps), properties never kept. Empty when the save keeps all of it.
// A value set is left out when the file type does not hold it, when the mesh no longer offers it (its
// vertices moved or changed in number for normals and texture coordinates, CMesh::GetFileAttributes; its
// triangles changed for face colours, CMesh::GetFileFaceColors; a decimation changes both), or when the
// mesh's colours were removed.
std::vector<CSaveLoss> ListSaveLosses(const COpenedMeshFile& opened, const CMesh& mesh, SavedMeshKind kind);

// The losses as sentences for the user, one per reason: "<fileName> was written without <what> of the file
// the mesh was opened from: <why>."; "" when there are none.
std::string SayUnwrittenFileValues(const std::vector<CSaveLoss>& losses, const std::string& fileName);

// What the user is told at open of what the mesh keeps of its file: the properties it does not keep
// ("<fileName>: <unkept> of the file is not kept: ..."), and face colours that are kept for saving but not
// drawn (faceColorCount of them; said to be written as bytes when the file held floating-point numbers);
// "" when there is nothing to say.
std::string SayOpenedFileValues(const COpenedMeshFile& opened, std::size_t faceColorCount,
                                const std::string& fileName);

// The question asked before a save over the opened file that leaves some of its values out: the losses,
// then Yes (save over it anyway), No (save under another name instead) and Cancel (do not save).
// losses must not be empty.
std::string AskBeforeLossySave(const std::vector<CSaveLoss>& losses, const std::string& fileName);

// What a save leaves out of the normals and texture coordinates the mesh's file gave, as one sentence for
// the user; "" when it leaves out none of them.
// In:  openedNormals, openedTexture - whether the mesh kept them when it was opened; mesh - the mesh as
//      saved; formatHoldsThem - whether the format written stores them (PLY and OBJ do, STL does not);
//      fileName - the name of the file written.
// A value set is left out when the format does not hold it, or when the mesh no longer offers it: its
// vertices moved or changed in number since it was opened (CMesh::GetFileAttributes), or it was replaced
// by a mesh made from it (a decimation).
std::string SayUnwrittenFileValues(bool openedNormals, bool openedTexture, const CMesh& mesh,
                                   bool formatHoldsThem, const std::string& fileName);
