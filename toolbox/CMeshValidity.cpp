// CMesh: the invariant check.
#include "toolbox/CMesh.h"

#include <algorithm>
#include <cmath>

namespace
{

// Checks that a mesh's arrays and indices agree with one another, and stops at the first
// disagreement, which is described in a sentence if the caller passed a string. Array sizes are
// compared first, since the loops that follow index vertices and knots by the same number. The
// vertices' triangle lists are then held against the triangles, and the triangles' corners against
// those lists, so the link between the two must hold in both directions.
bool Fail(std::string* why, std::string reason)
{
    if (why)
        *why = std::move(reason);
    return false;
}

} // namespace

bool CMesh::IsValid(std::string* why) const
{
    const int vertexCount = GetVertexCount();
    const int triangleCount = GetTriangleCount();
    // The lists are built on demand, so they must be brought up before they are compared with the
    // triangles.
    EnsureKnotLists();
    if (m_vertices.size() != m_knots.size())
        return Fail(why, "The mesh has " + std::to_string(m_vertices.size()) + " vertices but " +
                             std::to_string(m_knots.size()) + " knots.");
    if (m_colorSetNames.size() != m_colorSets.size())
        return Fail(why, "The mesh has " + std::to_string(m_colorSets.size()) + " colour sets but " +
                             std::to_string(m_colorSetNames.size()) + " colour set names.");
    for (std::size_t k = 0; k < m_colorSets.size(); ++k)
    {
        if (m_colorSets[k].size() != m_knots.size())
            return Fail(why, "Colour set " + std::to_string(k) + " has " +
                                 std::to_string(m_colorSets[k].size()) + " entries for " +
                                 std::to_string(vertexCount) + " vertices.");
    }
    // Index 0 passes even when there are no colour sets; with two sets, 0 and 1 pass and 2 fails.
    if (m_currentColorSet < 0 || (m_currentColorSet > 0 && m_currentColorSet >= GetColorSetCount()))
        return Fail(why, "The current colour set " + std::to_string(m_currentColorSet) + " does not exist.");
    for (int i = 0; i < vertexCount; ++i)
    {
        const Toolbox::CPoint<float>& p = m_vertices[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return Fail(why, "Vertex " + std::to_string(i) + " has a coordinate that is not finite.");
        if (m_knots[i].GetIndex() != i)
            return Fail(why, "Knot " + std::to_string(i) + " has index " +
                                 std::to_string(m_knots[i].GetIndex()) + ".");
        for (const int t : m_knots[i].GetTriangleList())
        {
            int corner = 0;
            // The range test must come first, because t indexes the triangles. Only whether a
            // corner was found matters here, not which one.
            if (t < 0 || t >= triangleCount || !m_triangles[t].FindCorner(i, &corner))
                return Fail(why, "Knot " + std::to_string(i) + " lists triangle " + std::to_string(t) +
                                     ", which does not use vertex " + std::to_string(i) + ".");
        }
    }
    for (int j = 0; j < triangleCount; ++j)
    {
        const TRI& triangle = m_triangles[j];
        if (triangle.GetIndex() != j)
            return Fail(why, "Triangle " + std::to_string(j) + " has index " +
                                 std::to_string(triangle.GetIndex()) + ".");
        for (int k = 0; k < 3; ++k)
        {
            const int vertex = triangle.GetVertex(k);
            // A corner of -1 is unset and allowed, so corners (4, -1, 7) pass if knots 4 and 7
            // list the triangle; -2 fails below.
            if (vertex == -1)
                continue;
            if (vertex < 0 || vertex >= vertexCount)
                return Fail(why, "Triangle " + std::to_string(j) + " uses vertex " + std::to_string(vertex) +
                                     ", but the mesh has " + std::to_string(vertexCount) + " vertices.");
            // The loop over the vertices cannot notice a missing entry: if triangle 5 uses vertex
            // 2 and knot 2 lists only 3 and 4, it is found here.
            const CKnot::TriangleList listed = m_knots[vertex].GetTriangleList();
            if (std::find(listed.begin(), listed.end(), j) == listed.end())
                return Fail(why, "Triangle " + std::to_string(j) + " uses vertex " + std::to_string(vertex) +
                                     ", whose knot does not list it.");
        }
    }
    return true;
}
