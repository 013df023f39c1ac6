#pragma once

// Shared checks of the mesh reader fuzz targets: a reader must either fail with a message and leave the
// mesh as it was, or succeed with a consistent mesh that its writer stores and the reader reads back.

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"

#include <cmath>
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

// Values near enough for a trip through "%1.7f" text or a float.
inline bool Near(float a, float b)
{
    return std::fabs(a - b) <= 1e-6f + 1e-6f * std::fabs(a);
}

// The normals and texture coordinates a mesh keeps from its file come back as they were written.
inline void CheckSameFileValues(const CMesh& mesh, const CMesh& reread)
{
    const CVertexFileAttributes* kept = mesh.GetFileAttributes();
    const CVertexFileAttributes* again = reread.GetFileAttributes();
    FUZZ_CHECK((kept == nullptr) == (again == nullptr));
    if (kept == nullptr)
        return;
    FUZZ_CHECK(kept->Fits(static_cast<std::size_t>(mesh.GetVertexCount())));
    FUZZ_CHECK(kept->normals.size() == again->normals.size());
    FUZZ_CHECK(kept->textureCoordinates.size() == again->textureCoordinates.size());
    for (std::size_t i = 0; i < kept->normals.size(); ++i)
        FUZZ_CHECK(Near(kept->normals[i].x, again->normals[i].x) &&
                   Near(kept->normals[i].y, again->normals[i].y) &&
                   Near(kept->normals[i].z, again->normals[i].z));
    for (std::size_t i = 0; i < kept->textureCoordinates.size(); ++i)
        FUZZ_CHECK(Near(kept->textureCoordinates[i][0], again->textureCoordinates[i][0]) &&
                   Near(kept->textureCoordinates[i][1], again->textureCoordinates[i][1]));
}

// The face colours a mesh keeps from its file come back exactly, one per triangle.
inline void CheckSameFaceColors(const CMesh& mesh, const CMesh& reread)
{
    const CMesh::ColorSet* kept = mesh.GetFileFaceColors();
    const CMesh::ColorSet* again = reread.GetFileFaceColors();
    FUZZ_CHECK((kept == nullptr) == (again == nullptr));
    if (kept == nullptr)
        return;
    FUZZ_CHECK(kept->size() == static_cast<std::size_t>(mesh.GetTriangleCount()));
    FUZZ_CHECK(*kept == *again);
}

// Runs read over the input; then, on success, write and read again and compares the counts. What a
// reader accepts its writer stores, points without triangles included, and the normals, texture
// coordinates and face colours the mesh keeps come back.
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
    CheckSameFileValues(mesh, reread);
    CheckSameFaceColors(mesh, reread);
}

} // namespace MeshFuzz
