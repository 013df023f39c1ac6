#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/DefaultInitAllocator.h"
#include "toolbox/StableOrderByKey.h"

#include <array>
#include <cstdint>
#include <vector>

// Triangles of one or more meshes in depth order, for drawing transparent surfaces back to front.
// The batch reads GL_C4F_N3F_V3F vertex records (ten floats per vertex: r, g, b, a, normal, position) and a
// triangle list: either those of one mesh where they are (View, no copy), or its own copy of several
// meshes (Append). Sort writes the vertex indices of all triangles, farthest from the eye first, into the
// sorted index array. The drawing itself belongs to the OpenGL side, which reads the records and the sorted
// indices. Reset keeps the capacity of the batch's buffers, so that the next mesh of the same size neither
// allocates nor touches fresh memory.
class CSortedTriangleBatch
{
public:
    // Floats per vertex record.
    static constexpr int kRecordFloats = 10;

    // Empty and dirty; default colour opaque white.
    CSortedTriangleBatch() = default;

    // Empties the batch and marks it dirty; its buffers keep their capacity.
    void Reset();

    // Takes the records and triangles of one mesh in place, replacing what the batch held: Sort and the
    // drawing read them where they are. They must stay valid, and their positions and triangles unchanged,
    // until the next Reset, View or Append; their colours may change at any time.
    // In:  records - kRecordFloats floats per vertex, vertexCount vertices;
    //      triangles - 3 * triangleCount vertex indices, each below vertexCount.
    void View(const float* records, int vertexCount, const std::uint32_t* triangles, int triangleCount);

    // True when the batch reads the records at records in place (View).
    bool IsViewing(const float* records) const { return m_viewing && m_records == records; }

    // Appends one mesh: a record per vertex (its colour from colors or the default colour, its normal and
    // position) and its triangles with the number of records held before added to each index. A batch
    // that views a mesh first copies it.
    // In:  positions, normals - 3 * vertexCount floats each; colors - 4 * vertexCount floats, or null.
    //      triangles - 3 * triangleCount vertex indices, each below vertexCount.
    void Append(const float* positions, const float* normals, const float* colors, int vertexCount,
                const std::uint32_t* triangles, int triangleCount);

    // Rewrites the colour of every record of the batch's own copy, keeping positions, normals, triangles
    // and the last order; nothing for a batch that views its records (their owner writes the colours).
    // In:  colors - 4 * GetVertexCount() floats, or null for the default colour.
    void ReplaceColors(const float* colors);

    // Orders all triangles by falling squared distance of their centroid from eye (stable, so that equal
    // distances keep the triangle order) and writes their indices to the sorted index array. The order is
    // kept while the eye and the triangles stay the same. Cost: linear in the triangles, on all cores.
    void Sort(const Toolbox::CPoint<float>& eye);

    void SetDefaultColor(const std::array<float, 4>& color) { m_defaultColor = color; }
    const std::array<float, 4>& GetDefaultColor() const { return m_defaultColor; }

    bool IsDirty() const { return m_dirty; }
    int GetVertexCount() const { return m_vertexCount; }
    int GetTriangleCount() const { return m_triangleCount; }

    // The vertex records, kRecordFloats floats each (the viewed ones, or the batch's copy).
    const float* GetRecords() const { return m_records; }

    // Three vertex indices per triangle in drawing order, valid after Sort; GetSortedTriangleCount triples.
    const std::uint32_t* GetSortedIndices() const { return m_sortedIndices.data(); }
    int GetSortedTriangleCount() const { return static_cast<int>(m_sortedIndices.size() / 3); }

private:
    template <typename T> using Buffer = std::vector<T, Toolbox::DefaultInitAllocator<T>>;

    // Copies viewed records and triangles into the batch's own buffers.
    void CopyViewed();

    // Centroids and sort keys for eye (the centroids only when the triangles changed), then the order.
    void ComputeKeys(const Toolbox::CPoint<float>& eye, bool newCentroids);

    bool m_dirty = true;
    bool m_viewing = false;
    std::array<float, 4> m_defaultColor = {1.0f, 1.0f, 1.0f, 1.0f};
    const float* m_records = nullptr;
    const std::uint32_t* m_triangles = nullptr;
    int m_vertexCount = 0;
    int m_triangleCount = 0;
    Buffer<float> m_ownRecords;
    Buffer<std::uint32_t> m_ownTriangles;
    Buffer<std::uint32_t> m_sortedIndices;
    Buffer<float> m_centroids; // x, y, z per triangle
    std::vector<std::uint32_t> m_keys;
    std::vector<std::uint32_t> m_order;
    CStableOrderScratch m_sortScratch;
    bool m_hasOrder = false;
    Toolbox::CPoint<float> m_orderEye;
};
