/*
 * Copies the biggest connected component of a mesh into a compact mesh of its own. A table from
 * old to new vertex index drives the work: it is marked from the component's triangles, numbered
 * in mesh order, then used to copy vertices and rewire corners.
 */
#include "transfer/ExtractLargestPiece.h"

#include "toolbox/CMesh.h"

#include <algorithm>
#include <vector>

void ExtractLargestPiece(const CMesh& mesh, CMesh& piece)
{
    // Cleared before mesh is read, so passing the same object for both would lose the input.
    piece.Clear();
    std::vector<std::vector<int>> components;
    mesh.FindConnectedComponents(components);
    const std::vector<int>* largest = nullptr;
    for (const std::vector<int>& component : components)
        if (!largest || component.size() > largest->size())
            largest = &component;
    if (largest == nullptr)
        return;
    std::vector<int> triangles = *largest;
    // Sorting brings the triangles back to their order in mesh, whatever order the component
    // search listed them in.
    std::sort(triangles.begin(), triangles.end());
    std::vector<int> newIndex(static_cast<std::size_t>(mesh.GetVertexCount()), -1);
    for (const int t : triangles)
        for (int c = 0; c < 3; ++c)
            newIndex[static_cast<std::size_t>(mesh.GetTriangle(t).GetVertex(c))] = 0;
    int used = 0;
    // Marks become consecutive indices while unused vertices keep -1: {-1, 0, 0, -1, 0} turns into
    // {-1, 0, 1, -1, 2}.
    for (int& index : newIndex)
        if (index == 0)
            index = used++;
    piece.Allocate(used, static_cast<int>(triangles.size()));
    const bool coloured = mesh.GetColorSetCount() > 0 && piece.GetColorSetCount() > 0;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const int i = newIndex[static_cast<std::size_t>(v)];
        if (i < 0)
            continue;
        piece.GetVertex(i) = mesh.GetVertex(v);
        if (coloured)
            std::copy_n(mesh.GetVertexColor(v), 3, piece.GetVertexColor(i));
    }
    for (std::size_t k = 0; k < triangles.size(); ++k)
        for (int c = 0; c < 3; ++c)
            piece.GetTriangle(static_cast<int>(k))
                .SetCorner(
                    c, &piece.GetKnot(
                           newIndex[static_cast<std::size_t>(mesh.GetTriangle(triangles[k]).GetVertex(c))]));
    piece.SetColored(mesh.IsColored());
}
