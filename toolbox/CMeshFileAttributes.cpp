// CMesh: the normals, texture coordinates and face colours kept from a mesh file.
#include "toolbox/CMesh.h"

#include <zlib.h>

#include <cmath>

namespace
{

// A checksum of bytes (CRC-32 and Adler-32 side by side): values kept for one set of positions or
// triangles are offered only while these still give the same checksum.
std::uint64_t ChecksumBytes(const void* data, std::size_t size)
{
    // Both sums start from zlib's own initial values, which it returns for a null buffer (0 for
    // CRC-32, 1 for Adler-32). The CRC fills the upper 32 bits and the Adler sum the lower 32.
    const auto* bytes = static_cast<const Bytef*>(data);
    const std::uint64_t crc = crc32_z(crc32_z(0L, Z_NULL, 0), bytes, size);
    const std::uint64_t adler = adler32_z(adler32_z(0L, Z_NULL, 0), bytes, size);
    return (crc << 32) | (adler & 0xFFFFFFFFu);
}

// Works on the raw bytes of the coordinates, so the order of the vertices counts, and even a
// change from 0.0 to -0.0 gives another checksum.
std::uint64_t ChecksumPositions(const std::vector<Toolbox::CPoint<float>>& vertices)
{
    return ChecksumBytes(vertices.data(), vertices.size() * sizeof(Toolbox::CPoint<float>));
}

// Over the triangles' records: their index and corners.
std::uint64_t ChecksumTriangles(const std::vector<TRI>& triangles)
{
    return ChecksumBytes(triangles.data(), triangles.size() * sizeof(TRI));
}

bool AllFinite(const CVertexFileAttributes& attributes)
{
    for (const Toolbox::CVector<float>& n : attributes.normals)
    {
        if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
            return false;
    }
    for (const std::array<float, 2>& uv : attributes.textureCoordinates)
    {
        if (!std::isfinite(uv[0]) || !std::isfinite(uv[1]))
            return false;
    }
    return true;
}

} // namespace

// Both checks run before anything is stored, so refused attributes leave the earlier ones in
// place. The positions must already be final here, because their checksum is taken now and a later
// move makes the attributes stale.
bool CMesh::SetFileAttributes(CVertexFileAttributes attributes)
{
    if (!attributes.Fits(m_vertices.size()) || !AllFinite(attributes))
        return false;
    if (attributes.Empty())
    {
        m_fileAttributes.reset();
        return true;
    }
    m_fileAttributes = std::make_shared<const CVertexFileAttributes>(std::move(attributes));
    m_fileAttributesPositions = ChecksumPositions(m_vertices);
    return true;
}

// Null with stale false means that nothing is kept; null with stale true means that values are
// kept but belong to other positions. They are not dropped, so they are offered again once the old
// positions are back. Each call may hash all vertices, so keep it out of inner loops.
const CVertexFileAttributes* CMesh::GetFileAttributes(bool* stale) const
{
    if (stale != nullptr)
        *stale = false;
    if (!m_fileAttributes)
        return nullptr;
    // The size test comes first, so a changed vertex count is settled without hashing.
    if (m_fileAttributes->Fits(m_vertices.size()) &&
        ChecksumPositions(m_vertices) == m_fileAttributesPositions)
        return m_fileAttributes.get();
    if (stale != nullptr)
        *stale = true;
    return nullptr;
}

// Takes one colour per triangle, or an empty set to drop the kept ones. A wrong count is refused
// and changes nothing.
bool CMesh::SetFileFaceColors(ColorSet colors)
{
    if (!colors.empty() && colors.size() != m_triangles.size())
        return false;
    if (colors.empty())
    {
        m_fileFaceColors.reset();
        return true;
    }
    m_fileFaceColors = std::make_shared<const ColorSet>(std::move(colors));
    m_fileFaceColorsTriangles = ChecksumTriangles(m_triangles);
    return true;
}

const CMesh::ColorSet* CMesh::GetFileFaceColors(bool* stale) const
{
    if (stale != nullptr)
        *stale = false;
    if (!m_fileFaceColors)
        return nullptr;
    // The checksum covers the triangle records, so reordering triangles or changing a corner makes
    // the colours stale, while moving vertices does not.
    if (m_fileFaceColors->size() == m_triangles.size() &&
        ChecksumTriangles(m_triangles) == m_fileFaceColorsTriangles)
        return m_fileFaceColors.get();
    if (stale != nullptr)
        *stale = true;
    return nullptr;
}
