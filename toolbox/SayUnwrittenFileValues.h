#pragma once

#include <string>

class CMesh;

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
