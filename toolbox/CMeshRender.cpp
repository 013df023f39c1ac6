// Render buffers of CMesh in plain memory and the hand-over to the OpenGL side.
#include "toolbox/CMesh.h"

#include "toolbox/AdviseHugePages.h"
#include "toolbox/ForEachSlice.h"

#include <algorithm>
#include <cmath>
#include <atomic>

namespace
{

// Holds the one drawing function shared by the whole program; while it is null, Render updates the
// mesh but draws nothing. It is atomic, so SetRenderFunction may run while another thread is
// inside Render.
std::atomic<CMesh::RenderFunction> g_renderFunction{nullptr};

// Colour of every vertex of a mesh that is not coloured.
constexpr float kUncoloredGrey = 0.75f;

// Maps a colour byte to the range 0 to 1: 255 gives 1 and 51 gives 0.2.
constexpr float kByteToUnit = 1.0f / 255.0f;

// Vertices per thread when the render buffer is filled in parallel.
constexpr std::size_t kRecordsPerSlice = 100000;

// Writes the colour part of a render record: the colour's bytes as fractions, or grey when there is no
// colour; alpha 1.
void WriteRecordColor(const CMesh::Color* color, float* record)
{
    if (color)
    {
        record[0] = (*color)[0] * kByteToUnit;
        record[1] = (*color)[1] * kByteToUnit;
        record[2] = (*color)[2] * kByteToUnit;
    }
    else
    {
        record[0] = record[1] = record[2] = kUncoloredGrey;
    }
    // Alpha is float 3, which completes the colour part. Floats 4 to 6 hold the normal and 7 to 9
    // the position; every reader of the buffer relies on these offsets.
    record[3] = 1.0f;
}

} // namespace

void CMesh::SetRenderFunction(RenderFunction function)
{
    g_renderFunction.store(function);
}

// Update runs before the drawing function and also when none is registered, so the function
// receives an updated mesh.
void CMesh::Render(const std::set<int>& selection, bool transparent, bool useColors, bool curvatureColoring,
                   int patchSet, int /*unused*/)
{
    if (m_triangles.empty())
        return;
    Update(CProgressManager());
    // The pointer is loaded once into a local, so the null test and the call use the same function
    // even if another thread replaces it in between.
    if (const RenderFunction function = g_renderFunction.load())
        function(*this, selection, transparent, useColors, curvatureColoring, patchSet);
}

// Refills records and indices from the mesh, then marks everything derived from them as stale, so
// that the separate arrays, centroids and sorted batch are only remade when asked for. Returns the
// number of records written.
int CMesh::UpdateRenderBuffers()
{
    const int vertexCount = GetVertexCount();
    // Capacity only grows here. With room for 1000 vertices, a mesh of 400 fills the first 400
    // records and leaves the rest as they were, so readers must go by the vertex count and not by
    // the buffer's size.
    if (m_renderVertexCapacity < vertexCount)
    {
        // Every element is written below; the old contents need not be kept.
        m_renderBuffer = {};
        m_renderBuffer.resize(static_cast<std::size_t>(vertexCount) * kRenderRecordFloats);
        Toolbox::AdviseHugePages(m_renderBuffer);
        m_renderVertexCapacity = vertexCount;
    }
    const int triangleCount = GetTriangleCount();
    if (m_renderTriangleCapacity < triangleCount)
    {
        m_renderIndices = {};
        m_renderIndices.resize(static_cast<std::size_t>(triangleCount) * 3);
        Toolbox::AdviseHugePages(m_renderIndices);
        m_renderTriangleCapacity = triangleCount;
    }
    const bool fromSets = m_colored && !m_colorSets.empty();
    // Indexed by vertex below, so the current colour set needs at least vertexCount entries. Null
    // selects grey for the whole mesh.
    const Color* colors = fromSets ? m_colorSets[m_currentColorSet].data() : nullptr;
    // There may be fewer normals than vertices; a vertex past the end gets a default-constructed
    // vector instead of a read outside the array.
    const std::size_t normalCount = m_vertexNormals.size();
    // Each slice writes only the records of its own vertices, first up to but excluding last, so
    // the slices need no lock between them.
    ForEachSlice(static_cast<std::size_t>(vertexCount), kRecordsPerSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t i = first; i < last; ++i)
                     {
                         float* record = &m_renderBuffer[i * kRenderRecordFloats];
                         WriteRecordColor(colors ? colors + i : nullptr, record);
                         const Toolbox::CVector<float> normal =
                             i < normalCount ? m_vertexNormals[i] : Toolbox::CVector<float>();
                         const Toolbox::CPoint<float>& position = m_vertices[i];
                         record[4] = normal.x;
                         record[5] = normal.y;
                         record[6] = normal.z;
                         record[7] = position.x;
                         record[8] = position.y;
                         record[9] = position.z;
                     }
                 });
    // A triangle with a corner at an infinite or not-a-number position cannot be drawn (it would cover
    // the picture): it is left out like an unset one.
    const auto finite = [this](int v)
    {
        // Indexes without a range check, so it may only be asked about corners of a triangle that
        // IsTriangleSet has accepted.
        const Toolbox::CPoint<float>& p = m_vertices[static_cast<std::size_t>(v)];
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    // Counts the triangles kept and is also the next free place in the index list, which therefore
    // has no gaps. If triangle 1 of 0 to 3 is skipped, triangles 0, 2 and 3 land in places 0, 1
    // and 2, so a place in this list is not a mesh triangle index.
    int drawn = 0;
    for (int j = 0; j < triangleCount; ++j)
    {
        if (!IsTriangleSet(j))
            continue;
        const TRI& triangle = m_triangles[j];
        if (!finite(triangle.GetVertex(0)) || !finite(triangle.GetVertex(1)) ||
            !finite(triangle.GetVertex(2)))
            continue;
        // drawn never exceeds j, so the space reserved for triangleCount triangles is enough.
        std::uint32_t* corners = &m_renderIndices[static_cast<std::size_t>(drawn) * 3];
        for (int k = 0; k < 3; ++k)
            corners[k] = static_cast<std::uint32_t>(triangle.GetVertex(k));
        ++drawn;
    }
    // Indices past this count may be left over from an earlier fill and must not be read.
    m_renderTriangleCount = drawn;
    // Records and indices carry separate versions, so a change of colours alone can renew the
    // first and leave the second.
    m_renderRecordsVersion = CRenderSerial::Next();
    m_renderIndicesVersion = CRenderSerial::Next();
    m_separateArraysStale = true;
    m_centroidsStale = true;
    m_sortedGeometryStale = true;
    return vertexCount;
}

// The pointer leads into a member array. Fetch it again after the buffers have been refilled or
// freed, since the array may have moved or been emptied.
const float* CMesh::GetPositionArray() const
{
    MakeSeparateArrays();
    return m_positionArray.data();
}

const float* CMesh::GetNormalArray() const
{
    MakeSeparateArrays();
    return m_normalArray.data();
}

const float* CMesh::GetColorArray() const
{
    MakeSeparateArrays();
    return m_colorArray.data();
}

// Splits the interleaved records into position, normal and colour arrays, on the first request
// after a refill. Later requests cost only the test of the flag.
void CMesh::MakeSeparateArrays() const
{
    if (!m_separateArraysStale)
        return;
    m_separateArraysStale = false;
    const auto capacity = static_cast<std::size_t>(m_renderVertexCapacity);
    // The three arrays are always resized together, so the size of the position array speaks for
    // all of them.
    if (m_positionArray.size() < capacity * 3)
    {
        m_positionArray = {};
        m_positionArray.resize(capacity * 3);
        m_normalArray = {};
        m_normalArray.resize(capacity * 3);
        m_colorArray = {};
        m_colorArray.resize(capacity * 4);
    }
    // The mesh may have gained vertices since the last refill. With 120 vertices and a capacity of
    // 100, only the 100 that have room for a record are read.
    const auto count = static_cast<std::size_t>(std::min(GetVertexCount(), m_renderVertexCapacity));
    for (std::size_t i = 0; i < count; ++i)
    {
        const float* record = &m_renderBuffer[i * kRenderRecordFloats];
        std::copy(record, record + 4, &m_colorArray[i * 4]);
        std::copy(record + 4, record + 7, &m_normalArray[i * 3]);
        std::copy(record + 7, record + 10, &m_positionArray[i * 3]);
    }
}

const std::vector<Toolbox::CPoint<float>>& CMesh::GetTriangleCentroids() const
{
    MakeTriangleCentroids();
    return m_triangleCentroids;
}

// Works from the render buffers and not from the mesh's triangles, so entry t belongs to drawn
// triangle t, with skipped triangles already left out.
void CMesh::MakeTriangleCentroids() const
{
    if (!m_centroidsStale)
        return;
    m_centroidsStale = false;
    m_triangleCentroids.clear();
    m_triangleCentroids.reserve(static_cast<std::size_t>(m_renderTriangleCount));
    const auto position = [this](std::uint32_t vertex)
    {
        // The offset 7 steps over four colour and three normal floats to the position.
        const float* p = &m_renderBuffer[vertex * std::size_t{kRenderRecordFloats} + 7];
        return Toolbox::CVector<float>(p[0], p[1], p[2]);
    };
    for (int t = 0; t < m_renderTriangleCount; ++t)
    {
        const std::uint32_t* corners = &m_renderIndices[static_cast<std::size_t>(t) * 3];
        const Toolbox::CVector<float> p0 = position(corners[0]);
        const Toolbox::CVector<float> p1 = position(corners[1]);
        const Toolbox::CVector<float> p2 = position(corners[2]);
        // Corners (0,0,0), (3,0,0) and (0,3,0) sum to (3,3,0) and give the centroid (1,1,0).
        m_triangleCentroids.emplace_back((p2 + (p1 + p0)) / 3.0f);
    }
}

// Rewrites only the first four floats of each record; normals, positions and indices stay. A
// separate colour array that is already made keeps the old colours until CopyRenderColors runs, so
// call that afterwards.
void CMesh::FillRenderColors()
{
    const int vertexCount = std::min(GetVertexCount(), m_renderVertexCapacity);
    const bool fromSets = m_colored && !m_colorSets.empty();
    for (int i = 0; i < vertexCount; ++i)
    {
        const Color* color = fromSets ? &m_colorSets[m_currentColorSet][i] : nullptr;
        WriteRecordColor(color, &m_renderBuffer[static_cast<std::size_t>(i) * kRenderRecordFloats]);
    }
    m_renderRecordsVersion = CRenderSerial::Next();
}

void CMesh::CopyRenderColors()
{
    const int vertexCount = std::min(GetVertexCount(), m_renderVertexCapacity);
    // Nothing to do while the separate arrays are stale or not yet made: the next request through
    // a getter copies the colours along with the rest.
    if (vertexCount == 0 || m_renderBuffer.empty() || m_colorArray.empty() || m_separateArraysStale)
        return;
    for (int i = 0; i < vertexCount; ++i)
    {
        const float* record = &m_renderBuffer[static_cast<std::size_t>(i) * kRenderRecordFloats];
        std::copy(record, record + 4, &m_colorArray[static_cast<std::size_t>(i) * 4]);
    }
}

CSortedTriangleBatch& CMesh::GetSortedBatch()
{
    if (m_sortedBatchStale || m_sortedGeometryStale)
        RebuildSortedBatch();
    return m_sortedBatch;
}

void CMesh::RebuildSortedBatch()
{
    m_sortedBatchStale = false;
    // The batch reads the render buffers in place: a change of colours alone reaches it without work and
    // keeps its last order.
    if (!m_sortedGeometryStale && m_sortedBatch.IsViewing(m_renderBuffer.data()))
        return;
    // Cleared only after the test above, which needs its old value to tell a change of geometry
    // from a change of colours.
    m_sortedGeometryStale = false;
    const int vertexCount = std::min(GetVertexCount(), m_renderVertexCapacity);
    if (vertexCount == 0)
    {
        m_sortedBatch.Reset();
        return;
    }
    // The batch is handed pointers into the buffers, so any refill has to set
    // m_sortedGeometryStale, as UpdateRenderBuffers does, before the batch is used again.
    m_sortedBatch.View(m_renderBuffer.data(), vertexCount, m_renderIndices.data(), m_renderTriangleCount);
}

void CMesh::FreeRenderBuffers()
{
    m_renderBuffer = {};
    m_renderIndices = {};
    m_positionArray = {};
    m_normalArray = {};
    m_colorArray = {};
    // With the arrays empty and the capacity zero there is nothing to derive; the next
    // UpdateRenderBuffers sets the flags again.
    m_separateArraysStale = false;
    m_triangleCentroids = {};
    m_centroidsStale = false;
    // The capacities must drop to zero together with the buffers. Otherwise UpdateRenderBuffers
    // would skip the resize and write past the end of an empty buffer.
    m_renderVertexCapacity = 0;
    m_renderTriangleCapacity = 0;
    m_renderTriangleCount = 0;
    // The batch reads the buffers in place, so it has to let go of them here.
    m_sortedBatch.Reset();
    m_sortedBatchStale = false;
    m_renderRecordsVersion = CRenderSerial::Next();
    m_renderIndicesVersion = CRenderSerial::Next();
}
