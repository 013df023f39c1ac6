#include "toolbox/CSortedTriangleBatch.h"

#include "toolbox/ForEachSlice.h"
#include "toolbox/StableOrderByKey.h"

#include <algorithm>

namespace
{
// Items per slice below which one thread does the work alone.
constexpr std::size_t kItemsPerSlice = 1 << 15;
} // namespace

void CSortedTriangleBatch::Reset()
{
    m_sortedIndices = {};
    m_records = {};
    m_triangles = {};
    m_keys = {};
    m_order = {};
    m_centroids = {};
    m_hasOrder = false;
    m_dirty = true;
}

void CSortedTriangleBatch::Append(const float* positions, const float* normals, const float* colors,
                                  int vertexCount, const std::uint32_t* triangles, int triangleCount)
{
    const auto base = static_cast<std::uint32_t>(GetVertexCount());
    const std::size_t firstRecord = m_records.size();
    m_records.resize(firstRecord + static_cast<std::size_t>(vertexCount) * kRecordFloats);
    float* records = m_records.data() + firstRecord;
    ForEachSlice(static_cast<std::size_t>(vertexCount), kItemsPerSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t v = first; v < last; ++v)
                     {
                         float* record = records + v * kRecordFloats;
                         const float* color = colors ? colors + 4 * v : m_defaultColor.data();
                         std::copy(color, color + 4, record);
                         std::copy(normals + 3 * v, normals + 3 * v + 3, record + 4);
                         std::copy(positions + 3 * v, positions + 3 * v + 3, record + 7);
                     }
                 });
    const std::size_t firstTriangle = m_triangles.size();
    m_triangles.resize(firstTriangle + static_cast<std::size_t>(triangleCount));
    for (std::size_t t = 0; t < static_cast<std::size_t>(triangleCount); ++t)
    {
        const std::uint32_t* corners = triangles + 3 * t;
        m_triangles[firstTriangle + t] = {corners[0] + base, corners[1] + base, corners[2] + base};
    }
    m_dirty = true;
}

void CSortedTriangleBatch::ReplaceColors(const float* colors)
{
    const auto vertexCount = static_cast<std::size_t>(GetVertexCount());
    ForEachSlice(vertexCount, kItemsPerSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t v = first; v < last; ++v)
                     {
                         const float* color = colors ? colors + 4 * v : m_defaultColor.data();
                         std::copy(color, color + 4, &m_records[v * kRecordFloats]);
                     }
                 });
}

void CSortedTriangleBatch::Sort(const Toolbox::CPoint<float>& eye)
{
    const std::size_t triangleCount = m_triangles.size();
    if (m_dirty)
    {
        m_centroids.resize(triangleCount);
        ForEachSlice(triangleCount, kItemsPerSlice,
                     [&](std::size_t first, std::size_t last)
                     {
                         for (std::size_t t = first; t < last; ++t)
                         {
                             Toolbox::CVector<float> sum;
                             for (const std::uint32_t vertex : m_triangles[t])
                             {
                                 const float* position = &m_records[vertex * kRecordFloats + 7];
                                 sum += Toolbox::CVector<float>(position[0], position[1], position[2]);
                             }
                             m_centroids[t] = Toolbox::CPoint<float>(sum / 3.0f);
                         }
                     });
        m_hasOrder = false;
        m_dirty = false;
    }
    if (m_hasOrder && eye == m_orderEye)
        return;
    // Falling distance is rising complement of the distance's ordered key.
    m_keys.resize(triangleCount);
    ForEachSlice(triangleCount, kItemsPerSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t t = first; t < last; ++t)
                         m_keys[t] = ~OrderedFloatKey((m_centroids[t] - eye).SquaredLength());
                 });
    StableOrderByKey(m_keys, m_order);
    m_sortedIndices.resize(triangleCount * 3);
    ForEachSlice(triangleCount, kItemsPerSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t k = first; k < last; ++k)
                     {
                         const Triangle& triangle = m_triangles[m_order[k]];
                         std::copy(triangle.begin(), triangle.end(), m_sortedIndices.begin() + 3 * k);
                     }
                 });
    m_orderEye = eye;
    m_hasOrder = true;
}
