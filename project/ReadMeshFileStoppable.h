#pragma once

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"

#include <functional>
#include <memory>
#include <string>

// What the reading of a mesh file to import gave: the bytes the project stores (binary PLY), the mesh as
// read, on failure why, and on success what the reader left out (empty when nothing).
struct CMeshFileRead
{
    explicit CMeshFileRead(int meshFlags) : mesh(meshFlags) {}

    Toolbox::CMemoryFile bytes;
    CMesh mesh;
    std::string error;
    std::string note;
    bool ok = false;
};

// Runs read (the reading of one mesh file, which may take seconds for millions of triangles) on a thread of
// its own and waits for it, asking keepGoing about ten times a second meanwhile. When keepGoing answers
// false the wait ends at once: null is returned and the reading's result is dropped when it is done (the
// thread then ends on its own; read must touch nothing but the result it is given).
// In:  meshFlags - the flags of the mesh the result holds; littleEndian - the byte order of its bytes.
// Returns the result once read has returned (ok and error as read set them); null when stopped.
std::shared_ptr<CMeshFileRead> ReadMeshFileStoppable(int meshFlags, bool littleEndian,
                                                     std::function<void(CMeshFileRead&)> read,
                                                     const std::function<bool()>& keepGoing);
