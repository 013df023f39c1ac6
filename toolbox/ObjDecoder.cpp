#include "toolbox/ObjDecoder.h"

#include "toolbox/CMeshFileData.h"
#include "toolbox/CTextScanner.h"
#include "toolbox/ObjVertexValues.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using Toolbox::CTextScanner;

namespace
{

// Tokens of a vertex line (with "v") from which on red, green and blue follow.
constexpr std::size_t kColorTokens = 7;

unsigned char ToColorByte(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    return static_cast<unsigned char>(value);
}

class ObjDecoder
{
public:
    ObjDecoder(const char* text, std::size_t size, const std::string& name, CMeshFileData& data,
               std::string& error)
        : m_scanner(text, size), m_name(name), m_data(data), m_error(error),
          m_endsInsideALine(size > 0 && text[size - 1] != '\n' && text[size - 1] != '\r')
    {
    }

    bool Decode()
    {
        // A file that ends inside a face line was cut in the middle of that line when the line holds
        // fewer than three vertices (a whole line of two vertices, as some programs write, is only left
        // out) or when its last reference has another form than the others ("922/1/918 93").
        std::size_t cutReferences = 0;
        std::size_t cutLine = 0;
        std::size_t cutFormLine = 0;
        std::string cutForm;
        while (m_scanner.NextLine())
        {
            const std::vector<std::string_view>& tokens = m_scanner.GetTokens();
            if (tokens.empty())
                continue;
            cutLine = 0;
            cutFormLine = 0;
            if (tokens[0] == "v" && !DecodeVertex(tokens))
                return false;
            if (tokens[0] == "vt")
                m_values.AddTexture(tokens, m_scanner.GetLineNumber());
            if (tokens[0] == "vn")
                m_values.AddNormal(tokens, m_scanner.GetLineNumber());
            const std::size_t dropped = m_data.droppedFaces;
            if (tokens[0] == "f" && !DecodeFace(tokens))
                return false;
            if (m_data.droppedFaces > dropped)
            {
                cutLine = m_scanner.GetLineNumber();
                cutReferences = tokens.size() - 1;
            }
            else if (tokens[0] == "f" && ReferenceForm(tokens.back()) != ReferenceForm(tokens[1]))
            {
                cutFormLine = m_scanner.GetLineNumber();
                cutForm = CTextScanner::Quote(tokens.back()) + " has another form than " +
                          CTextScanner::Quote(tokens[1]);
            }
        }
        m_values.Finish(m_data);
        if (!m_endsInsideALine)
            return true;
        if (cutLine != 0)
            return FailAt(cutLine, "the file ends in a face of only " + std::to_string(cutReferences) +
                                       (cutReferences == 1 ? " vertex reference" : " vertex references") +
                                       ": it was cut off in the middle of a face line");
        if (cutFormLine != 0)
            return FailAt(cutFormLine, "the file ends in a face whose last vertex reference " + cutForm +
                                           ": it was cut off in the middle of a face line");
        return true;
    }

private:
    bool Fail(const std::string& what) { return FailAt(m_scanner.GetLineNumber(), what); }

    bool FailAt(std::size_t line, const std::string& what)
    {
        m_error = m_name + ": line " + std::to_string(line) + ": " + what;
        return false;
    }

    bool Number(std::string_view token, double& value)
    {
        if (CTextScanner::ParseDouble(token, value))
            return true;
        return Fail(CTextScanner::Quote(token) + " is not a number");
    }

    // The form of a vertex reference: which of vertex, texture and normal index it gives, a letter each,
    // "-" for a field left empty ("v", "vt", "v-n", "vtn").
    static std::string ReferenceForm(std::string_view token);
    bool DecodeVertex(const std::vector<std::string_view>& tokens);
    bool DecodeFace(const std::vector<std::string_view>& tokens);
    // The 0-based vertex a face reference names; fails unless it is defined before the line.
    bool ResolveIndex(std::string_view token, int& index);

    CTextScanner m_scanner;
    const std::string& m_name;
    CMeshFileData& m_data;
    std::string& m_error;
    std::vector<int> m_face;
    CObjVertexValues m_values;
    // The text's last line has no line end.
    bool m_endsInsideALine;
};

std::string ObjDecoder::ReferenceForm(std::string_view token)
{
    std::string form;
    std::size_t field = 0;
    for (std::size_t start = 0;; ++field)
    {
        const std::size_t slash = token.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? token.size() : slash;
        form += end > start ? "vtn"[std::min<std::size_t>(field, 2)] : '-';
        if (slash == std::string_view::npos)
            return form;
        start = slash + 1;
    }
}

bool ObjDecoder::DecodeVertex(const std::vector<std::string_view>& tokens)
{
    if (tokens.size() < 3)
        return Fail("a vertex needs at least x and y");
    if (m_data.vertices.size() >= static_cast<std::size_t>(INT_MAX))
        return Fail("more than " + std::to_string(INT_MAX) + " vertices");
    double values[6] = {0.0, 0.0, 0.0, kObjDefaultColor, kObjDefaultColor, kObjDefaultColor};
    // x y, x y z, x y z w (the weight is not used), or x y z r g b.
    std::size_t count = std::min<std::size_t>(tokens.size() - 1, 3);
    if (tokens.size() >= kColorTokens)
        count = 6;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (!Number(tokens[i + 1], values[i]))
            return false;
    }
    m_data.vertices.emplace_back(ToFileCoordinate(values[0]), ToFileCoordinate(values[1]),
                                 ToFileCoordinate(values[2]));
    m_data.colors.push_back({ToColorByte(values[3]), ToColorByte(values[4]), ToColorByte(values[5])});
    return true;
}

bool ObjDecoder::ResolveIndex(std::string_view token, int& index)
{
    const std::string_view vertex = token.substr(0, token.find('/'));
    long long value = 0;
    if (!CTextScanner::ParseInteger(vertex, value))
        return Fail(CTextScanner::Quote(token) + " is not a vertex reference");
    const long long defined = static_cast<long long>(m_data.vertices.size());
    const long long resolved = value < 0 ? defined + value : value - 1;
    if (value == 0 || resolved < 0 || resolved >= defined)
        return Fail("the face refers to vertex " + CTextScanner::Quote(vertex) + ", but " +
                    std::to_string(defined) + (defined == 1 ? " vertex is" : " vertices are") +
                    " defined before it");
    index = static_cast<int>(resolved);
    return true;
}

bool ObjDecoder::DecodeFace(const std::vector<std::string_view>& tokens)
{
    m_face.clear();
    for (std::size_t i = 1; i < tokens.size(); ++i)
    {
        int index = 0;
        if (!ResolveIndex(tokens[i], index))
            return false;
        m_face.push_back(index);
    }
    if (m_face.size() < 3)
    {
        ++m_data.droppedFaces;
        return true;
    }
    if (m_data.triangles.size() + m_face.size() - 2 > static_cast<std::size_t>(INT_MAX))
        return Fail("the faces make more than " + std::to_string(INT_MAX) + " triangles");
    // Only the corners of faces that become triangles give their vertices texture coordinates and normals.
    for (std::size_t i = 1; i < tokens.size(); ++i)
        m_values.AddReference(tokens[i], m_face[i - 1], m_scanner.GetLineNumber());
    for (std::size_t k = 2; k < m_face.size(); ++k)
        m_data.triangles.push_back({m_face[0], m_face[k - 1], m_face[k]});
    return true;
}

} // namespace

bool DecodeObjText(const char* text, std::size_t size, const std::string& name, CMeshFileData& data,
                   std::string& error)
{
    CMeshFileData decoded;
    ObjDecoder decoder(text, size, name, decoded, error);
    if (!decoder.Decode())
        return false;
    // Any text decodes to nothing here, so a file without vertices is no mesh. Vertices without faces are
    // a point cloud, which the writer stores the same way.
    if (decoded.vertices.empty())
    {
        error = name + ": the file holds no mesh (no vertex line \"v\")";
        return false;
    }
    data = std::move(decoded);
    return true;
}
