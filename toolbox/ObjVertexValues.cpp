/*
 * Gathers the vt and vn lines of an OBJ text and the indices that face corners give into them,
 * then turns them into one value per vertex of the mesh data. Lines must arrive in file order,
 * since an index is resolved against the values read so far, and Finish needs the complete
 * triangles. The two sets share their code but are judged apart: the first problem found is stored
 * in the set's broken text, stops further resolving for that set alone and ends up in its note.
 */
#include "toolbox/ObjVertexValues.h"

#include "toolbox/CMeshFileData.h"
#include "toolbox/CTextScanner.h"

#include <algorithm>

using Toolbox::CTextScanner;

namespace
{

std::string AtLine(std::size_t line)
{
    return " (line " + std::to_string(line) + ")";
}

// Per vertex of data, whether a triangle uses it.
std::vector<bool> UsedVertices(const CMeshFileData& data)
{
    // The corners index this array directly, so they must be valid 0-based vertices; for decoded
    // faces ResolveIndex has checked that.
    std::vector<bool> used(data.vertices.size(), false);
    for (const std::array<int, 3>& triangle : data.triangles)
        for (int corner : triangle)
            used[static_cast<std::size_t>(corner)] = true;
    return used;
}

} // namespace

void CObjVertexValues::AddTexture(const std::vector<std::string_view>& tokens, std::size_t line)
{
    // One number is enough here: "vt 0.5" is stored as 0.5, 0 because the value starts out zeroed.
    AddValues(m_texture, tokens, 1, line);
}

void CObjVertexValues::AddNormal(const std::vector<std::string_view>& tokens, std::size_t line)
{
    AddValues(m_normals, tokens, 3, line);
}

void CObjVertexValues::AddValues(CValueSet& set, const std::vector<std::string_view>& tokens,
                                 std::size_t needed, std::size_t line)
{
    std::array<float, 3> value{};
    // A third number of a vt line is not even parsed, so an unreadable w does not cost the file
    // its texture coordinates.
    const std::size_t count = std::min<std::size_t>(tokens.size() - 1, needed == 3 ? 3 : 2);
    if (tokens.size() - 1 < needed && set.broken.empty())
        set.broken = "a line gives fewer than " + std::to_string(needed) + " values" + AtLine(line);
    for (std::size_t i = 0; i < count; ++i)
    {
        double number = 0.0;
        if (!CTextScanner::ParseDouble(tokens[i + 1], number) && set.broken.empty())
            set.broken = CTextScanner::Quote(tokens[i + 1]) + " is not a number" + AtLine(line);
        value[i] = ToFileCoordinate(number);
    }
    // Stored even for a faulty line: if that were the only line and no face referred to it, Keep
    // would find the set empty and drop it without a note.
    set.values.push_back(value);
}

void CObjVertexValues::AddReference(std::string_view reference, int vertex, std::size_t line)
{
    const std::size_t first = reference.find('/');
    if (first == std::string_view::npos)
        return;
    // For "7/4/2" the slashes are at 1 and 3, which gives texture field "4" and normal field "2";
    // "7//2" gives an empty texture field, which Refer skips.
    const std::size_t second = reference.find('/', first + 1);
    Refer(m_texture,
          reference.substr(first + 1,
                           second == std::string_view::npos ? std::string_view::npos : second - first - 1),
          vertex, line);
    if (second != std::string_view::npos)
        Refer(m_normals, reference.substr(second + 1), vertex, line);
}

void CObjVertexValues::Refer(CValueSet& set, std::string_view field, int vertex, std::size_t line)
{
    if (field.empty())
        return;
    // Set before any check, so that a reference into a set without a single line still gets its
    // note from Keep.
    set.referenced = true;
    if (!set.broken.empty())
        return;
    long long value = 0;
    const long long defined = static_cast<long long>(set.values.size());
    const bool number = CTextScanner::ParseInteger(field, value);
    // With 4 values defined, "4" and "-1" both resolve to 3, while "5" resolves to 4 and is
    // refused.
    const long long resolved = value < 0 ? defined + value : value - 1;
    if (!number || value == 0 || resolved < 0 || resolved >= defined)
    {
        set.broken = "a face refers to " + CTextScanner::Quote(field) + ", but " + std::to_string(defined) +
                     (defined == 1 ? " is" : " are") + " defined before it" + AtLine(line);
        return;
    }
    const std::size_t slot = static_cast<std::size_t>(vertex);
    // Grown on demand, because faces may come before later vertex lines; the array can therefore
    // end up shorter than the vertex list.
    if (set.perVertex.size() <= slot)
        set.perVertex.resize(slot + 1, -1);
    const int index = static_cast<int>(resolved);
    int& mine = set.perVertex[slot];
    // Values are compared, not just indices: two vt lines with equal numbers are no seam, even
    // when faces name them by different indices.
    if (mine >= 0 && mine != index && set.values[static_cast<std::size_t>(mine)] != set.values[resolved])
    {
        set.broken =
            "vertex " + std::to_string(vertex + 1) + " has different ones in different faces" + AtLine(line);
        return;
    }
    mine = index;
}

bool CObjVertexValues::Keep(const CValueSet& set, const std::vector<bool>& used, CMeshFileData& data)
{
    // A file that neither has such lines nor refers to any lost nothing, so no note is written.
    if (set.values.empty() && !set.referenced)
        return false;
    std::string why = set.broken;
    if (why.empty() && (!set.referenced || std::find(used.begin(), used.end(), true) == used.end()))
        why = "no face refers to them";
    std::size_t lacking = 0;
    // A vertex beyond the end of perVertex was never given a value and counts as lacking, just
    // like an entry of -1.
    for (std::size_t v = 0; v < used.size() && why.empty(); ++v)
        lacking += used[v] && (v >= set.perVertex.size() || set.perVertex[v] < 0) ? 1 : 0;
    if (why.empty() && lacking > 0)
        why = std::to_string(lacking) +
              (lacking == 1 ? " vertex of the faces has none" : " vertices of the faces have none");
    if (why.empty())
        return true;
    data.unkeptValueNotes.push_back(std::string(set.name) + " of the file are not kept: " + why);
    return false;
}

void CObjVertexValues::Finish(CMeshFileData& data) const
{
    const std::vector<bool> used = UsedVertices(data);
    // A vertex no triangle uses gets zeros: no face line could give it a value again.
    const auto valueOf = [&used](const CValueSet& set, std::size_t v)
    {
        // The range check comes before the lookup, since perVertex may be shorter than the vertex
        // list.
        const int index = used[v] && v < set.perVertex.size() ? set.perVertex[v] : -1;
        return index < 0 ? std::array<float, 3>{} : set.values[static_cast<std::size_t>(index)];
    };
    if (Keep(m_texture, used, data))
    {
        data.attributes.textureCoordinates.resize(data.vertices.size());
        for (std::size_t v = 0; v < data.vertices.size(); ++v)
        {
            const std::array<float, 3> uv = valueOf(m_texture, v);
            data.attributes.textureCoordinates[v] = {uv[0], uv[1]};
        }
    }
    if (Keep(m_normals, used, data))
    {
        data.attributes.normals.resize(data.vertices.size());
        for (std::size_t v = 0; v < data.vertices.size(); ++v)
        {
            const std::array<float, 3> n = valueOf(m_normals, v);
            data.attributes.normals[v] = Toolbox::CVector<float>(n[0], n[1], n[2]);
        }
    }
}

void CObjVertexValues::FitToTriangles(CMeshFileData& data)
{
    CVertexFileAttributes& attributes = data.attributes;
    if (attributes.Empty())
        return;
    if (data.triangles.empty())
    {
        for (const char* name : {attributes.textureCoordinates.empty() ? "" : "the texture coordinates (vt)",
                                 attributes.normals.empty() ? "" : "the normals (vn)"})
        {
            if (*name != '\0')
                data.unkeptValueNotes.push_back(
                    std::string(name) + " of the file are not kept: every face that used them was left out");
        }
        attributes.normals.clear();
        attributes.textureCoordinates.clear();
        return;
    }
    // From here on, a set that is not empty must hold one entry per vertex, as Finish sizes it,
    // because both are indexed by vertex number.
    const std::vector<bool> used = UsedVertices(data);
    for (std::size_t v = 0; v < used.size(); ++v)
    {
        if (used[v])
            continue;
        if (!attributes.normals.empty())
            attributes.normals[v] = Toolbox::CVector<float>();
        if (!attributes.textureCoordinates.empty())
            attributes.textureCoordinates[v] = {0.0f, 0.0f};
    }
}
