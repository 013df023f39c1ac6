/*
 * Turns the text lines of a PLY header into a table of elements and properties, then works out
 * which entries of that table hold the mesh. ParsePlyHeader drives both steps on a local
 * PlyHeader: HeaderParser fills the element list line by line, and FindLayout runs only on a
 * completely parsed table, storing indices into its vectors. The caller's header is replaced only
 * when both steps succeed. The remaining functions answer questions about types, colours and
 * names, and those that take a header rely on the layout indices having been found.
 */
#include "toolbox/PlyHeader.h"

#include "toolbox/CTextScanner.h"
#include "toolbox/CVertexFileAttributes.h"

#include <climits>
#include <initializer_list>
#include <iterator>
#include <cmath>

using Toolbox::CTextScanner;

namespace
{

struct TypeName
{
    const char* word;
    PlyType type;
};

// Searched from the front by FindPlyType. The list of words in the ParseType message is separate
// text, so a new spelling has to be added in both places.
const TypeName kTypeNames[] = {
    {"char", PlyType::Int8},      {"int8", PlyType::Int8},       {"uchar", PlyType::UInt8},
    {"uint8", PlyType::UInt8},    {"short", PlyType::Int16},     {"int16", PlyType::Int16},
    {"ushort", PlyType::UInt16},  {"uint16", PlyType::UInt16},   {"int", PlyType::Int32},
    {"int32", PlyType::Int32},    {"uint", PlyType::UInt32},     {"uint32", PlyType::UInt32},
    {"float", PlyType::Float32},  {"float32", PlyType::Float32}, {"double", PlyType::Float64},
    {"float64", PlyType::Float64}};

// Parser state and the message prefix "<name>: header line <n>: ".
class HeaderParser
{
public:
    // Keeps references only, so all four arguments must outlive the parser.
    HeaderParser(CTextScanner& scanner, const std::string& name, PlyHeader& header, std::string& error)
        : m_scanner(scanner), m_name(name), m_header(header), m_error(error)
    {
    }

    bool Parse();

private:
    // Always returns false, so a caller can report and leave in one statement. The line number is
    // the scanner's current one, so call it before moving past the offending line.
    bool Fail(const std::string& what)
    {
        m_error = m_name + ": header line " + std::to_string(m_scanner.GetLineNumber()) + ": " + what;
        return false;
    }
    bool ParseFormat(const std::vector<std::string_view>& tokens);
    bool ParseElement(const std::vector<std::string_view>& tokens);
    bool ParseProperty(const std::vector<std::string_view>& tokens);
    bool ParseType(std::string_view word, PlyType& type);

    CTextScanner& m_scanner;
    const std::string& m_name;
    PlyHeader& m_header;
    std::string& m_error;
    // Set only once a format line has been accepted in full; ParseElement refuses to run before
    // that.
    bool m_haveFormat = false;
};

bool Is(std::string_view token, const char* keyword)
{
    return CTextScanner::EqualsNoCase(token, keyword);
}

// Reads line by line until "end_header", handing each keyword line to its own method. Those
// methods depend on earlier lines: an element needs the format, and a property belongs to the
// element last added.
bool HeaderParser::Parse()
{
    // NextLine has to come first, since there are no tokens to examine until a line has been read.
    if (!m_scanner.NextLine() || m_scanner.GetTokens().size() != 1 || !Is(m_scanner.GetTokens()[0], "ply"))
    {
        m_error = m_name + ": not a PLY file (the first line is not \"ply\")";
        return false;
    }
    while (m_scanner.NextLine())
    {
        // The tokens are views, so the methods below copy a name into a std::string before storing
        // it in the table.
        const std::vector<std::string_view>& tokens = m_scanner.GetTokens();
        // The empty test guards every use of tokens[0] below.
        if (tokens.empty() || Is(tokens[0], "comment") || Is(tokens[0], "obj_info"))
            continue;
        if (Is(tokens[0], "end_header"))
        {
            // Elements are refused without a format and properties without an element, so this
            // catches headers that contain neither.
            if (!m_haveFormat)
                return Fail("the header has no format line");
            // Taken while "end_header" is still the current line; another NextLine would move both
            // values into the body.
            m_header.bodyOffset = m_scanner.GetOffset();
            m_header.lastHeaderLine = m_scanner.GetLineNumber();
            return true;
        }
        bool ok;
        if (Is(tokens[0], "format"))
            ok = ParseFormat(tokens);
        else if (Is(tokens[0], "element"))
            ok = ParseElement(tokens);
        else if (Is(tokens[0], "property"))
            ok = ParseProperty(tokens);
        else
            ok = true; // exporters write free text such as "Created by ..." into the header: a comment
        // The method that failed has already written the message.
        if (!ok)
            return false;
    }
    m_error = m_name + ": the header ends without an \"end_header\" line";
    return false;
}

bool HeaderParser::ParseFormat(const std::vector<std::string_view>& tokens)
{
    if (m_haveFormat || !m_header.elements.empty())
        return Fail("a format line must come once, before the elements");
    if (tokens.size() != 3)
        return Fail("expected \"format <ascii|binary_little_endian|binary_big_endian> 1.0\"");
    if (Is(tokens[1], "ascii"))
        m_header.format = PlyFormat::Ascii;
    else if (Is(tokens[1], "binary_little_endian"))
        m_header.format = PlyFormat::BinaryLittleEndian;
    else if (Is(tokens[1], "binary_big_endian"))
        m_header.format = PlyFormat::BinaryBigEndian;
    else
        return Fail("unknown PLY format " + CTextScanner::Quote(tokens[1]) +
                    " (expected ascii, binary_little_endian or binary_big_endian)");
    // Compared as a number rather than as text, so any spelling that ParseDouble reads as exactly
    // 1 is accepted.
    double version = 0;
    if (!CTextScanner::ParseDouble(tokens[2], version) || version != 1.0)
        return Fail("unsupported PLY version " + CTextScanner::Quote(tokens[2]) + " (expected 1.0)");
    m_haveFormat = true;
    return true;
}

bool HeaderParser::ParseElement(const std::vector<std::string_view>& tokens)
{
    if (!m_haveFormat)
        return Fail("expected the format line before the first element");
    if (tokens.size() != 3)
        return Fail("expected \"element <name> <count>\"");
    long long count = 0;
    if (!CTextScanner::ParseInteger(tokens[2], count))
        return Fail("the count " + CTextScanner::Quote(tokens[2]) + " of element " +
                    CTextScanner::Quote(tokens[1]) + " is not a whole number");
    // Parsing into a long long first lets a count such as 3000000000 reach this test and be
    // reported as out of range instead of wrapping.
    if (count < 0 || count > INT_MAX)
        return Fail("the count " + std::to_string(count) + " of element " + CTextScanner::Quote(tokens[1]) +
                    " is outside 0 .. " + std::to_string(INT_MAX));
    PlyElement element;
    element.name = std::string(tokens[1]);
    element.count = count;
    // Added without properties; the property lines that follow attach to it through back().
    // Repeated names are accepted, and FindElement then picks the first.
    m_header.elements.push_back(std::move(element));
    return true;
}

bool HeaderParser::ParseType(std::string_view word, PlyType& type)
{
    if (FindPlyType(word, type))
        return true;
    return Fail("unknown property type " + CTextScanner::Quote(word) +
                " (expected char, uchar, short, ushort, int, uint, float, double or their sized names)");
}

bool HeaderParser::ParseProperty(const std::vector<std::string_view>& tokens)
{
    if (m_header.elements.empty())
        return Fail("a property line comes before any element");
    PlyProperty property;
    // Only the second word decides: "property list uchar int vertex_indices" is a list with UInt8
    // lengths and Int32 items, while "property float list" is a scalar named "list".
    if (tokens.size() >= 2 && Is(tokens[1], "list"))
    {
        if (tokens.size() != 5)
            return Fail("expected \"property list <count type> <item type> <name>\"");
        property.isList = true;
        // Stops at the first unknown word, so the message names that one.
        if (!ParseType(tokens[2], property.countType) || !ParseType(tokens[3], property.type))
            return false;
        // Signed length types pass here, so a negative length can only be noticed when the body is
        // read.
        if (IsPlyFloatType(property.countType))
            return Fail("the length of list " + CTextScanner::Quote(tokens[4]) +
                        " must have an integer type");
        property.name = std::string(tokens[4]);
    }
    else
    {
        if (tokens.size() != 3)
            return Fail("expected \"property <type> <name>\"");
        if (!ParseType(tokens[1], property.type))
            return false;
        property.name = std::string(tokens[2]);
    }
    m_header.elements.back().properties.push_back(std::move(property));
    return true;
}

// Index of the first scalar property of that name, or -1.
int FindScalar(const PlyElement& element, const char* name)
{
    // Lists are passed over but still counted, so the result indexes the full properties vector.
    for (std::size_t i = 0; i < element.properties.size(); ++i)
    {
        if (!element.properties[i].isList && Is(element.properties[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

// Index of the first element of that name, or -1.
int FindElement(const PlyHeader& header, const char* name)
{
    for (std::size_t i = 0; i < header.elements.size(); ++i)
    {
        if (Is(header.elements[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

// The names under which other programs store texture coordinates, in the order they are looked for and in
// the order of CVertexFileAttributes::TextureNaming.
const char* const kTextureNames[][2] = {{"s", "t"}, {"u", "v"}, {"texture_u", "texture_v"}};
constexpr int kTextureNamings = static_cast<int>(std::size(kTextureNames));

// Sets the roles to the scalar properties of the names when the element has every one of them; otherwise
// leaves them as they are. Returns whether it set them.
bool FindAllScalars(const PlyElement& element, std::initializer_list<const char*> names,
                    std::initializer_list<int*> roles)
{
    // Every name is looked up before any role is written. With red and green present but no blue,
    // the search ends at -1 and all three roles keep their old values.
    std::vector<int> found;
    for (const char* name : names)
    {
        found.push_back(FindScalar(element, name));
        if (found.back() < 0)
            return false;
    }
    // Names and roles are paired by position, so both lists must have the same length and order.
    auto index = found.begin();
    for (int* role : roles)
        *role = *index++;
    return true;
}

// Colours (red, green, blue), normals (nx, ny, nz) and texture coordinates (the first complete pair of
// kTextureNames), each set only when complete.
void FindVertexValues(const PlyElement& vertex, PlyLayout& layout)
{
    // The results are ignored because colours and normals are optional.
    FindAllScalars(vertex, {"red", "green", "blue"}, {&layout.red, &layout.green, &layout.blue});
    FindAllScalars(vertex, {"nx", "ny", "nz"}, {&layout.nx, &layout.ny, &layout.nz});
    // The first complete pair wins: with s, u and v but no t, naming 0 fails and naming 1 is
    // stored.
    for (int naming = 0; naming < kTextureNamings; ++naming)
    {
        if (FindAllScalars(vertex, {kTextureNames[naming][0], kTextureNames[naming][1]},
                           {&layout.texU, &layout.texV}))
        {
            layout.textureNaming = naming;
            return;
        }
    }
}

// Expects a layout still at its defaults, because the search for the index list runs only while
// faceIndices is negative. The messages carry no line number, as they concern the header as a
// whole.
bool FindLayout(const std::string& name, PlyHeader& header, std::string& error)
{
    PlyLayout& layout = header.layout;
    layout.vertexElement = FindElement(header, "vertex");
    layout.faceElement = FindElement(header, "face");
    if (layout.vertexElement < 0)
    {
        error = name + ": the header declares no vertex element";
        return false;
    }
    if (layout.faceElement < 0)
    {
        error = name + ": the header declares no face element";
        return false;
    }
    const PlyElement& vertex = header.elements[layout.vertexElement];
    layout.x = FindScalar(vertex, "x");
    layout.y = FindScalar(vertex, "y");
    layout.z = FindScalar(vertex, "z");
    if (layout.x < 0 || layout.y < 0 || layout.z < 0)
    {
        error = name + ": the vertex element lacks one of the properties x, y and z";
        return false;
    }
    FindVertexValues(vertex, layout);
    const PlyElement& face = header.elements[layout.faceElement];
    // Ends at the first list with either name, so the order in the file decides, not the order of
    // the names in the test.
    for (std::size_t i = 0; i < face.properties.size() && layout.faceIndices < 0; ++i)
    {
        const PlyProperty& property = face.properties[i];
        if (property.isList && (Is(property.name, "vertex_indices") || Is(property.name, "vertex_index")))
            layout.faceIndices = static_cast<int>(i);
    }
    if (layout.faceIndices < 0)
    {
        error = name + ": the face element has no vertex_indices list";
        return false;
    }
    // Only the item type needs checking; ParseProperty has already refused floating-point lengths.
    if (IsPlyFloatType(face.properties[layout.faceIndices].type))
    {
        error = name + ": the vertex indices of the faces must have an integer type";
        return false;
    }
    FindAllScalars(face, {"red", "green", "blue"}, {&layout.faceRed, &layout.faceGreen, &layout.faceBlue});
    return true;
}

} // namespace

// Sizes as stored in the file, independent of the host's own types.
int PlyTypeSize(PlyType type)
{
    switch (type)
    {
    case PlyType::Int8:
    case PlyType::UInt8:
        return 1;
    case PlyType::Int16:
    case PlyType::UInt16:
        return 2;
    case PlyType::Int32:
    case PlyType::UInt32:
    case PlyType::Float32:
        return 4;
    case PlyType::Float64:
        return 8;
    }
    // Reached only by a value that is none of the enumerators.
    return 4;
}

bool IsPlyFloatType(PlyType type)
{
    return type == PlyType::Float32 || type == PlyType::Float64;
}

// Leaves type untouched when the word is unknown.
bool FindPlyType(std::string_view word, PlyType& type)
{
    for (const TypeName& entry : kTypeNames)
    {
        if (Is(word, entry.word))
        {
            type = entry.type;
            return true;
        }
    }
    return false;
}

// The name appears in the file's own spelling, so an element declared as "Vertex" gives "Vertex
// 12".
std::string PlyRecordName(const PlyElement& element, std::int64_t index)
{
    if (Is(element.name, "vertex") || Is(element.name, "face"))
        return element.name + " " + std::to_string(index);
    return "element " + CTextScanner::Quote(element.name) + " record " + std::to_string(index);
}

// Integer values are not scaled, whatever their width: 300 becomes 255 and -5 becomes 0. A
// floating-point 0.5 gives 0.5 * 255 + 0.5 = 128, and 1.0 gives 255.5, which is clamped to 255.
unsigned char PlyColorByte(double value, PlyType type)
{
    if (IsPlyFloatType(type))
        value = value * 255.0 + 0.5;
    // Written as a negation because every comparison with NaN is false; "value <= 0.0" would let
    // NaN through to the cast, where the conversion is undefined.
    if (!(value > 0.0)) // also NaN
        return 0;
    if (value >= 255.0)
        return 255;
    // The value now lies between 0 and 255, so the cast is defined, and its truncation completes
    // the rounding begun by adding 0.5.
    return static_cast<unsigned char>(value);
}

// A naming outside the table falls back to the first pair, s and t. The result points to two
// strings in static storage, which the caller must not free.
const char* const* PlyTextureNames(int naming)
{
    return kTextureNames[naming >= 0 && naming < kTextureNamings ? naming : 0];
}

std::vector<std::string> GetUnkeptPlyVertexProperties(const PlyHeader& header,
                                                      const CVertexFileAttributes& kept)
{
    // Needs a header that ParsePlyHeader accepted: a vertexElement of -1 would turn into a huge
    // index in the cast.
    const PlyLayout& layout = header.layout;
    const std::vector<PlyProperty>& properties =
        header.elements[static_cast<std::size_t>(layout.vertexElement)].properties;
    const bool normals = !kept.normals.empty();
    const bool texture = !kept.textureCoordinates.empty();
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(properties.size()); ++i)
    {
        // A role the file lacks is -1 and never equals i. A second property named x has another
        // index than layout.x, so it is listed, as is a lone red without green and blue. For x, y,
        // z, nx, ny, nz and quality, the result is just quality when normals were kept, and nx,
        // ny, nz and quality when they were not.
        const bool keptRole = i == layout.x || i == layout.y || i == layout.z || i == layout.red ||
                              i == layout.green || i == layout.blue ||
                              (normals && (i == layout.nx || i == layout.ny || i == layout.nz)) ||
                              (texture && (i == layout.texU || i == layout.texV));
        if (!keptRole)
            names.push_back(properties[static_cast<std::size_t>(i)].name);
    }
    return names;
}

std::vector<std::string> GetUnkeptPlyFaceProperties(const PlyHeader& header)
{
    // Likewise needs an accepted header, here for faceElement. An incomplete colour set leaves the
    // roles at -1, so its properties are listed too.
    const PlyLayout& layout = header.layout;
    const std::vector<PlyProperty>& properties =
        header.elements[static_cast<std::size_t>(layout.faceElement)].properties;
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(properties.size()); ++i)
    {
        if (i != layout.faceIndices && i != layout.faceRed && i != layout.faceGreen && i != layout.faceBlue)
            names.push_back(properties[static_cast<std::size_t>(i)].name);
    }
    return names;
}

// rgb must point to at least three values.
bool HasNanColor(const double* rgb)
{
    return std::isnan(rgb[0]) || std::isnan(rgb[1]) || std::isnan(rgb[2]);
}

bool ParsePlyHeader(CTextScanner& scanner, const std::string& name, PlyHeader& header, std::string& error)
{
    // Both steps write into this local table, so a failure halfway leaves the caller's header as
    // it was. The scanner, however, has still moved forward.
    PlyHeader parsed;
    HeaderParser parser(scanner, name, parsed, error);
    // FindLayout is skipped after a failed parse, which also keeps the parser's message from being
    // overwritten.
    if (!parser.Parse() || !FindLayout(name, parsed, error))
        return false;
    header = std::move(parsed);
    return true;
}
