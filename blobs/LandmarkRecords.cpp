/*
 * Stores and restores the drawing elements of a landmark record set as flat binary fields. Larger
 * elements are built from smaller ones: each starts with the common header, and its nested points
 * are complete records with headers of their own. Each Write has a Read that must take the same
 * fields in the same order. Where an element has variable length, its counts are compared with the
 * bytes left before memory is allocated. A Read that answers false may leave its record partly
 * overwritten, so the contents count only after true.
 */
#include "blobs/LandmarkRecords.h"

#include "toolbox/CGenericFile.h"

namespace
{
// Smallest stored sizes: a header is an empty name (4), a and b (8) and four floats (16).
constexpr unsigned kHeaderBytes = 28;
// The 16 bytes are x, y, z and c, which makes 44; for a triangle they are three indices and c.
// Both are lower bounds, since a longer name adds bytes, so passing a size check doesn't replace
// checking the reads themselves.
constexpr unsigned kPointBytes = kHeaderBytes + 16;
constexpr unsigned kTriangleBytes = kHeaderBytes + 16;

template <typename Range> bool WriteElements(Toolbox::CGenericFile& file, const Range& elements)
{
    for (const auto& element : elements)
    {
        if (!element.Write(file))
            return false;
    }
    return true;
}

// Fills the elements already present and never adds one, so a vector must be sized to the stored
// count before the call.
template <typename Range> bool ReadElements(Toolbox::CGenericFile& file, Range& elements)
{
    for (auto& element : elements)
    {
        if (!element.Read(file))
            return false;
    }
    return true;
}

// The cast may cut off a large count, but the range test stands before the write, so a shortened
// number never reaches the file.
bool WriteCount(Toolbox::CGenericFile& file, std::size_t count)
{
    const std::uint32_t n = std::uint32_t(count);
    return count <= 0xffffffffu && file.WriteUInt(&n);
}
} // namespace

// The product is formed in 64 bits so that it can't wrap: 100 points at 44 bytes need 4400 bytes
// left. count is set even when the size test fails, so use it only after true.
bool ReadRecordCount(Toolbox::CGenericFile& file, unsigned minBytes, std::uint32_t& count)
{
    if (!file.ReadUInt(&count))
        return false;
    const long left = file.GetRemaining();
    return left >= 0 && std::uint64_t(count) * minBytes <= std::uint64_t(left);
}

bool CRecordHeader::Write(Toolbox::CGenericFile& file) const
{
    return file.WriteString(name) && file.WriteInt(&a) && file.WriteInt(&b) && file.WriteFloat(&red) &&
           file.WriteFloat(&green) && file.WriteFloat(&blue) && file.WriteFloat(&alpha);
}

bool CRecordHeader::Read(Toolbox::CGenericFile& file)
{
    return file.ReadString(name) && file.ReadInt(&a) && file.ReadInt(&b) && file.ReadFloat(&red) &&
           file.ReadFloat(&green) && file.ReadFloat(&blue) && file.ReadFloat(&alpha);
}

bool CPointRecord::Write(Toolbox::CGenericFile& file) const
{
    return header.Write(file) && file.WriteFloat(&x) && file.WriteFloat(&y) && file.WriteFloat(&z) &&
           file.WriteInt(&c);
}

bool CPointRecord::Read(Toolbox::CGenericFile& file)
{
    return header.Read(file) && file.ReadFloat(&x) && file.ReadFloat(&y) && file.ReadFloat(&z) &&
           file.ReadInt(&c);
}

bool CTriangleRecord::Write(Toolbox::CGenericFile& file) const
{
    return header.Write(file) && file.WriteIntArray(vertices.data(), 3) && file.WriteInt(&c);
}

bool CTriangleRecord::Read(Toolbox::CGenericFile& file)
{
    return header.Read(file) && file.ReadIntArray(vertices.data(), 3) && file.ReadInt(&c);
}

bool CTwoPointRecord::Write(Toolbox::CGenericFile& file) const
{
    return header.Write(file) && first.Write(file) && second.Write(file) && file.WriteInt(&k);
}

bool CTwoPointRecord::Read(Toolbox::CGenericFile& file)
{
    return header.Read(file) && first.Read(file) && second.Read(file) && file.ReadInt(&k);
}

// No count is stored, because the array length is fixed by the type; changing it would change the
// stream format. The same holds for the eight-point record.
bool CThreePointRecord::Write(Toolbox::CGenericFile& file) const
{
    return header.Write(file) && WriteElements(file, points) && file.WriteInt(&k);
}

bool CThreePointRecord::Read(Toolbox::CGenericFile& file)
{
    return header.Read(file) && ReadElements(file, points) && file.ReadInt(&k);
}

bool CEightPointRecord::Write(Toolbox::CGenericFile& file) const
{
    return header.Write(file) && WriteElements(file, points) && file.WriteInt(&k);
}

bool CEightPointRecord::Read(Toolbox::CGenericFile& file)
{
    return header.Read(file) && ReadElements(file, points) && file.ReadInt(&k);
}

bool CPointListRecord::Write(Toolbox::CGenericFile& file) const
{
    return header.Write(file) && WriteCount(file, points.size()) && WriteElements(file, points) &&
           file.WriteInt(&k);
}

bool CPointListRecord::Read(Toolbox::CGenericFile& file)
{
    std::uint32_t n = 0;
    if (!header.Read(file) || !ReadRecordCount(file, kPointBytes, n))
        return false;
    // Replaces old points with default ones, so nothing from an earlier use of the record
    // survives.
    points.assign(n, CPointRecord{});
    return ReadElements(file, points) && file.ReadInt(&k);
}

bool CMeshRecord::Write(Toolbox::CGenericFile& file) const
{
    return header.Write(file) && WriteCount(file, vertices.size()) && WriteCount(file, triangles.size()) &&
           WriteElements(file, vertices) && WriteElements(file, triangles) && file.WriteInt(&k);
}

// Both counts stand before the first vertex, so ReadRecordCount, which weighs one count against
// the bytes left, doesn't fit here. The two needs are added instead: 4 vertices and 2 triangles
// take at least 6 * 44 = 264 bytes.
bool CMeshRecord::Read(Toolbox::CGenericFile& file)
{
    std::uint32_t v = 0;
    std::uint32_t t = 0;
    if (!header.Read(file) || !file.ReadUInt(&v) || !file.ReadUInt(&t))
        return false;
    const long left = file.GetRemaining();
    if (left < 0 || std::uint64_t(v) * kPointBytes + std::uint64_t(t) * kTriangleBytes > std::uint64_t(left))
        return false;
    vertices.assign(v, CPointRecord{});
    triangles.assign(t, CTriangleRecord{});
    return ReadElements(file, vertices) && ReadElements(file, triangles) && file.ReadInt(&k);
}

bool CGridRecord::SetGrid(int a, int b, const std::array<float, 5>& params)
{
    // Clamping comes before the product, as a negative size converted to unsigned would become
    // huge. Sizes -5 and 10 give an empty grid with sizeA 0 and sizeB 10.
    a = std::max(a, 0);
    b = std::max(b, 0);
    // 32768 x 32768 is exactly 2^30 and is refused; 32768 x 32767 passes.
    if (std::uint64_t(a) * std::uint64_t(b) >= (1ull << 30))
        return false;
    values.assign(std::size_t(a) * std::size_t(b), 0.0f);
    parameters = params;
    sizeA = a;
    sizeB = b;
    return true;
}

// The number of values isn't stored; a reader derives it from A and B. values must therefore hold
// exactly sizeA * sizeB entries, as SetGrid leaves it, and code that changes these public fields
// directly has to keep that.
bool CGridRecord::Write(Toolbox::CGenericFile& file) const
{
    return header.Write(file) && file.WriteInt(&sizeA) && file.WriteInt(&sizeB) && file.WriteInt(&v) &&
           file.WriteFloatArray(parameters.data(), 5) &&
           file.WriteFloatArray(values.data(), unsigned(values.size()));
}

bool CGridRecord::Read(Toolbox::CGenericFile& file)
{
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::array<float, 5> params{};
    if (!header.Read(file) || !file.ReadInt(&a) || !file.ReadInt(&b) || !file.ReadInt(&v) ||
        !file.ReadFloatArray(params.data(), 5))
        return false;
    // Clamps as SetGrid does, so the bytes checked match the values it allocates. Even two sizes
    // of 2^31 - 1 keep count * 4 below 2^64.
    const std::uint64_t count = std::uint64_t(std::max(a, 0)) * std::uint64_t(std::max(b, 0));
    const long left = file.GetRemaining();
    if (left < 0 || count * 4 > std::uint64_t(left) || !SetGrid(a, b, params))
        return false;
    return file.ReadFloatArray(values.data(), unsigned(values.size()));
}
