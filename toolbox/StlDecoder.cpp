/*
 * Turns the bytes of an STL file into an indexed, coloured mesh. DecodeStl picks the binary or the
 * text reader, and either one fills a local CMeshFileData in which each facet brings three corners
 * of its own, so that facet f refers to vertices 3f, 3f + 1 and 3f + 2. The corners are welded and
 * the result is moved to the caller only after a reader has succeeded with at least one facet. The
 * text reader's methods work on one shared scanner and hand its current line on to each other.
 */
#include "toolbox/StlDecoder.h"

#include "toolbox/ByteOrder.h"
#include "toolbox/CMeshFileData.h"
#include "toolbox/CTextScanner.h"
#include "toolbox/CoincidentVertices.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

using Toolbox::CTextScanner;

namespace
{

using Color = std::array<unsigned char, 3>;

constexpr std::size_t kCountSize = 4;
// Header positions at which the colour key may start (its "=" and three bytes must fit in the header).
constexpr std::size_t kLastColorKeyStart = 70;

bool Is(std::string_view token, const char* keyword)
{
    return CTextScanner::EqualsNoCase(token, keyword);
}

// ---- ASCII ----

class AsciiStlDecoder
{
public:
    AsciiStlDecoder(const unsigned char* bytes, std::size_t size, const std::string& name,
                    CMeshFileData& data, std::string& error)
        : m_scanner(reinterpret_cast<const char*>(bytes), size), m_name(name), m_data(data), m_error(error)
    {
    }

    bool Decode();

private:
    // Returns false so that a caller can report and leave in one statement. The message names the
    // scanner's current line; where the text has run out, Expect and Decode set m_error themselves
    // instead.
    bool Fail(const std::string& what)
    {
        m_error = m_name + ": line " + std::to_string(m_scanner.GetLineNumber()) + ": " + what;
        return false;
    }
    // Moves to the next non-blank line, which must start with keyword (and hold at least minTokens).
    bool Expect(const char* keyword, std::size_t minTokens = 1);
    bool DecodeFacet();

    CTextScanner m_scanner;
    // This and the next two are references to the caller's objects, so the decoder must not
    // outlive them. After a failure m_data may hold the facets read so far.
    const std::string& m_name;
    CMeshFileData& m_data;
    std::string& m_error;
};

bool AsciiStlDecoder::Expect(const char* keyword, std::size_t minTokens)
{
    if (!m_scanner.NextNonBlankLine())
    {
        m_error = m_name + ": the text ends where \"" + keyword + "\" was expected";
        return false;
    }
    const std::vector<std::string_view>& tokens = m_scanner.GetTokens();
    if (!Is(tokens[0], keyword))
        return Fail("expected \"" + std::string(keyword) + "\", found " + CTextScanner::Quote(tokens[0]));
    // minTokens counts the keyword too: "vertex" is asked for with 4, and a short line is reported
    // as needing 4 - 1 = 3 values. Further tokens on the line are accepted and ignored.
    if (tokens.size() < minTokens)
        return Fail("\"" + std::string(keyword) + "\" needs " + std::to_string(minTokens - 1) + " values");
    return true;
}

// Starts with the scanner on the "facet" line, whose normal is neither read nor checked, and on
// success ends with it on the "endfacet" line.
bool AsciiStlDecoder::DecodeFacet()
{
    if (!Expect("outer", 2))
        return false;
    if (!Is(m_scanner.GetTokens()[1], "loop"))
        return Fail("expected \"outer loop\"");
    // Taken before the corners are appended: the third facet finds 6 vertices and becomes the
    // triangle {6, 7, 8}.
    const int first = static_cast<int>(m_data.vertices.size());
    for (int corner = 0; corner < 3; ++corner)
    {
        if (!Expect("vertex", 4))
            return false;
        double xyz[3];
        for (int k = 0; k < 3; ++k)
        {
            const std::string_view token = m_scanner.GetTokens()[1 + k];
            if (!CTextScanner::ParseDouble(token, xyz[k]))
                return Fail(CTextScanner::Quote(token) + " is not a number");
        }
        m_data.vertices.emplace_back(ToFileCoordinate(xyz[0]), ToFileCoordinate(xyz[1]),
                                     ToFileCoordinate(xyz[2]));
        m_data.colors.push_back({kStlDefaultColor, kStlDefaultColor, kStlDefaultColor});
    }
    m_data.triangles.push_back({first, first + 1, first + 2});
    return Expect("endloop") && Expect("endfacet");
}

// Reads one solid after another into the same mesh. The check after "endsolid" already consumes
// the next "solid" line, so the loop goes on with the line below it.
bool AsciiStlDecoder::Decode()
{
    if (!Expect("solid"))
        return false;
    for (;;)
    {
        if (!m_scanner.NextNonBlankLine())
        {
            // Some writers end the text after the last complete facet without "endsolid".
            if (!m_data.triangles.empty())
                return true;
            m_error = m_name + ": the text ends without a facet or \"endsolid\"";
            return false;
        }
        const std::string_view keyword = m_scanner.GetTokens()[0];
        if (Is(keyword, "facet"))
        {
            // Vertex indices are ints. At most 715827882 facets pass, which make 2147483646
            // corners, so the highest index still fits.
            if (m_data.triangles.size() >= static_cast<std::size_t>(INT32_MAX / 3))
                return Fail("too many facets");
            if (!DecodeFacet())
                return false;
            continue;
        }
        if (!Is(keyword, "endsolid"))
            return Fail("expected \"facet\" or \"endsolid\", found " + CTextScanner::Quote(keyword));
        // Another solid may follow; anything else after the solid is not looked at.
        if (!m_scanner.NextNonBlankLine() || !Is(m_scanner.GetTokens()[0], "solid"))
            return true;
    }
}

// ---- Binary ----

struct BinaryHeader
{
    // Already in the machine's byte order.
    std::uint32_t facetCount = 0;
    bool redInLowBits = false;
    Color defaultColor = {kStlDefaultColor, kStlDefaultColor, kStlDefaultColor};
};

// Reads the first 84 bytes without checking that they exist, so callers must have tested the size.
BinaryHeader ReadBinaryHeader(const unsigned char* bytes, bool swap)
{
    BinaryHeader header;
    // Copied rather than read through a cast pointer, because bytes need not be aligned for a
    // 32-bit number.
    std::memcpy(&header.facetCount, bytes + kStlHeaderSize, kCountSize);
    if (swap)
        Toolbox::SwapBytes32(&header.facetCount);
    static const char kKey[] = "color=";
    // The first key found wins. At the last start, 70, the key fills bytes 70 to 75 and the colour
    // bytes 76 to 78, still inside the 80-byte header.
    for (std::size_t start = 0; start <= kLastColorKeyStart; ++start)
    {
        if (CTextScanner::EqualsNoCase(std::string_view(reinterpret_cast<const char*>(bytes) + start, 6),
                                       kKey))
        {
            header.defaultColor = {bytes[start + 6], bytes[start + 7], bytes[start + 8]};
            header.redInLowBits = true;
            break;
        }
    }
    // The - 1 leaves out the terminating zero, so the header only has to begin with the text. This
    // sets the channel order alone; the default colour stays as it is.
    if (std::memcmp(bytes, kStlWriterText, sizeof kStlWriterText - 1) == 0)
        header.redInLowBits = true;
    return header;
}

unsigned char FiveBitsToByte(unsigned value)
{
    // Multiplying first keeps the precision that 16 / 31 = 0 would lose: 16 gives 4080 / 31 = 131,
    // and 31 gives 255. The value must be at most 31 for the result to fit a byte.
    return static_cast<unsigned char>(value * 255 / 31);
}

Color FacetColor(std::uint16_t word, const BinaryHeader& header)
{
    if ((word & 0x8000) == 0)
        return header.defaultColor;
    // For the word 0xFC00 low and green are 0 and high is 255, which is pure red in the common
    // layout and pure blue with redInLowBits.
    const unsigned char low = FiveBitsToByte(word & 0x1F);
    const unsigned char green = FiveBitsToByte((word >> 5) & 0x1F);
    const unsigned char high = FiveBitsToByte((word >> 10) & 0x1F);
    return header.redInLowBits ? Color{low, green, high} : Color{high, green, low};
}

std::uint64_t BinarySize(std::uint32_t facetCount)
{
    // Computed in 64 bits, as the largest 32-bit count times 50 overflows 32 bits. Two facets give
    // 80 + 4 + 100 = 184.
    return kStlHeaderSize + kCountSize + std::uint64_t(facetCount) * kStlFacetSize;
}

// Needs size to be at least 84: the header is read at once, and the count of complete facets below
// subtracts 84 from an unsigned size.
bool DecodeBinary(const unsigned char* bytes, std::size_t size, bool swap, const std::string& name,
                  CMeshFileData& data, std::string& error)
{
    const BinaryHeader header = ReadBinaryHeader(bytes, swap);
    const std::uint64_t needed = BinarySize(header.facetCount);
    // Tested before the arrays are resized, so a count that the data cannot back fails with a
    // message instead of a huge allocation, and the loop below stays within bytes.
    if (needed > size)
    {
        // With 3 facets announced and 200 bytes present, 234 are needed and (200 - 84) / 50 = 2
        // facets are complete.
        const std::size_t complete = (size - kStlHeaderSize - kCountSize) / kStlFacetSize;
        error = name + ": the header announces " + std::to_string(header.facetCount) + " facets (" +
                std::to_string(needed) + " bytes), but the file has " + std::to_string(size) +
                " bytes and ends after facet " + std::to_string(complete);
        return false;
    }
    const std::size_t facets = header.facetCount;
    data.vertices.resize(3 * facets);
    data.colors.resize(3 * facets);
    data.triangles.resize(facets);
    const unsigned char* record = bytes + kStlHeaderSize + kCountSize;
    for (std::size_t f = 0; f < facets; ++f, record += kStlFacetSize)
    {
        float corners[9]; // after the normal's three floats
        // A record is 12 bytes of normal, 36 of corners and the 2-byte colour word at 48. The
        // parts are copied out singly, since records of 50 bytes do not keep floats aligned.
        std::memcpy(corners, record + 12, sizeof corners);
        std::uint16_t word;
        std::memcpy(&word, record + 48, 2);
        if (swap)
        {
            Toolbox::SwapBytes32(corners, 9);
            Toolbox::SwapBytes16(&word);
        }
        const Color color = FacetColor(word, header);
        for (std::size_t k = 0; k < 3; ++k)
        {
            data.vertices[3 * f + k] =
                Toolbox::CPoint<float>(corners[3 * k], corners[3 * k + 1], corners[3 * k + 2]);
            data.colors[3 * f + k] = color;
        }
        const int first = static_cast<int>(3 * f);
        data.triangles[f] = {first, first + 1, first + 2};
    }
    return true;
}

// True when the text, after leading white space, starts with the word solid (any case).
bool StartsWithSolid(const unsigned char* bytes, std::size_t size)
{
    std::size_t i = 0;
    while (i < size && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    // The loop never takes i past size, so the subtraction cannot wrap, and testing it first keeps
    // the five-character view inside the data.
    return size - i >= 5 &&
           CTextScanner::EqualsNoCase(std::string_view(reinterpret_cast<const char*>(bytes) + i, 5), "solid");
}

} // namespace

bool DecodeStl(const unsigned char* bytes, std::size_t size, bool littleEndian, const std::string& name,
               CMeshFileData& data, std::string& error)
{
    const bool swap = littleEndian != Toolbox::IsLittleEndianMachine();
    const bool canBeBinary = size >= kStlHeaderSize + kCountSize;
    CMeshFileData decoded;
    bool ok;
    // Comes before the text test because a binary header may itself begin with "solid".
    // canBeBinary must stand first, as it guards the header read.
    if (canBeBinary && BinarySize(ReadBinaryHeader(bytes, swap).facetCount) == size)
    {
        ok = DecodeBinary(bytes, size, swap, name, decoded, error);
    }
    else if (StartsWithSolid(bytes, size))
    {
        AsciiStlDecoder ascii(bytes, size, name, decoded, error);
        ok = ascii.Decode();
        // A binary file whose header begins with "solid": its facets hold zero bytes, which no text has.
        if (!ok && canBeBinary && std::memchr(bytes, 0, size) != nullptr)
        {
            // Drops the facets the text reader may have gathered. If the binary reader fails as
            // well, its message replaces the one from the text reader.
            decoded = CMeshFileData();
            ok = DecodeBinary(bytes, size, swap, name, decoded, error);
        }
    }
    else if (!canBeBinary)
    {
        error = name + ": " + std::to_string(size) +
                " bytes are too short for a binary STL file (84 at least), and the text does not begin with "
                "\"solid\"";
        return false;
    }
    else
    {
        ok = DecodeBinary(bytes, size, swap, name, decoded, error);
    }
    if (!ok)
        return false;
    // STL stores nothing but facets: without one there is no mesh (and CStlFile writes no such file).
    if (decoded.triangles.empty())
    {
        error = name + ": the file holds no facet, so there is no mesh to read";
        return false;
    }
    // Every facet carries its own corners; the surface shares them.
    WeldCoincidentVertices(decoded);
    data = std::move(decoded);
    return true;
}
