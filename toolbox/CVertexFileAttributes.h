#pragma once

#include "toolbox/CVector.h"

#include <array>
#include <cstddef>
#include <vector>

// Per-vertex values a mesh file gives besides positions and colours: normals and texture coordinates, as
// the file held them. A mesh keeps them for its writers (CMesh::SetFileAttributes); they describe the
// positions they were read with, so a mesh whose vertices have since changed no longer offers them.
struct CVertexFileAttributes
{
    // Empty, or one per vertex: the file's normal of each vertex, as stored (not renormalised).
    std::vector<Toolbox::CVector<float>> normals;
    // Empty, or one per vertex: the texture coordinates (u, v) of each vertex.
    std::vector<std::array<float, 2>> textureCoordinates;
    // The PLY property names the texture coordinates were read under; a PLY writer names them the same
    // way, so that the program that made the file finds them again.
    enum class TextureNaming
    {
        ST,       // "s" and "t"
        UV,       // "u" and "v"
        TextureUV // "texture_u" and "texture_v"
    };
    TextureNaming textureNaming = TextureNaming::ST;

    bool Empty() const { return normals.empty() && textureCoordinates.empty(); }
    // Whether every array present holds one entry per vertex of a mesh of vertexCount vertices.
    bool Fits(std::size_t vertexCount) const
    {
        return (normals.empty() || normals.size() == vertexCount) &&
               (textureCoordinates.empty() || textureCoordinates.size() == vertexCount);
    }
};
