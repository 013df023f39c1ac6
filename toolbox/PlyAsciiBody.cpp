/*
 * Decodes the text body of a PLY file into vertices, triangles, colours and vertex attributes. The
 * decoder first weighs the header's counts against the body size, then takes the elements in
 * header order, one non-blank line per record. The scanner is the shared cursor: NextRecord moves
 * it to a line, LocateValues finds which token belongs to which property, and only then are the
 * tokens parsed. Each element is gathered in local vectors and swapped in once complete, and the
 * caller's data is replaced only after the whole body has decoded.
 */
#include "toolbox/PlyAsciiBody.h"

#include "toolbox/CMeshFileData.h"
#include "toolbox/CTextScanner.h"
#include "toolbox/PlyHeader.h"

#include <climits>
#include <utility>
#include <cstdint>
#include <limits>
#include <vector>

using Toolbox::CTextScanner;

namespace
{

// Keeps references to the header, scanner, name, data and error it is given, so all of them must
// outlive it.
class AsciiDecoder
{
public:
    AsciiDecoder(const PlyHeader& header, CTextScanner& scanner, std::size_t bodySize,
                 const std::string& name, CMeshFileData& data, std::string& error)
        : m_header(header), m_scanner(scanner), m_bodySize(bodySize), m_name(name), m_data(data),
          m_error(error)
    {
    }

    bool Decode();

private:
    bool CheckAnnouncedSize();
    bool DecodeVertices(const PlyElement& element);
    bool DecodeFaces(const PlyElement& element);
    bool SkipElement(const PlyElement& element);
    // Moves to the line of record index; fails when the text ends first.
    bool NextRecord(const PlyElement& element, std::int64_t index);
    // Token positions of the properties of the current line: starts[i] is the token of property i (of a
    // list: its length). Fails when the line ends early or a list length is not a count.
    bool LocateValues(const PlyElement& element, std::int64_t index, std::vector<std::size_t>& starts);
    // Takes the line number from the scanner, so it must be called while the scanner still stands
    // on the faulty line. The result is always false, which lets callers return it directly.
    bool FailLine(const std::string& what)
    {
        m_error = m_name + ": line " + std::to_string(m_scanner.GetLineNumber()) + ": " + what;
        return false;
    }

    const PlyHeader& m_header;
    CTextScanner& m_scanner;
    std::size_t m_bodySize;
    const std::string& m_name;
    CMeshFileData& m_data;
    std::string& m_error;
};

bool AsciiDecoder::Decode()
{
    // Has to come first, because the decoders below size their vectors by the header's counts.
    if (!CheckAnnouncedSize())
        return false;
    // Records carry no mark of their element, so an element the mesh does not use must still be
    // read past to reach the next. Faces may come before vertices, since DecodeFaces takes the
    // vertex count from the header.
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

bool AsciiDecoder::CheckAnnouncedSize()
{
    // Each value takes a character and a separator; the last line may lack its LF.
    std::uint64_t needed = 0;
    // A list counts as one value, its length, so this is a lower bound. Three vertices of x, y, z
    // need 3 * 2 * 3 = 18, and a body of 17 bytes still passes because of the 1 added below.
    for (const PlyElement& element : m_header.elements)
        needed += static_cast<std::uint64_t>(element.count) * 2 * element.properties.size();
    if (needed <= static_cast<std::uint64_t>(m_bodySize) + 1)
        return true;
    // The message looks up both elements by index, so the layout must name a vertex and a face
    // element.
    const PlyLayout& layout = m_header.layout;
    m_error = m_name + ": the header announces " +
              std::to_string(m_header.elements[layout.vertexElement].count) + " vertices and " +
              std::to_string(m_header.elements[layout.faceElement].count) + " faces (at least " +
              std::to_string(needed) + " characters), but only " + std::to_string(m_bodySize) +
              " follow the header";
    return false;
}

bool AsciiDecoder::NextRecord(const PlyElement& element, std::int64_t index)
{
    if (m_scanner.NextNonBlankLine())
        return true;
    // Gives the record instead of a line number, as there is no line left to point at.
    m_error = m_name + ": the text ends before " + PlyRecordName(element, index) + " of the " +
              std::to_string(element.count) + " the header announces";
    return false;
}

bool AsciiDecoder::LocateValues(const PlyElement& element, std::int64_t index,
                                std::vector<std::size_t>& starts)
{
    // Walks the properties and the tokens side by side; a list takes its length token and then as
    // many tokens as that says. With a list followed by a single value, the line "3 0 1 2 255"
    // gives starts 0 and 4. The caller must size starts to the number of properties.
    const std::vector<std::string_view>& tokens = m_scanner.GetTokens();
    std::size_t next = 0;
    for (std::size_t i = 0; i < element.properties.size(); ++i)
    {
        if (next >= tokens.size())
            return FailLine(PlyRecordName(element, index) + " has " + std::to_string(tokens.size()) +
                            " values, fewer than its properties need");
        starts[i] = next++;
        if (!element.properties[i].isList)
            continue;
        long long length = 0;
        if (!CTextScanner::ParseInteger(tokens[starts[i]], length) || length < 0)
            return FailLine(PlyRecordName(element, index) + ": the list length " +
                            CTextScanner::Quote(tokens[starts[i]]) + " is not a count");
        // Compared with the tokens left rather than added to next, so a huge length cannot
        // overflow. The subtraction cannot wrap, because next was below the token count before it
        // was raised by one.
        if (static_cast<unsigned long long>(length) > tokens.size() - next)
            return FailLine(PlyRecordName(element, index) + " announces a list of " + std::to_string(length) +
                            " values, but the line has only " + std::to_string(tokens.size() - next) +
                            " more");
        next += static_cast<std::size_t>(length);
    }
    return true;
}

bool AsciiDecoder::DecodeVertices(const PlyElement& element)
{
    const PlyLayout& layout = m_header.layout;
    // One role stands for its group: when red is set, green and blue are used below as property
    // indices without a test, so the layout must set all three or none.
    const bool colored = layout.red >= 0;
    const bool normals = layout.nx >= 0;
    const bool texture = layout.texU >= 0;
    const std::size_t count = static_cast<std::size_t>(element.count);
    std::vector<Toolbox::CPoint<float>> vertices(count);
    std::vector<std::array<unsigned char, 3>> colors(colored ? count : 0);
    CVertexFileAttributes attributes;
    // An attribute the file lacks keeps an empty vector; one it has gets an entry for each vertex.
    attributes.normals.resize(normals ? count : 0);
    attributes.textureCoordinates.resize(texture ? count : 0);
    attributes.textureNaming = static_cast<CVertexFileAttributes::TextureNaming>(layout.textureNaming);
    std::vector<std::size_t> starts(element.properties.size());

    for (std::size_t v = 0; v < count; ++v)
    {
        const std::int64_t index = static_cast<std::int64_t>(v);
        if (!NextRecord(element, index) || !LocateValues(element, index, starts))
            return false;
        // x, y, z, red, green, blue, nx, ny, nz, u, v; the roles the file lacks stay 0.
        double values[11] = {};
        // The order must match the slots of values, since the code below reads colours from slot
        // 3, normals from 6 and texture coordinates from 9.
        const int roles[11] = {layout.x,  layout.y,  layout.z,  layout.red,  layout.green, layout.blue,
                               layout.nx, layout.ny, layout.nz, layout.texU, layout.texV};
        for (int r = 0; r < 11; ++r)
        {
            if (roles[r] < 0)
                continue;
            // A role holds a property index, so the properties may stand in any order: with red,
            // x, y, z in the file, layout.x is 1 and the x value comes from the second token.
            const std::string_view token = m_scanner.GetTokens()[starts[roles[r]]];
            if (!CTextScanner::ParseDouble(token, values[r]))
                return FailLine("vertex " + std::to_string(v) + ": " + CTextScanner::Quote(token) +
                                " is not a number");
        }
        vertices[v] = Toolbox::CPoint<float>(ToFileCoordinate(values[0]), ToFileCoordinate(values[1]),
                                             ToFileCoordinate(values[2]));
        if (colored)
        {
            // Counted before the conversion, as a colour byte cannot hold a NaN.
            m_data.nanColorVertices += HasNanColor(values + 3) ? 1 : 0;
            colors[v] = {PlyColorByte(values[3], element.properties[layout.red].type),
                         PlyColorByte(values[4], element.properties[layout.green].type),
                         PlyColorByte(values[5], element.properties[layout.blue].type)};
        }
        if (normals)
            attributes.normals[v] = Toolbox::CVector<float>(
                ToFileCoordinate(values[6]), ToFileCoordinate(values[7]), ToFileCoordinate(values[8]));
        if (texture)
            attributes.textureCoordinates[v] = {ToFileCoordinate(values[9]), ToFileCoordinate(values[10])};
    }
    m_data.vertices.swap(vertices);
    m_data.colors.swap(colors);
    m_data.attributes = std::move(attributes);
    return true;
}

bool AsciiDecoder::DecodeFaces(const PlyElement& element)
{
    const int list = m_header.layout.faceIndices;
    const long long vertexCount = m_header.elements[m_header.layout.vertexElement].count;
    std::vector<std::array<int, 3>> triangles;
    // One triangle per face is only a first guess; polygons make the vector grow.
    triangles.reserve(static_cast<std::size_t>(element.count));
    std::vector<std::size_t> starts(element.properties.size());
    std::size_t dropped = 0;
    const PlyLayout& layout = m_header.layout;
    const int colorRoles[3] = {layout.faceRed, layout.faceGreen, layout.faceBlue};
    const bool colored = layout.faceRed >= 0;
    std::vector<std::array<unsigned char, 3>> colors;

    for (std::int64_t f = 0; f < element.count; ++f)
    {
        if (!NextRecord(element, f) || !LocateValues(element, f, starts))
            return false;
        const std::vector<std::string_view>& tokens = m_scanner.GetTokens();
        long long n = 0;
        CTextScanner::ParseInteger(tokens[starts[list]], n); // checked by LocateValues
        // Such a face makes no triangle. It is left before its indices and colour are parsed, so
        // bad values in them do not fail the file.
        if (n < 3)
        {
            ++dropped;
            continue;
        }
        std::array<unsigned char, 3> color = {};
        if (colored)
        {
            double rgb[3] = {};
            for (int c = 0; c < 3; ++c)
            {
                const std::string_view token = tokens[starts[colorRoles[c]]];
                if (!CTextScanner::ParseDouble(token, rgb[c]))
                    return FailLine("face " + std::to_string(f) + ": " + CTextScanner::Quote(token) +
                                    " is not a number");
                color[c] = PlyColorByte(rgb[c], element.properties[colorRoles[c]].type);
            }
            m_data.nanColorFaces += HasNanColor(rgb) ? 1 : 0;
        }
        int corners[2] = {0, 0};
        // Splits the polygon into a fan around its first corner: 4 5 6 7 becomes (4, 5, 6) and (4,
        // 6, 7), so n corners give n - 2 triangles. corners[1] holds the previous corner.
        for (long long k = 0; k < n; ++k)
        {
            const std::string_view token = tokens[starts[list] + 1 + static_cast<std::size_t>(k)];
            long long index = 0;
            if (!CTextScanner::ParseInteger(token, index))
                return FailLine("face " + std::to_string(f) + ": " + CTextScanner::Quote(token) +
                                " is not a vertex index");
            // Tested in the wide type, before the casts to int, and for the first two corners as
            // well.
            if (index < 0 || index >= vertexCount)
                return FailLine("face " + std::to_string(f) + " uses vertex " + std::to_string(index) +
                                ", but the file has " + std::to_string(vertexCount) + " vertices");
            if (k < 2)
            {
                corners[k] = static_cast<int>(index);
                continue;
            }
            // Keeps the number of triangles within an int.
            if (triangles.size() >= static_cast<std::size_t>(INT_MAX))
                return FailLine("the faces make more than " + std::to_string(INT_MAX) + " triangles");
            triangles.push_back({corners[0], corners[1], static_cast<int>(index)});
            corners[1] = static_cast<int>(index);
        }
        // Appends the colour only for the triangles this face has just added, which keeps the
        // colours parallel to the triangles: a quad as the first face brings both to 2.
        if (colored)
            colors.resize(triangles.size(), color);
    }
    m_data.triangles.swap(triangles);
    m_data.faceColors.swap(colors);
    m_data.droppedFaces = dropped;
    return true;
}

bool AsciiDecoder::SkipElement(const PlyElement& element)
{
    // Records without properties have no values, so asking for their lines would use up non-blank
    // lines that belong to the next element.
    if (element.properties.empty())
        return true;
    for (std::int64_t r = 0; r < element.count; ++r)
    {
        // Moving to the line is enough; its tokens are not checked against the properties.
        if (!NextRecord(element, r))
            return false;
    }
    return true;
}

} // namespace

bool DecodePlyAsciiBody(const PlyHeader& header, CTextScanner& scanner, std::size_t bodySize,
                        const std::string& name, CMeshFileData& data, std::string& error)
{
    // Decoding into a fresh object is what leaves data untouched when an element fails halfway.
    CMeshFileData decoded;
    AsciiDecoder decoder(header, scanner, bodySize, name, decoded, error);
    if (!decoder.Decode())
        return false;
    data = std::move(decoded);
    return true;
}
