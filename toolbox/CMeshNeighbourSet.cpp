/*
 * Gathers the vertices that share a triangle with a given vertex, found through the triangle list
 * of its knot.
 */
#include "toolbox/CMesh.h"

bool CMesh::GetNeighbourSet(int vertex, std::set<int>& neighbours, bool keep) const
{
    if (vertex < 0 || vertex >= GetVertexCount())
        return false;
    if (!keep)
        neighbours.clear();
    for (const int t : GetKnot(vertex).GetTriangleList())
    {
        if (t < 0 || t >= GetTriangleCount())
            continue;
        for (int c = 0; c < 3; ++c)
        {
            const int corner = GetTriangle(t).GetVertex(c);
            if (corner != vertex && corner >= 0)
                neighbours.insert(corner);
        }
    }
    // With keep set, entries from earlier calls count too, so true does not prove that this vertex
    // added any.
    return !neighbours.empty();
}
