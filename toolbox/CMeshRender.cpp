// Render buffers of CMesh in plain memory and the hand-over to the OpenGL side.
#include "toolbox/CMesh.h"

#include <algorithm>
#include <atomic>

namespace
{

std::atomic<CMesh::RenderFunction> g_renderFunction{nullptr};

// Colour of every vertex of a mesh that is not coloured.
constexpr float kUncoloredGrey = 0.75f;

constexpr float kByteToUnit = 1.0f / 255.0f;

} // namespace

void CMesh::SetRenderFunction(RenderFunction function)
{
    g_renderFunction.store(function);
}

void CMesh::Render(const std::set<int>& selection, bool transparent, bool useColors, bool curvatureColoring,
                   int patchSet, int /*unused*/)
{
    if (m_triangles.empty())
        return;
    Update(CProgressManager());
    if (const RenderFunction function = g_renderFunction.load())
        function(*this, selection, transparent, useColors, curvatureColoring, patchSet);
}

int CMesh::UpdateRenderBuffers()
{
    const int vertexCount = GetVertexCount();
    if (m_renderVertexCapacity < vertexCount)
    {
        const auto count = static_cast<std::size_t>(vertexCount);
        // Every element is written below; the old contents need not be kept.
        m_renderBuffer = {};
        m_renderBuffer.resize(count * kRenderRecordFloats);
        m_positionArray = {};
        m_positionArray.resize(count * 3);
        m_normalArray = {};
        m_normalArray.resize(count * 3);
        m_colorArray = {};
        m_colorArray.resize(count * 4);
        m_renderVertexCapacity = vertexCount;
    }
    const int triangleCount = GetTriangleCount();
    if (m_renderTriangleCapacity < triangleCount)
    {
        m_renderIndices = {};
        m_renderIndices.resize(static_cast<std::size_t>(triangleCount) * 3);
        m_renderTriangleCapacity = triangleCount;
    }
    for (int i = 0; i < vertexCount; ++i)
    {
        const Toolbox::CVector<float> normal = GetVertexNormalOrZero(i);
        const Toolbox::CPoint<float>& position = m_vertices[i];
        float* record = &m_renderBuffer[static_cast<std::size_t>(i) * kRenderRecordFloats];
        const float values[6] = {normal.x, normal.y, normal.z, position.x, position.y, position.z};
        std::copy(values, values + 6, record + 4);
        std::copy(values + 3, values + 6, &m_positionArray[static_cast<std::size_t>(i) * 3]);
        std::copy(values, values + 3, &m_normalArray[static_cast<std::size_t>(i) * 3]);
    }
    FillRenderColors();
    m_triangleCentroids.clear();
    m_triangleCentroids.reserve(static_cast<std::size_t>(triangleCount));
    int drawn = 0;
    for (int j = 0; j < triangleCount; ++j)
    {
        if (!IsTriangleSet(j))
            continue;
        const TRI& triangle = m_triangles[j];
        for (int k = 0; k < 3; ++k)
        {
            const auto vertex = static_cast<std::uint32_t>(triangle.GetVertex(k));
            m_renderIndices[static_cast<std::size_t>(drawn) * 3 + k] = vertex;
        }
        const Toolbox::CVector<float> p0(m_vertices[triangle.GetVertex(0)]);
        const Toolbox::CVector<float> p1(m_vertices[triangle.GetVertex(1)]);
        const Toolbox::CVector<float> p2(m_vertices[triangle.GetVertex(2)]);
        m_triangleCentroids.emplace_back((p2 + (p1 + p0)) / 3.0f);
        ++drawn;
    }
    m_renderTriangleCount = drawn;
    CopyRenderColors();
    return vertexCount;
}

void CMesh::FillRenderColors()
{
    const int vertexCount = std::min(GetVertexCount(), m_renderVertexCapacity);
    const bool fromSets = m_colored && !m_colorSets.empty();
    for (int i = 0; i < vertexCount; ++i)
    {
        float* record = &m_renderBuffer[static_cast<std::size_t>(i) * kRenderRecordFloats];
        if (fromSets)
        {
            const Color& color = m_colorSets[m_currentColorSet][i];
            record[0] = color[0] * kByteToUnit;
            record[1] = color[1] * kByteToUnit;
            record[2] = color[2] * kByteToUnit;
        }
        else
        {
            record[0] = record[1] = record[2] = kUncoloredGrey;
        }
        record[3] = 1.0f;
    }
}

void CMesh::CopyRenderColors()
{
    const int vertexCount = std::min(GetVertexCount(), m_renderVertexCapacity);
    if (vertexCount == 0 || m_renderBuffer.empty() || m_colorArray.empty())
        return;
    for (int i = 0; i < vertexCount; ++i)
    {
        const float* record = &m_renderBuffer[static_cast<std::size_t>(i) * kRenderRecordFloats];
        std::copy(record, record + 4, &m_colorArray[static_cast<std::size_t>(i) * 4]);
    }
}

CSortedTriangleBatch& CMesh::GetSortedBatch()
{
    if (m_sortedBatchStale)
        RebuildSortedBatch();
    return m_sortedBatch;
}

void CMesh::RebuildSortedBatch()
{
    m_sortedBatchStale = false;
    m_sortedBatch.Reset();
    const int vertexCount = std::min(GetVertexCount(), m_renderVertexCapacity);
    if (vertexCount == 0)
        return;
    m_sortedBatch.Append(m_positionArray.data(), m_normalArray.data(), m_colorArray.data(), vertexCount,
                         m_renderIndices.data(), m_renderTriangleCount);
}

void CMesh::FreeRenderBuffers()
{
    m_renderBuffer = {};
    m_renderIndices = {};
    m_positionArray = {};
    m_normalArray = {};
    m_colorArray = {};
    m_renderVertexCapacity = 0;
    m_renderTriangleCapacity = 0;
    m_renderTriangleCount = 0;
    m_sortedBatch.Reset();
    m_sortedBatchStale = false;
}
