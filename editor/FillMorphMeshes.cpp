#include "editor/FillMorphMeshes.h"

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

#include <array>
#include <cstdint>

namespace
{
using Tint = std::array<std::uint8_t, 3>;

// Reallocates target to vertexCount and triangleCount when its counts differ. Returns true when it did.
bool Reshape(CMesh& target, int vertexCount, int triangleCount)
{
    if (target.GetVertexCount() == vertexCount && target.GetTriangleCount() == triangleCount)
        return false;
    target.Allocate(vertexCount, triangleCount);
    return true;
}

// Copies source's triangles into target from triangle firstTriangle on, corners raised by offset.
void CopyTriangles(const CMesh& source, CMesh& target, int firstTriangle, int offset)
{
    for (int i = 0; i < source.GetTriangleCount(); ++i)
    {
        const TRI& from = source.GetTriangle(i);
        TRI& to = target.GetTriangle(firstTriangle + i);
        for (int c = 0; c < 3; ++c)
            if (from.GetVertex(c) >= 0)
                to.SetCorner(c, &target.GetKnot(offset + from.GetVertex(c)));
    }
}

// Writes source's vertices (at points when it has one per vertex) into target from vertex offset on.
void CopyVertices(const CMesh& source, const CSimplePointSet& points, CMesh& target, int offset,
                  const Tint* tint)
{
    const bool moved = points.GetCount() == source.GetVertexCount();
    for (int i = 0; i < source.GetVertexCount(); ++i)
    {
        target.GetVertex(offset + i) = moved ? *points.GetPoint(i) : source.GetVertex(i);
        std::uint8_t* colour = target.GetVertexColor(offset + i);
        if (tint != nullptr)
        {
            colour[0] = (*tint)[0];
            colour[1] = (*tint)[1];
            colour[2] = (*tint)[2];
        }
        else if (source.IsColored())
        {
            const std::uint8_t* from = source.GetVertexColor(i);
            colour[0] = from[0];
            colour[1] = from[1];
            colour[2] = from[2];
        }
    }
}
} // namespace

void FillMorphMeshes(const CMesh& a, const CMesh& b, const CSimplePointSet& pointsA,
                     const CSimplePointSet& pointsB, CMesh& red, CMesh& blue, CMesh& combined)
{
    const int na = a.GetVertexCount();
    const bool redNew = Reshape(red, na, a.GetTriangleCount());
    const bool blueNew = Reshape(blue, b.GetVertexCount(), b.GetTriangleCount());
    const bool combinedNew =
        Reshape(combined, na + b.GetVertexCount(), a.GetTriangleCount() + b.GetTriangleCount());
    static constexpr Tint kTintA{223, 172, 193};
    static constexpr Tint kTintB{172, 223, 193};
    CopyVertices(a, pointsA, red, 0, nullptr);
    CopyVertices(a, pointsA, combined, 0, &kTintA);
    CopyVertices(b, pointsB, blue, 0, nullptr);
    CopyVertices(b, pointsB, combined, na, &kTintB);
    if (redNew)
        CopyTriangles(a, red, 0, 0);
    if (blueNew)
        CopyTriangles(b, blue, 0, 0);
    if (combinedNew)
    {
        CopyTriangles(a, combined, 0, 0);
        CopyTriangles(b, combined, a.GetTriangleCount(), na);
    }
    // A fresh allocation is marked coloured with black colours: red and blue claim colours only when their
    // specimen has some, so that their files carry no colour where the specimen has none.
    red.SetColored(a.IsColored());
    blue.SetColored(b.IsColored());
    combined.SetColored(true);
    for (CMesh* mesh : {&red, &blue, &combined})
        mesh->SetUpdateFlags(CMesh::kUpdateAll);
}
