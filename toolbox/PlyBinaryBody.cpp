/*
 * Decodes the binary body of a PLY file into vertices, triangles, colours and vertex attributes.
 * The decoder first compares the header's counts with the bytes present, then takes the elements
 * in header order. Records are packed without separators, so m_position is the shared cursor: each
 * element must leave it exactly at the start of the next. Sizes are tested before the bytes are
 * read, either for a whole run of fixed-size records or record by record where lists occur. Common
 * layouts are copied directly, others are converted value by value according to their declared
 * type, and the caller gets the result only when everything has decoded.
 */
#include "toolbox/PlyBinaryBody.h"

#include "toolbox/PopulatePages.h"
#include "toolbox/ByteOrder.h"
#include "toolbox/CMeshFileData.h"
#include "toolbox/PlyHeader.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace
{

// Copies the bytes instead of casting the pointer, because a value in a packed record may lie at
// an address not aligned for its type.
template <typename T> inline T LoadRaw(const unsigned char* p, bool swap)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    if (swap)
    {
        if constexpr (sizeof(T) == 2)
            Toolbox::SwapBytes16(&value);
        else if constexpr (sizeof(T) == 4)
            Toolbox::SwapBytes32(&value);
        else if constexpr (sizeof(T) == 8)
            Toolbox::SwapBytes64(&value);
    }
    return value;
}

// Reads a value of any scalar type as a double, which holds each of them exactly, 32-bit integers
// included. The one-byte types need no swap.
inline double LoadNumber(const unsigned char* p, PlyType type, bool swap)
{
    switch (type)
    {
    case PlyType::Int8:
        return static_cast<std::int8_t>(*p);
    case PlyType::UInt8:
        return *p;
    case PlyType::Int16:
        return LoadRaw<std::int16_t>(p, swap);
    case PlyType::UInt16:
        return LoadRaw<std::uint16_t>(p, swap);
    case PlyType::Int32:
        return LoadRaw<std::int32_t>(p, swap);
    case PlyType::UInt32:
        return LoadRaw<std::uint32_t>(p, swap);
    case PlyType::Float32:
        return LoadRaw<float>(p, swap);
    case PlyType::Float64:
        return LoadRaw<double>(p, swap);
    }
    return 0.0;
}

// An integer-typed value (list lengths and vertex indices; the header parser refuses float types there).
inline std::int64_t LoadInteger(const unsigned char* p, PlyType type, bool swap)
{
    switch (type)
    {
    case PlyType::Int8:
        return static_cast<std::int8_t>(*p);
    case PlyType::UInt8:
        return *p;
    case PlyType::Int16:
        return LoadRaw<std::int16_t>(p, swap);
    case PlyType::UInt16:
        return LoadRaw<std::uint16_t>(p, swap);
    case PlyType::Int32:
        return LoadRaw<std::int32_t>(p, swap);
    case PlyType::UInt32:
        return LoadRaw<std::uint32_t>(p, swap);
    // Float types end here and read as 0.
    default:
        return 0;
    }
}

// Bytes of a record whose lists are all empty.
std::uint64_t MinimumRecordSize(const PlyElement& element)
{
    // A list adds only its length field, since its items may be missing: a one-byte length with
    // 4-byte indices counts 1. For an element without lists this is the exact record size, for
    // example 15 for three floats and three colour bytes, and the fixed-size paths rely on that.
    std::uint64_t size = 0;
    for (const PlyProperty& property : element.properties)
        size += PlyTypeSize(property.isList ? property.countType : property.type);
    return size;
}

// Tells whether the records can differ in size. Without lists, offsets worked out once hold for
// every record.
bool HasLists(const PlyElement& element)
{
    for (const PlyProperty& property : element.properties)
    {
        if (property.isList)
            return true;
    }
    return false;
}

// How locating a record ended. The walkers return only this, and the caller, who knows the
// record's index, has FailWalk put it into words.
enum class WalkResult
{
    Ok,
    Truncated,
    NegativeLength
};

// Keeps references and a pointer into the caller's body, so the header, body, name, data and error
// must outlive it. It is meant for one pass, as nothing sets the position back to 0.
class BinaryDecoder
{
public:
    BinaryDecoder(const PlyHeader& header, const unsigned char* body, std::size_t size,
                  const std::string& name, CMeshFileData& data, std::string& error)
        : m_header(header), m_body(body), m_size(size), m_name(name), m_data(data), m_error(error),
          m_swap((header.format == PlyFormat::BinaryLittleEndian) != Toolbox::IsLittleEndianMachine())
    {
    }

    bool Decode();
    std::size_t GetPosition() const { return m_position; }

private:
    bool CheckAnnouncedSize();
    bool DecodeVertices(const PlyElement& element);
    bool DecodeFaces(const PlyElement& element);
    bool SkipElement(const PlyElement& element);
    // Locates one record at m_position: offsets[i] is where property i (a list: its length) starts.
    WalkResult WalkRecord(const PlyElement& element, std::size_t* offsets);
    // The same for a record that holds nothing but the index list: its length and first item.
    WalkResult WalkIndexList(const PlyProperty& list, std::int64_t& length, const unsigned char*& items);
    // Appends the fan of triangles of face (n indices at items), checking every index.
    bool AddFan(const PlyElement& element, std::int64_t face, const PlyProperty& list, std::int64_t n,
                const unsigned char* items, std::vector<std::array<int, 3>>& triangles);
    // For an element without lists: fails unless count records of recordSize bytes remain.
    bool CheckFixedRecords(const PlyElement& element, std::uint64_t recordSize);
    // Always returns false, so that callers can set the message and return in one statement.
    bool Fail(const std::string& what)
    {
        m_error = m_name + ": " + what;
        return false;
    }
    bool FailWalk(WalkResult result, const PlyElement& element, std::int64_t index);

    const PlyHeader& m_header;
    const unsigned char* m_body;
    std::size_t m_size;
    const std::string& m_name;
    CMeshFileData& m_data;
    std::string& m_error;
    // True when the file's byte order differs from the machine's; any format other than
    // BinaryLittleEndian is taken as big-endian.
    bool m_swap;
    // The offset in the body of the next unread byte. It moves only after a size test, so it never
    // passes m_size and the subtractions m_size - m_position cannot wrap.
    std::size_t m_position = 0;
};

bool BinaryDecoder::Decode()
{
    // Has to come first, because the decoders reserve memory by the header's counts.
    if (!CheckAnnouncedSize())
        return false;
    for (std::size_t e = 0; e < m_header.elements.size(); ++e)
    {
        const PlyElement& element = m_header.elements[e];
        bool ok;
        if (static_cast<int>(e) == m_header.layout.vertexElement)
            ok = DecodeVertices(element);
        else if (static_cast<int>(e) == m_header.layout.faceElement)
            ok = DecodeFaces(element);
        else
            ok = SkipElement(element);
        if (!ok)
            return false;
    }
    return true;
}

bool BinaryDecoder::CheckAnnouncedSize()
{
    // Dividing the room left by the record size tests the product without computing it, so neither
    // count * recordSize nor the sum can overflow. Records of size 0 are let through first, which
    // also avoids a division by zero.
    constexpr std::uint64_t kLimit = std::numeric_limits<std::uint64_t>::max() / 2;
    std::uint64_t needed = 0;
    bool tooLarge = false;
    for (const PlyElement& element : m_header.elements)
    {
        const std::uint64_t recordSize = MinimumRecordSize(element);
        const std::uint64_t count = static_cast<std::uint64_t>(element.count);
        if (recordSize != 0 && count > (kLimit - needed) / recordSize)
        {
            // The sum is incomplete from here on, so the message says "far more" instead of a
            // figure.
            tooLarge = true;
            break;
        }
        needed += count * recordSize;
    }
    // With lists this is only a lower bound; the walkers still test each record as they reach it.
    if (!tooLarge && needed <= m_size)
        return true;
    const PlyLayout& layout = m_header.layout;
    return Fail("the header announces " + std::to_string(m_header.elements[layout.vertexElement].count) +
                " vertices and " + std::to_string(m_header.elements[layout.faceElement].count) + " faces (" +
                (tooLarge ? std::string("far more") : "at least " + std::to_string(needed)) +
                " bytes), but only " + std::to_string(m_size) + " bytes follow the header");
}

WalkResult BinaryDecoder::WalkRecord(const PlyElement& element, std::size_t* offsets)
{
    // Works on a copy, so m_position moves only when the whole record fits. For a record at 100
    // with a one-byte length, three 4-byte items and one more byte, the offsets are 100 and 113,
    // and the position ends at 114. They count from the start of the body, not of the record.
    std::size_t position = m_position;
    for (std::size_t i = 0; i < element.properties.size(); ++i)
    {
        const PlyProperty& property = element.properties[i];
        offsets[i] = position;
        if (!property.isList)
        {
            const std::size_t bytes = PlyTypeSize(property.type);
            if (m_size - position < bytes)
                return WalkResult::Truncated;
            position += bytes;
            continue;
        }
        const std::size_t countBytes = PlyTypeSize(property.countType);
        if (m_size - position < countBytes)
            return WalkResult::Truncated;
        const std::int64_t count = LoadInteger(m_body + position, property.countType, m_swap);
        if (count < 0)
            return WalkResult::NegativeLength;
        position += countBytes;
        // A length has at most 32 bits and an item at most 8 bytes, so the product fits in 64
        // bits. It is compared with the bytes left before the position is moved.
        const std::uint64_t bytes = static_cast<std::uint64_t>(count) * PlyTypeSize(property.type);
        if (bytes > m_size - position)
            return WalkResult::Truncated;
        position += static_cast<std::size_t>(bytes);
    }
    m_position = position;
    return WalkResult::Ok;
}

bool BinaryDecoder::FailWalk(WalkResult result, const PlyElement& element, std::int64_t index)
{
    if (result == WalkResult::NegativeLength)
        return Fail(PlyRecordName(element, index) + " has a list of negative length");
    return Fail("the data ends inside " + PlyRecordName(element, index) + " of the " +
                std::to_string(element.count) + " the header announces");
}

bool BinaryDecoder::CheckFixedRecords(const PlyElement& element, std::uint64_t recordSize)
{
    const std::uint64_t count = static_cast<std::uint64_t>(element.count);
    // Needed even after the check of the announced size, because lists in earlier elements may
    // have taken more than their minimum. Dividing keeps the test free of overflow.
    if (recordSize == 0 || count <= (m_size - m_position) / recordSize)
        return true;
    // The number of whole records is also the index of the first one cut short: 100 bytes left at
    // 15 a record hold 6, so the message names the record with index 6.
    const std::uint64_t complete = (m_size - m_position) / recordSize;
    return FailWalk(WalkResult::Truncated, element, static_cast<std::int64_t>(complete));
}

bool BinaryDecoder::DecodeVertices(const PlyElement& element)
{
    const PlyLayout& layout = m_header.layout;
    const bool colored = layout.red >= 0;
    const std::size_t count = static_cast<std::size_t>(element.count);
    const std::vector<PlyProperty>& properties = element.properties;
    std::vector<std::size_t> offsets(properties.size());

    const bool fixed = !HasLists(element);
    const std::uint64_t recordSize = MinimumRecordSize(element);
    // Records of one size are tested as a whole here, and their offsets are set once, counted from
    // the start of a record: three floats and three bytes give 0, 4, 8, 12, 13, 14. With lists,
    // WalkRecord fills the offsets anew for each record.
    if (fixed)
    {
        if (!CheckFixedRecords(element, recordSize))
            return false;
        std::size_t position = 0;
        for (std::size_t i = 0; i < properties.size(); ++i)
        {
            offsets[i] = position;
            position += PlyTypeSize(properties[i].type);
        }
    }
    // The common layouts: x, y, z as consecutive floats and red, green, blue as consecutive bytes, in
    // machine order, are copied as they are.
    const bool plainPositions =
        fixed && !m_swap && properties[layout.x].type == PlyType::Float32 &&
        properties[layout.y].type == PlyType::Float32 && properties[layout.z].type == PlyType::Float32 &&
        offsets[layout.y] == offsets[layout.x] + 4 && offsets[layout.z] == offsets[layout.x] + 8;
    // No test of m_swap is needed, as single bytes have no order. colored must come first, because
    // the roles are no valid indices without colours, and fixed must precede the offsets, which
    // are not yet filled for records with lists.
    const bool plainColors =
        colored && fixed && properties[layout.red].type == PlyType::UInt8 &&
        properties[layout.green].type == PlyType::UInt8 && properties[layout.blue].type == PlyType::UInt8 &&
        offsets[layout.green] == offsets[layout.red] + 1 && offsets[layout.blue] == offsets[layout.red] + 2;

    // One role stands for its group: the others are then used as indices without a test, so the
    // layout must set all of a group or none.
    const bool normals = layout.nx >= 0;
    const bool texture = layout.texU >= 0;
    CVertexFileAttributes attributes;
    attributes.normals.reserve(normals ? count : 0);
    attributes.textureCoordinates.reserve(texture ? count : 0);
    attributes.textureNaming = static_cast<CVertexFileAttributes::TextureNaming>(layout.textureNaming);
    // Filled by appending: each record is written once, with no zero-fill before it.
    std::vector<Toolbox::CPoint<float>> vertices;
    // Room for the full count also means that appending does not reallocate.
    vertices.reserve(count);
    std::vector<std::array<unsigned char, 3>> colors;
    colors.reserve(colored ? count : 0);
    Toolbox::PopulatePages(vertices);
    Toolbox::PopulatePages(colors);
    for (std::size_t v = 0; v < count; ++v)
    {
        // The base must match the offsets: WalkRecord counts them from the start of the body, the
        // fixed layout from the start of the record. Mixing the two would read the wrong bytes.
        const unsigned char* record = m_body;
        if (fixed)
        {
            record = m_body + m_position;
            // No test here, since CheckFixedRecords has covered the whole run of records.
            m_position += static_cast<std::size_t>(recordSize);
        }
        else if (WalkResult result = WalkRecord(element, offsets.data()); result != WalkResult::Ok)
        {
            return FailWalk(result, element, static_cast<std::int64_t>(v));
        }
        // Takes the index of a property, not a role number, and converts by that property's
        // declared type.
        auto value = [&](int property)
        { return LoadNumber(record + offsets[property], properties[property].type, m_swap); };
        if (plainPositions)
        {
            float xyz[3];
            // memcpy because of alignment: with 15-byte records the second one starts at offset
            // 15.
            std::memcpy(xyz, record + offsets[layout.x], sizeof xyz);
            vertices.emplace_back(xyz[0], xyz[1], xyz[2]);
        }
        else
        {
            vertices.emplace_back(ToFileCoordinate(value(layout.x)), ToFileCoordinate(value(layout.y)),
                                  ToFileCoordinate(value(layout.z)));
        }
        if (plainColors)
        {
            // Bytes cannot be NaN, so this path leaves nanColorVertices alone.
            std::array<unsigned char, 3>& color = colors.emplace_back();
            std::memcpy(color.data(), record + offsets[layout.red], 3);
        }
        else if (colored)
        {
            const double rgb[3] = {value(layout.red), value(layout.green), value(layout.blue)};
            // Counted before the conversion to bytes, where a NaN would no longer show.
            m_data.nanColorVertices += HasNanColor(rgb) ? 1 : 0;
            colors.push_back({PlyColorByte(rgb[0], properties[layout.red].type),
                              PlyColorByte(rgb[1], properties[layout.green].type),
                              PlyColorByte(rgb[2], properties[layout.blue].type)});
        }
        if (normals)
            attributes.normals.emplace_back(ToFileCoordinate(value(layout.nx)),
                                            ToFileCoordinate(value(layout.ny)),
                                            ToFileCoordinate(value(layout.nz)));
        if (texture)
            attributes.textureCoordinates.push_back(
                {ToFileCoordinate(value(layout.texU)), ToFileCoordinate(value(layout.texV))});
    }
    m_data.vertices.swap(vertices);
    m_data.colors.swap(colors);
    m_data.attributes = std::move(attributes);
    return true;
}

WalkResult BinaryDecoder::WalkIndexList(const PlyProperty& list, std::int64_t& length,
                                        const unsigned char*& items)
{
    // Makes the same tests as WalkRecord but hands out a pointer to the items instead of filling
    // offsets. items is set, and m_position moved, only when the result is Ok.
    const std::size_t countBytes = PlyTypeSize(list.countType);
    if (m_size - m_position < countBytes)
        return WalkResult::Truncated;
    const unsigned char* p = m_body + m_position;
    length = list.countType == PlyType::UInt8 ? *p : LoadInteger(p, list.countType, m_swap);
    if (length < 0)
        return WalkResult::NegativeLength;
    const std::uint64_t bytes = static_cast<std::uint64_t>(length) * PlyTypeSize(list.type);
    // The subtraction cannot wrap, since the length field was found to fit above.
    if (bytes > m_size - m_position - countBytes)
        return WalkResult::Truncated;
    items = p + countBytes;
    // A triangle with a one-byte length and 4-byte indices moves the position by 1 + 12 = 13.
    m_position += countBytes + static_cast<std::size_t>(bytes);
    return WalkResult::Ok;
}

bool BinaryDecoder::DecodeFaces(const PlyElement& element)
{
    const PlyProperty& list = element.properties[m_header.layout.faceIndices];
    const std::int64_t vertexCount = m_header.elements[m_header.layout.vertexElement].count;
    const std::size_t itemBytes = PlyTypeSize(list.type);
    // On this path offsets is never filled. Only colorTriangles reads it, and face colours need
    // properties besides the list.
    const bool onlyIndices = element.properties.size() == 1;
    // The common layout: 32-bit indices in machine order, checked and copied three at a time.
    const bool plainIndices = !m_swap && itemBytes == 4;
    std::vector<std::array<int, 3>> triangles;
    // One triangle per face is a starting size; polygons make the vector grow.
    triangles.reserve(static_cast<std::size_t>(element.count));
    Toolbox::PopulatePages(triangles);
    std::vector<std::size_t> offsets(element.properties.size());
    std::size_t dropped = 0;
    const PlyLayout& layout = m_header.layout;
    const bool colored = layout.faceRed >= 0;
    std::vector<std::array<unsigned char, 3>> colors;
    colors.reserve(colored ? static_cast<std::size_t>(element.count) : 0);
    // Gives the triangles of face record its colour (a polygon's fan shares it).
    auto colorTriangles = [&](const unsigned char* record)
    {
        const auto value = [&](int property)
        { return LoadNumber(record + offsets[property], element.properties[property].type, m_swap); };
        const double rgb[3] = {value(layout.faceRed), value(layout.faceGreen), value(layout.faceBlue)};
        // Counts faces, not triangles: a quad with a NaN colour adds 1.
        m_data.nanColorFaces += HasNanColor(rgb) ? 1 : 0;
        const std::array<unsigned char, 3> color = {
            PlyColorByte(rgb[0], element.properties[layout.faceRed].type),
            PlyColorByte(rgb[1], element.properties[layout.faceGreen].type),
            PlyColorByte(rgb[2], element.properties[layout.faceBlue].type)};
        // Only the triangles added since the last call are filled, so this must run after each
        // face that adds some, or its triangles would take the colour of a later face.
        colors.resize(triangles.size(), color);
    };

    for (std::int64_t f = 0; f < element.count; ++f)
    {
        std::int64_t n = 0;
        const unsigned char* p = nullptr;
        if (onlyIndices)
        {
            if (WalkResult result = WalkIndexList(list, n, p); result != WalkResult::Ok)
                return FailWalk(result, element, f);
        }
        else
        {
            if (WalkResult result = WalkRecord(element, offsets.data()); result != WalkResult::Ok)
                return FailWalk(result, element, f);
            p = m_body + offsets[m_header.layout.faceIndices];
            n = LoadInteger(p, list.countType, m_swap);
            p += PlyTypeSize(list.countType);
        }
        // The walk has already moved past the record, so the face can be left here; its indices
        // and colour are not looked at.
        if (n < 3)
        {
            ++dropped;
            continue;
        }
        if (plainIndices && n == 3)
        {
            std::uint32_t corners[3];
            std::memcpy(corners, p, sizeof corners);
            // Reading the indices as unsigned lets one comparison refuse negative ones too: -1
            // becomes 4294967295. This holds for vertex counts up to 2^31.
            const auto limit = static_cast<std::uint32_t>(vertexCount);
            // When an index is out of range, control falls through to AddFan, which finds it again
            // and writes the message.
            if (corners[0] < limit && corners[1] < limit && corners[2] < limit)
            {
                triangles.push_back({static_cast<int>(corners[0]), static_cast<int>(corners[1]),
                                     static_cast<int>(corners[2])});
                // The base is the body, not the record, because WalkRecord's offsets count from
                // there.
                if (colored)
                    colorTriangles(m_body);
                continue;
            }
        }
        // A failure may leave part of a fan behind, but triangles is local and is then discarded.
        if (!AddFan(element, f, list, n, p, triangles))
            return false;
        if (colored)
            colorTriangles(m_body);
    }
    m_data.triangles.swap(triangles);
    m_data.faceColors.swap(colors);
    m_data.droppedFaces = dropped;
    return true;
}

bool BinaryDecoder::AddFan(const PlyElement& element, std::int64_t face, const PlyProperty& list,
                           std::int64_t n, const unsigned char* items,
                           std::vector<std::array<int, 3>>& triangles)
{
    const std::int64_t vertexCount = m_header.elements[m_header.layout.vertexElement].count;
    const std::size_t itemBytes = PlyTypeSize(list.type);
    int corners[2] = {0, 0};
    // Reads n items without a size test, so a walker must have confirmed that they lie in the
    // body. Corners 0 1 2 3 4 give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (std::int64_t k = 0; k < n; ++k, items += itemBytes)
    {
        const std::int64_t index = LoadInteger(items, list.type, m_swap);
        // Tested in 64 bits before the cast to int, so a large unsigned index cannot turn negative
        // unnoticed.
        if (index < 0 || index >= vertexCount)
            return Fail(PlyRecordName(element, face) + " uses vertex " + std::to_string(index) +
                        ", but the file has " + std::to_string(vertexCount) + " vertices");
        if (k < 2)
        {
            corners[k] = static_cast<int>(index);
            continue;
        }
        // Keeps the number of triangles within an int.
        if (triangles.size() >= static_cast<std::size_t>(INT_MAX))
            return Fail("the faces make more than " + std::to_string(INT_MAX) + " triangles");
        triangles.push_back({corners[0], corners[1], static_cast<int>(index)});
        corners[1] = static_cast<int>(index);
    }
    return true;
}

bool BinaryDecoder::SkipElement(const PlyElement& element)
{
    if (!HasLists(element))
    {
        const std::uint64_t recordSize = MinimumRecordSize(element);
        if (!CheckFixedRecords(element, recordSize))
            return false;
        // The product cannot overflow, as the check above has shown that it is no more than the
        // bytes left.
        m_position += static_cast<std::size_t>(recordSize * static_cast<std::uint64_t>(element.count));
        return true;
    }
    std::vector<std::size_t> offsets(element.properties.size());
    // The size of a record with lists is known only from its length fields, so each one has to be
    // walked; the offsets found are not used.
    for (std::int64_t r = 0; r < element.count; ++r)
    {
        if (WalkResult result = WalkRecord(element, offsets.data()); result != WalkResult::Ok)
            return FailWalk(result, element, r);
    }
    return true;
}

} // namespace

bool DecodePlyBinaryBody(const PlyHeader& header, const unsigned char* body, std::size_t size,
                         const std::string& name, CMeshFileData& data, std::size_t& consumed,
                         std::string& error)
{
    // A separate object keeps data as it was when decoding fails partway.
    CMeshFileData decoded;
    BinaryDecoder decoder(header, body, size, name, decoded, error);
    if (!decoder.Decode())
        return false;
    data = std::move(decoded);
    // May be less than size: bytes after the last element are not an error. It is set only on
    // success.
    consumed = decoder.GetPosition();
    return true;
}
