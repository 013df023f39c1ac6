/*
 * Holds the glyph's arrays and converts them to bytes and back. Loading fills local vectors,
 * checks the length and every corner index, and swaps the vectors in only when all checks have
 * passed; normals and bounds are then derived from the new positions. Normals must stay as long as
 * the vertices, because ComputeNormals indexes both alike. Drawing goes through one function
 * pointer shared by all meshes.
 */
#include "toolbox/CSimpleMesh.h"

#include "toolbox/CMemoryFile.h"

#include <algorithm>
#include <atomic>

namespace Toolbox
{

namespace
{

// Atomic, so that installing the function on one thread while another draws is not a data race.
std::atomic<CSimpleMesh::RenderFunction> g_renderFunction{nullptr};

constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kVertexBytes = 12;
constexpr std::size_t kTriangleBytes = 6;
constexpr int kMaxCount = 0xFFFF;

// Serialize treats the triangle vector as one flat run of 16-bit numbers, which needs triangles
// without padding.
static_assert(sizeof(CSimpleMesh::Triangle) == 3 * sizeof(std::uint16_t));

} // namespace

void CSimpleMesh::Resize(int vertexCount, int triangleCount)
{
    // Without the clamp a negative count would convert to an enormous size.
    const auto vertices = static_cast<std::size_t>(std::max(vertexCount, 0));
    m_vertices.resize(vertices);
    m_normals.resize(vertices);
    m_triangles.resize(static_cast<std::size_t>(std::max(triangleCount, 0)));
}

bool CSimpleMesh::Serialize(std::vector<unsigned char>& bytes, bool storing)
{
    if (storing)
    {
        // The counts are stored in 16 bits; 65536 would be written as 0.
        if (GetVertexCount() > kMaxCount || GetTriangleCount() > kMaxCount)
            return false;
        const unsigned short counts[2] = {static_cast<unsigned short>(GetVertexCount()),
                                          static_cast<unsigned short>(GetTriangleCount())};
        CMemoryFile file;
        file.SetLittleEndian(true);
        file.WriteUShortArray(counts, 2);
        file.WriteFloatArray(reinterpret_cast<const float*>(m_vertices.data()),
                             static_cast<unsigned>(3 * m_vertices.size()));
        file.WriteUShortArray(reinterpret_cast<const unsigned short*>(m_triangles.data()),
                              static_cast<unsigned>(3 * m_triangles.size()));
        bytes.assign(file.GetBuffer(), file.GetBuffer() + file.Tell());
        return true;
    }

    CMemoryFile file;
    if (bytes.size() < kCountBytes || !file.Assign(bytes.data(), bytes.size()))
        return false;
    file.SetLittleEndian(true);
    unsigned short counts[2] = {0, 0};
    file.ReadUShortArray(counts, 2);
    // For V = 3 and T = 1 this asks for 4 + 36 + 6 = 46 bytes. Longer input is accepted and its
    // tail ignored.
    if (bytes.size() < kCountBytes + kVertexBytes * counts[0] + kTriangleBytes * counts[1])
        return false;
    std::vector<CPoint<float>> vertices(counts[0]);
    std::vector<Triangle> triangles(counts[1]);
    file.ReadFloatArray(reinterpret_cast<float*>(vertices.data()), 3u * counts[0]);
    file.ReadUShortArray(reinterpret_cast<unsigned short*>(triangles.data()), 3u * counts[1]);
    for (const Triangle& triangle : triangles)
    {
        if (triangle[0] >= counts[0] || triangle[1] >= counts[0] || triangle[2] >= counts[0])
            return false;
    }
    m_vertices.swap(vertices);
    m_triangles.swap(triangles);
    // ComputeNormals skips vertices that no triangle uses, so without this reset they would keep
    // normals of the previous mesh.
    m_normals.assign(m_vertices.size(), CVector<float>());
    ComputeNormals();
    ComputeBounds();
    return true;
}

void CSimpleMesh::Render() const
{
    // Loaded once, so the pointer tested is the pointer called even if another is installed in
    // between.
    if (RenderFunction function = g_renderFunction.load())
        function(*this);
}

void CSimpleMesh::SetRenderFunction(RenderFunction function)
{
    g_renderFunction.store(function);
}

void CSimpleMesh::ComputeNormals()
{
    std::vector<CVector<float>> sums(m_vertices.size());
    std::vector<int> uses(m_vertices.size(), 0);
    for (const Triangle& triangle : m_triangles)
    {
        CVector<float> normal;
        normal.SetTriangleNormal(m_vertices[triangle[0]], m_vertices[triangle[1]], m_vertices[triangle[2]]);
        for (std::uint16_t corner : triangle)
        {
            sums[corner] += normal;
            ++uses[corner];
        }
    }
    for (std::size_t i = 0; i < m_vertices.size(); ++i)
    {
        if (uses[i] == 0)
            continue;
        // The count is at least 1 here. Dividing changes only the length, which Normalize then
        // sets anyway.
        CVector<float> normal = sums[i] / static_cast<float>(uses[i]);
        normal.Normalize();
        m_normals[i] = normal;
    }
}

void CSimpleMesh::ComputeBounds()
{
    if (m_vertices.empty())
        return;
    // Starts from a real vertex, not from zero: a mesh spanning x = 5..7 must get a minimum of 5,
    // not 0.
    CPoint<float> low = m_vertices[0];
    CPoint<float> high = m_vertices[0];
    for (const CPoint<float>& p : m_vertices)
    {
        for (int k = 0; k < 3; ++k)
        {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    m_bounds = CBoundingBox(low.x, high.x, low.y, high.y, low.z, high.z);
}

} // namespace Toolbox
