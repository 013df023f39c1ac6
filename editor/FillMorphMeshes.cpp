#include "editor/FillMorphMeshes.h"

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace
{
using Tint = std::array<std::uint8_t, 3>;
using Corners = std::vector<std::array<int, 3>>;

// One source of a target mesh: a specimen's mesh, the positions it takes (when it has one per vertex), and
// the tint that replaces its colours (none: its own colours).
struct CPart
{
    const CMesh& mesh;
    const CSimplePointSet& points;
    const Tint* tint;
};

bool IsMoved(const CPart& part)
{
    return part.points.GetCount() == part.mesh.GetVertexCount();
}

// Writes part's vertices (positions and colours) into target from vertex offset on.
void CopyVertices(const CPart& part, CMesh& target, int offset)
{
    const bool moved = IsMoved(part);
    for (int i = 0; i < part.mesh.GetVertexCount(); ++i)
    {
        target.GetVertex(offset + i) = moved ? *part.points.GetPoint(i) : part.mesh.GetVertex(i);
        std::uint8_t* colour = target.GetVertexColor(offset + i);
        if (part.tint != nullptr)
        {
            colour[0] = (*part.tint)[0];
            colour[1] = (*part.tint)[1];
            colour[2] = (*part.tint)[2];
        }
        else if (part.mesh.IsColored())
        {
            const std::uint8_t* from = part.mesh.GetVertexColor(i);
            colour[0] = from[0];
            colour[1] = from[1];
            colour[2] = from[2];
        }
    }
}

// Appends part's positions and colours (none when neither tinted nor coloured) to the lists.
void AppendVertices(const CPart& part, std::vector<Toolbox::CPoint<float>>& positions,
                    CMesh::ColorSet& colours)
{
    const bool moved = IsMoved(part);
    for (int i = 0; i < part.mesh.GetVertexCount(); ++i)
        positions.push_back(moved ? *part.points.GetPoint(i) : part.mesh.GetVertex(i));
    if (part.tint != nullptr)
        colours.insert(colours.end(), static_cast<std::size_t>(part.mesh.GetVertexCount()), *part.tint);
    else if (part.mesh.IsColored())
        for (int i = 0; i < part.mesh.GetVertexCount(); ++i)
        {
            const std::uint8_t* from = part.mesh.GetVertexColor(i);
            colours.push_back({from[0], from[1], from[2]});
        }
}

// Appends mesh's triangle corners raised by offset. False when a triangle has an unset corner.
bool AppendCorners(const CMesh& mesh, int offset, Corners& corners)
{
    for (int i = 0; i < mesh.GetTriangleCount(); ++i)
    {
        if (!mesh.IsTriangleSet(i))
            return false;
        const TRI& triangle = mesh.GetTriangle(i);
        corners.push_back(
            {offset + triangle.GetVertex(0), offset + triangle.GetVertex(1), offset + triangle.GetVertex(2)});
    }
    return true;
}

// Copies source's triangles into target from triangle firstTriangle on, corners raised by offset; corners
// that are not set stay unset.
void CopyTriangles(const CMesh& source, CMesh& target, int firstTriangle, int offset)
{
    for (int i = 0; i < source.GetTriangleCount(); ++i)
    {
        const TRI& from = source.GetTriangle(i);
        TRI& to = target.GetTriangle(firstTriangle + i);
        for (int c = 0; c < 3; ++c)
            if (from.GetVertex(c) >= 0 && from.GetVertex(c) < source.GetVertexCount())
                to.SetCorner(c, &target.GetKnot(offset + from.GetVertex(c)));
    }
}

// Builds target (of vertexCount and triangleCount, the parts' sums) from the parts in one go (AssignGeometry:
// one allocation for all adjacency lists) when every triangle is set; otherwise vertex by vertex and corner
// by corner, keeping unset corners unset.
void Rebuild(std::initializer_list<CPart> parts, int vertexCount, int triangleCount, CMesh& target)
{
    std::vector<Toolbox::CPoint<float>> positions;
    positions.reserve(static_cast<std::size_t>(vertexCount));
    CMesh::ColorSet colours;
    Corners corners;
    corners.reserve(static_cast<std::size_t>(triangleCount));
    bool allSet = true;
    for (const CPart& part : parts)
    {
        allSet = allSet && AppendCorners(part.mesh, static_cast<int>(positions.size()), corners);
        AppendVertices(part, positions, colours);
    }
    // Parts of which only some have colours give none: the caller marks the mesh as it should be.
    if (colours.size() != positions.size())
        colours.clear();
    if (allSet && target.AssignGeometry(std::move(positions), std::move(colours), corners))
        return;
    target.Allocate(vertexCount, triangleCount);
    int offset = 0;
    int firstTriangle = 0;
    for (const CPart& part : parts)
    {
        CopyVertices(part, target, offset);
        CopyTriangles(part.mesh, target, firstTriangle, offset);
        offset += part.mesh.GetVertexCount();
        firstTriangle += part.mesh.GetTriangleCount();
    }
}

// Gives target the parts' geometry: rebuilt when its counts differ, else only positions and colours.
void Fill(std::initializer_list<CPart> parts, CMesh& target)
{
    int vertexCount = 0;
    int triangleCount = 0;
    for (const CPart& part : parts)
    {
        vertexCount += part.mesh.GetVertexCount();
        triangleCount += part.mesh.GetTriangleCount();
    }
    if (target.GetVertexCount() != vertexCount || target.GetTriangleCount() != triangleCount)
    {
        Rebuild(parts, vertexCount, triangleCount, target);
        return;
    }
    int offset = 0;
    for (const CPart& part : parts)
    {
        CopyVertices(part, target, offset);
        offset += part.mesh.GetVertexCount();
    }
}
} // namespace

void FillMorphMeshes(const CMesh& a, const CMesh& b, const CSimplePointSet& pointsA,
                     const CSimplePointSet& pointsB, CMesh& red, CMesh& blue, CMesh& combined)
{
    static constexpr Tint kTintA{223, 172, 193};
    static constexpr Tint kTintB{172, 223, 193};
    Fill({{a, pointsA, nullptr}}, red);
    Fill({{b, pointsB, nullptr}}, blue);
    Fill({{a, pointsA, &kTintA}, {b, pointsB, &kTintB}}, combined);
    // A fresh allocation is marked coloured with black colours: red and blue claim colours only when their
    // specimen has some, so that their files carry no colour where the specimen has none.
    red.SetColored(a.IsColored());
    blue.SetColored(b.IsColored());
    combined.SetColored(true);
    for (CMesh* mesh : {&red, &blue, &combined})
        mesh->SetUpdateFlags(CMesh::kUpdateAll);
}
