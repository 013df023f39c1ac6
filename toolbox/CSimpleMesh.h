#pragma once

#include "toolbox/CBoundingBox.h"
#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Toolbox
{

// A small, fixed triangle mesh for glyphs (the glove hands, the arrow of the fat vectors): positions,
// per-vertex normals and triangles with 16-bit indices, drawn directly with OpenGL. It has none of the
// adjacency, colour or update machinery of CMesh and is not used through base pointers.
//
// Serialized form (the SIMPLEMESH resources), little-endian: vertex count V (uint16), triangle count T
// (uint16), V times x, y, z (float32), T times three corner indices (uint16); 4 + 12 V + 6 T bytes.
// Normals and bounds are not stored: loading computes them.
class CSimpleMesh
{
public:
    using Triangle = std::array<std::uint16_t, 3>;
    // Draws a simple mesh with the current OpenGL context; installed by the OpenGL side.
    using RenderFunction = void (*)(const CSimpleMesh& mesh);

    // Empty arrays, bounds 0.
    CSimpleMesh() = default;

    // Vertices and normals get vertexCount entries and triangles triangleCount; added entries are zero.
    virtual void Resize(int vertexCount, int triangleCount);

    // Stores the mesh into bytes (storing true) or loads it from bytes (storing false).
    // In/out: bytes - replaced when storing; read when loading.
    // Storing fails, leaving bytes unchanged, when the mesh has more than 65535 vertices or triangles.
    // Loading fails, leaving the mesh unchanged, when bytes is shorter than 4 + 12 V + 6 T for the counts
    // it starts with or a triangle uses a vertex index not below V; otherwise it replaces positions and
    // triangles, then runs ComputeNormals (on fresh zero normals) and ComputeBounds.
    // Returns false on those failures.
    bool Serialize(std::vector<unsigned char>& bytes, bool storing);

    // Draws the mesh (GL_TRIANGLES, normal then position per corner, corners 0, 1, 2) through the installed
    // render function; nothing when none is installed. Colour, material and transformation are the caller's.
    void Render() const;

    // Installs the function Render draws with (null: Render draws nothing). Set once at start-up.
    static void SetRenderFunction(RenderFunction function);

    // Area-weighted vertex normals: each triangle's (b - a) x (c - a) is added to its three corners, and
    // every used vertex gets its sum divided by its use count, normalised (a zero sum stays zero). A vertex
    // no triangle uses keeps its normal. Triangles must use valid vertex indices.
    void ComputeNormals();

    // The minimum and maximum of x, y and z over the vertices; unchanged when there are none.
    void ComputeBounds();

    int GetVertexCount() const { return static_cast<int>(m_vertices.size()); }
    int GetTriangleCount() const { return static_cast<int>(m_triangles.size()); }

    // Positions, normals and triangles; writable for building a glyph (indices must stay below the count).
    CPoint<float>& GetVertex(int i) { return m_vertices[i]; }
    const CPoint<float>& GetVertex(int i) const { return m_vertices[i]; }
    CVector<float>& GetNormal(int i) { return m_normals[i]; }
    const CVector<float>& GetNormal(int i) const { return m_normals[i]; }
    Triangle& GetTriangle(int i) { return m_triangles[i]; }
    const Triangle& GetTriangle(int i) const { return m_triangles[i]; }

    // Minimum x, maximum x, minimum y, maximum y, minimum z, maximum z; read by the views that scale and
    // centre the glyphs.
    const CBoundingBox& GetBounds() const { return m_bounds; }

private:
    CBoundingBox m_bounds;
    std::vector<CPoint<float>> m_vertices;
    std::vector<CVector<float>> m_normals;
    std::vector<Triangle> m_triangles;
};

} // namespace Toolbox
