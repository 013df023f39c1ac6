#pragma once

#include "toolbox/CPoint.h"

#include <array>
#include <cstdint>
#include <vector>

// A depth-sorted copy of one or more meshes' triangles for drawing transparent surfaces back to front.
// Meshes are appended as separate position, normal and colour arrays; the batch keeps GL_C4F_N3F_V3F
// records (ten floats per vertex: r, g, b, a, normal, position) and its own triangle list, and Sort writes
// the vertex indices of all triangles, farthest from the eye first, into the sorted index array. The
// drawing itself belongs to the OpenGL side, which reads the records and the sorted indices.
class CSortedTriangleBatch
{
public:
    // Floats per vertex record.
    static constexpr int kRecordFloats = 10;

    // Empty and dirty; default colour opaque white.
    CSortedTriangleBatch() = default;

    // Frees the sorted indices, records, triangles, sort keys and centroids; marks the batch dirty.
    void Reset();

    // Appends one mesh: a record per vertex (its colour from colors or the default colour, its normal and
    // position) and its triangles with the number of records held before added to each index.
    // In:  positions, normals - 3 * vertexCount floats each; colors - 4 * vertexCount floats, or null.
    //      triangles - 3 * triangleCount vertex indices, each below vertexCount.
    void Append(const float* positions, const float* normals, const float* colors, int vertexCount,
                const std::uint32_t* triangles, int triangleCount);

    // Rewrites the colour of every record, keeping positions, normals, triangles and the last order.
    // In:  colors - 4 * GetVertexCount() floats, or null for the default colour.
    void ReplaceColors(const float* colors);

    // Orders all triangles by falling squared distance of their centroid from eye (stable, so that equal
    // distances keep the triangle order) and writes their indices to the sorted index array. The order is
    // kept while the eye and the triangles stay the same. Cost: linear in the triangles, on all cores.
    void Sort(const Toolbox::CPoint<float>& eye);

    void SetDefaultColor(const std::array<float, 4>& color) { m_defaultColor = color; }
    const std::array<float, 4>& GetDefaultColor() const { return m_defaultColor; }

    bool IsDirty() const { return m_dirty; }
    int GetVertexCount() const { return static_cast<int>(m_records.size() / kRecordFloats); }
    int GetTriangleCount() const { return static_cast<int>(m_triangles.size()); }

    // The vertex records, kRecordFloats floats each.
    const float* GetRecords() const { return m_records.data(); }

    // Three vertex indices per triangle in drawing order, valid after Sort; GetSortedTriangleCount triples.
    const std::uint32_t* GetSortedIndices() const { return m_sortedIndices.data(); }
    int GetSortedTriangleCount() const { return static_cast<int>(m_sortedIndices.size() / 3); }

private:
    using Triangle = std::array<std::uint32_t, 3>;

    bool m_dirty = true;
    std::array<float, 4> m_defaultColor = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<std::uint32_t> m_sortedIndices;
    std::vector<Toolbox::CPoint<float>> m_centroids;
    std::vector<std::uint32_t> m_keys;
    std::vector<std::uint32_t> m_order;
    bool m_hasOrder = false;
    Toolbox::CPoint<float> m_orderEye;
    std::vector<float> m_records;
    std::vector<Triangle> m_triangles;
};
