#pragma once

#include "toolbox/CPlyFile.h"
#include "toolbox/SayUnwrittenFileValues.h"

class CMesh;

// What a mesh just read from a file kept of it, for the words of a later save (ListSaveLosses): its vertex
// colours, the normals, texture coordinates and face colours it keeps for its writers, and from a PLY
// reader's summary (null for other files) the properties it did not keep and whether the face colours
// were floating-point numbers.
COpenedMeshFile OpenedMeshFileOf(const CMesh& mesh, const CPlyFile::ReadSummary* summary);
