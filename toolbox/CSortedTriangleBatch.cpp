#include "toolbox/CSortedTriangleBatch.h"

#include <algorithm>

void CSortedTriangleBatch::Reset()
{
    m_sortedIndices = {};
    m_records = {};
    m_triangles = {};
    m_pairs = {};
    m_centroids = {};
    m_dirty = true;
}

void CSortedTriangleBatch::Append(const float* positions, const float* normals, const float* colors,
                                  int vertexCount, const std::uint32_t* triangles, int triangleCount)
{
    const auto base = static_cast<std::uint32_t>(GetVertexCount());
    m_records.reserve(m_records.size() + static_cast<std::size_t>(vertexCount) * kRecordFloats);
    for (int v = 0; v < vertexCount; ++v)
    {
        const float* color = colors ? colors + 4 * v : m_defaultColor.data();
        m_records.insert(m_records.end(), color, color + 4);
        m_records.insert(m_records.end(), normals + 3 * v, normals + 3 * v + 3);
        m_records.insert(m_records.end(), positions + 3 * v, positions + 3 * v + 3);
    }
    m_triangles.reserve(m_triangles.size() + static_cast<std::size_t>(triangleCount));
    for (int t = 0; t < triangleCount; ++t)
    {
        const std::uint32_t* corners = triangles + 3 * t;
        m_triangles.push_back({corners[0] + base, corners[1] + base, corners[2] + base});
    }
    m_dirty = true;
}

void CSortedTriangleBatch::Sort(const Toolbox::CPoint<float>& eye)
{
    if (m_dirty)
    {
        m_pairs.reserve(m_triangles.size());
        m_centroids.reserve(m_triangles.size());
        for (std::size_t t = m_pairs.size(); t < m_triangles.size(); ++t)
        {
            Toolbox::CVector<float> sum;
            for (const std::uint32_t vertex : m_triangles[t])
            {
                const float* position = &m_records[vertex * kRecordFloats + 7];
                sum += Toolbox::CVector<float>(position[0], position[1], position[2]);
            }
            m_pairs.emplace_back(0.0f, static_cast<int>(t));
            m_centroids.emplace_back(sum / 3.0f);
        }
        m_dirty = false;
    }
    for (auto& pair : m_pairs)
        pair.first = (m_centroids[pair.second] - eye).SquaredLength();
    std::stable_sort(m_pairs.begin(), m_pairs.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    m_sortedIndices.resize(m_pairs.size() * 3);
    for (std::size_t k = 0; k < m_pairs.size(); ++k)
    {
        const Triangle& triangle = m_triangles[m_pairs[k].second];
        std::copy(triangle.begin(), triangle.end(), m_sortedIndices.begin() + 3 * k);
    }
}
