#pragma once

// Shared checks of the mesh reader fuzz targets: a reader must either fail with a message and leave the
// mesh as it was, or succeed with a consistent mesh that its writer stores and the reader reads back.

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            std::abort();                                                                                    \
    } while (0)

namespace MeshFuzz
{

// Every corner names a vertex, every knot its own index, one colour per vertex in the current set.
inline void CheckConsistent(const CMesh& mesh)
{
    for (int j = 0; j < mesh.GetTriangleCount(); ++j)
        FUZZ_CHECK(mesh.IsTriangleSet(j));
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        FUZZ_CHECK(mesh.GetKnot(i).GetIndex() == i);
    if (mesh.IsColored())
        FUZZ_CHECK(mesh.GetColorSetCount() == 1);
}

// Runs read over the input; then, on success, write and read again and compares the counts. What a
// reader accepts its writer stores, points without triangles included.
template <typename Read, typename Write>
void CheckReader(const std::uint8_t* data, std::size_t size, Read read, Write write)
{
    Toolbox::CMemoryFile file;
    FUZZ_CHECK(file.Assign(data, size));
    CMesh mesh;
    std::string error;
    if (!read(file, mesh, error))
    {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(mesh.GetVertexCount() == 0 && mesh.GetTriangleCount() == 0);
        return;
    }
    CheckConsistent(mesh);

    Toolbox::CMemoryFile written;
    FUZZ_CHECK(write(written, mesh, error));
    Toolbox::CMemoryFile again;
    FUZZ_CHECK(again.Assign(written.GetBuffer(), static_cast<std::size_t>(written.Tell())));
    CMesh reread;
    FUZZ_CHECK(read(again, reread, error));
    FUZZ_CHECK(reread.GetTriangleCount() == mesh.GetTriangleCount());
    FUZZ_CHECK(reread.GetVertexCount() == mesh.GetVertexCount());
}

} // namespace MeshFuzz
