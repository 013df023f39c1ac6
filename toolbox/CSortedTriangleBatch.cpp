/*
 * Gathers triangles either by borrowing one mesh's arrays or by merging meshes into its own
 * buffers, and produces a vertex index list with the farthest triangles first. Both ways of
 * filling end in m_records and m_triangles, so sorting does not depend on who owns the data. New
 * geometry sets m_dirty, which makes Sort compute fresh centroids; a new eye alone reuses them,
 * and an unchanged eye reuses the whole index list.
 */
#include "toolbox/CSortedTriangleBatch.h"

#include "toolbox/AdviseHugePages.h"
#include "toolbox/ForEachSlice.h"

#include <algorithm>

namespace
{
// Items per slice below which one thread does the work alone.
constexpr std::size_t kItemsPerSlice = 1 << 15;

// Sizes buffer to count elements. A buffer that must grow is allocated afresh (its contents are written
// after this anyway) with huge-page advice, so that its first writes fault few pages.
template <typename Buffer> void SizeBuffer(Buffer& buffer, std::size_t count)
{
    // Emptying the buffer before reserve leaves no old elements to carry into the new block. The
    // advice belongs between reserve and resize, when the block exists but has no elements yet.
    if (buffer.capacity() < count)
    {
        buffer = {};
        buffer.reserve(count);
        Toolbox::AdviseHugePages(buffer);
    }
    buffer.resize(count);
}
} // namespace

// Centroids, keys and order stay stale here; m_dirty makes the next Sort rebuild them before use.
// Clearing the sorted indices brings the sorted triangle count to 0 until then. The default colour
// survives.
void CSortedTriangleBatch::Reset()
{
    m_sortedIndices.clear();
    m_ownRecords.clear();
    m_ownTriangles.clear();
    m_records = nullptr;
    m_triangles = nullptr;
    m_vertexCount = 0;
    m_triangleCount = 0;
    m_viewing = false;
    m_hasOrder = false;
    m_dirty = true;
}

void CSortedTriangleBatch::View(const float* records, int vertexCount, const std::uint32_t* triangles,
                                int triangleCount)
{
    Reset();
    m_viewing = true;
    m_records = records;
    m_triangles = triangles;
    m_vertexCount = vertexCount;
    m_triangleCount = triangleCount;
}

// Leaves m_records and m_triangles on the viewed arrays; Append repoints them once its buffers
// have grown.
void CSortedTriangleBatch::CopyViewed()
{
    const std::size_t floats = static_cast<std::size_t>(m_vertexCount) * kRecordFloats;
    const std::size_t indices = static_cast<std::size_t>(m_triangleCount) * 3;
    m_ownRecords.assign(m_records, m_records + floats);
    m_ownTriangles.assign(m_triangles, m_triangles + indices);
    m_viewing = false;
}

void CSortedTriangleBatch::Append(const float* positions, const float* normals, const float* colors,
                                  int vertexCount, const std::uint32_t* triangles, int triangleCount)
{
    // View leaves the own buffers empty while the counts are those of the viewed mesh, so the copy
    // must precede base and firstRecord. With 4 viewed vertices, base is then 4, firstRecord is
    // 40, and index 0 of the new mesh becomes 4.
    if (m_viewing)
        CopyViewed();
    const auto base = static_cast<std::uint32_t>(m_vertexCount);
    const std::size_t firstRecord = m_ownRecords.size();
    m_ownRecords.resize(firstRecord + static_cast<std::size_t>(vertexCount) * kRecordFloats);
    float* records = m_ownRecords.data() + firstRecord;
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
    const std::size_t firstIndex = m_ownTriangles.size();
    const std::size_t indexCount = static_cast<std::size_t>(triangleCount) * 3;
    m_ownTriangles.resize(firstIndex + indexCount);
    std::transform(triangles, triangles + indexCount, m_ownTriangles.begin() + firstIndex,
                   [base](std::uint32_t vertex) { return vertex + base; });
    // Growing the buffers may have moved them, so the pointers are taken afresh on each call.
    m_records = m_ownRecords.data();
    m_triangles = m_ownTriangles.data();
    m_vertexCount += vertexCount;
    m_triangleCount += triangleCount;
    m_dirty = true;
}

void CSortedTriangleBatch::ReplaceColors(const float* colors)
{
    // The own buffers are empty while viewing, so the loop below would have nothing valid to write
    // to. m_dirty is left alone throughout, since colours do not affect depth.
    if (m_viewing)
        return;
    ForEachSlice(static_cast<std::size_t>(m_vertexCount), kItemsPerSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t v = first; v < last; ++v)
                     {
                         const float* color = colors ? colors + 4 * v : m_defaultColor.data();
                         std::copy(color, color + 4, &m_ownRecords[v * kRecordFloats]);
                     }
                 });
}

void CSortedTriangleBatch::ComputeKeys(const Toolbox::CPoint<float>& eye, bool newCentroids)
{
    const auto triangleCount = static_cast<std::size_t>(m_triangleCount);
    if (newCentroids)
        SizeBuffer(m_centroids, triangleCount * 3);
    m_keys.resize(triangleCount);
    // Falling distance is rising complement of the distance's ordered key.
    ForEachSlice(triangleCount, kItemsPerSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t t = first; t < last; ++t)
                     {
                         float* centroid = &m_centroids[3 * t];
                         if (newCentroids)
                         {
                             Toolbox::CVector<float> sum;
                             for (const std::uint32_t* corner = m_triangles + 3 * t;
                                  corner != m_triangles + 3 * t + 3; ++corner)
                             {
                                 // The index is widened before multiplying, as ten times a large
                                 // 32-bit index could wrap. The 7 skips the colour and normal.
                                 const float* p = m_records + *corner * std::size_t{kRecordFloats} + 7;
                                 sum += Toolbox::CVector<float>(p[0], p[1], p[2]);
                             }
                             sum = sum / 3.0f;
                             centroid[0] = sum.x;
                             centroid[1] = sum.y;
                             centroid[2] = sum.z;
                         }
                         const Toolbox::CVector<float> d(centroid[0] - eye.x, centroid[1] - eye.y,
                                                         centroid[2] - eye.z);
                         // Squared distance ranks like distance and saves a root. Complementing
                         // turns the largest key into the smallest: centroids at distances 6 and 2
                         // give 36 and 4, and the one with 36 comes first.
                         m_keys[t] = ~OrderedFloatKey(d.SquaredLength());
                     }
                 });
    StableOrderByKey(m_keys, m_order, m_sortScratch);
}

void CSortedTriangleBatch::Sort(const Toolbox::CPoint<float>& eye)
{
    // Kept in a local because the flag is cleared before ComputeKeys needs the answer.
    const bool newCentroids = m_dirty;
    if (m_dirty)
    {
        m_hasOrder = false;
        m_dirty = false;
    }
    // m_orderEye means something only once an order exists, hence the flag is tested first.
    if (m_hasOrder && eye == m_orderEye)
        return;
    ComputeKeys(eye, newCentroids);
    const auto triangleCount = static_cast<std::size_t>(m_triangleCount);
    SizeBuffer(m_sortedIndices, triangleCount * 3);
    ForEachSlice(triangleCount, kItemsPerSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t k = first; k < last; ++k)
                     {
                         // Entry k of the order names the triangle drawn k-th: order 1, 0 over
                         // triangles (0,1,2) and (3,4,5) writes 3,4,5,0,1,2.
                         const std::uint32_t* corners = m_triangles + 3 * std::size_t{m_order[k]};
                         std::copy(corners, corners + 3, m_sortedIndices.begin() + 3 * k);
                     }
                 });
    m_orderEye = eye;
    m_hasOrder = true;
}
