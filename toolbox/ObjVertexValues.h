#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CMeshFileData;

// The texture coordinates (vt) and normals (vn) of an OBJ file, gathered into one value per vertex. OBJ
// gives them per face corner ("f 1/4/2 ..."); a mesh keeps them per vertex, so they are kept only when
// every corner of a vertex names the same value (a texture seam gives a vertex two, and then the set is not
// kept). A set the faces never refer to, that a vertex of a face lacks, or that holds a line or reference
// that cannot be read is not kept either; the file still opens, and the reader's note says why.
class CObjVertexValues
{
public:
    // A "vt u [v [w]]" line (v defaults to 0, w is not kept) or a "vn x y z" line; tokens hold the keyword.
    // line: the line number, for the note.
    void AddTexture(const std::vector<std::string_view>& tokens, std::size_t line);
    void AddNormal(const std::vector<std::string_view>& tokens, std::size_t line);

    // The values one face reference ("v", "v/t", "v//n", "v/t/n") of a face that becomes triangles gives
    // vertex (0-based, already resolved); indices count from 1, or back from the last value defined before
    // the line when negative.
    void AddReference(std::string_view reference, int vertex, std::size_t line);

    // Fills data.attributes with one value per vertex of data (zero for a vertex no triangle uses) for each
    // set that is kept, and adds to data.unkeptValueNotes why a set the file has is not kept.
    void Finish(CMeshFileData& data) const;

    // After triangles were left out of data (non-finite positions), gives the vertices no triangle uses any
    // more zeros, as Finish does, so that a file written from data reads back the same; when no triangle is
    // left, the sets are not kept (no face line could carry them) and data.unkeptValueNotes says so.
    static void FitToTriangles(CMeshFileData& data);

private:
    struct CValueSet
    {
        explicit CValueSet(const char* name_) : name(name_) {}

        const char* name;                         // for the note: "the texture coordinates (vt)"
        std::vector<std::array<float, 3>> values; // in file order
        std::vector<int> perVertex;               // per vertex: index into values, -1 for none yet
        bool referenced = false;
        std::string broken; // why the set cannot be kept; empty while it can
    };

    void AddValues(CValueSet& set, const std::vector<std::string_view>& tokens, std::size_t needed,
                   std::size_t line);
    static void Refer(CValueSet& set, std::string_view field, int vertex, std::size_t line);
    // Whether set can be kept for data; otherwise adds the note that says why.
    static bool Keep(const CValueSet& set, const std::vector<bool>& used, CMeshFileData& data);

    CValueSet m_texture{"the texture coordinates (vt)"};
    CValueSet m_normals{"the normals (vn)"};
};
