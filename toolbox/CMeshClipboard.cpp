// CMesh: copy, cut and paste of selected triangles through a clipboard mesh.
#include "toolbox/CMesh.h"

#include "toolbox/Hash.h"
#include "toolbox/PointKey.h"
#include "toolbox/TriKey.h"

#include <algorithm>

namespace
{

// Colour of pasted vertices when the clipboard is not coloured.
constexpr CMesh::Color kPasteOrange = {255, 128, 64};

// The first unused entry of a free list at or after next, or -1; next moves past it.
int TakeNextFree(const std::vector<int>& freeList, std::size_t& next, const std::vector<char>& taken)
{
    while (next < freeList.size())
    {
        const int candidate = freeList[next++];
        if (!taken[candidate])
            return candidate;
    }
    return -1;
}

} // namespace

void CMesh::CopySelection(const std::set<int>& selection, CMesh& clipboard) const
{
    if (&clipboard == this)
        return;
    std::vector<int> triangles;
    std::set<int> vertices;
    for (const int t : selection)
    {
        if (t < 0 || t >= GetTriangleCount() || !IsTriangleSet(t))
            continue;
        triangles.push_back(t);
        for (int k = 0; k < 3; ++k)
            vertices.insert(m_triangles[t].GetVertex(k));
    }
    clipboard.Clear();
    clipboard.Allocate(static_cast<int>(vertices.size()), static_cast<int>(triangles.size()));
    clipboard.SetColorSetCount(GetColorSetCount());
    std::vector<int> map(m_knots.size(), -1);
    int next = 0;
    for (const int v : vertices)
    {
        map[v] = next;
        clipboard.m_vertices[next] = m_vertices[v];
        for (int s = 0; s < GetColorSetCount(); ++s)
            clipboard.m_colorSets[s][next] = m_colorSets[s][v];
        ++next;
    }
    for (std::size_t k = 0; k < triangles.size(); ++k)
    {
        TRI& target = clipboard.m_triangles[k];
        for (int c = 0; c < 3; ++c)
            target.SetCorner(c, &clipboard.m_knots[map[m_triangles[triangles[k]].GetVertex(c)]]);
    }
    clipboard.m_colored = m_colored;
    clipboard.MarkAllPending();
}

void CMesh::CutSelection(const std::set<int>& selection, CMesh& clipboard)
{
    if (&clipboard == this)
        return;
    CopySelection(selection, clipboard);
    for (int s = 0; s < clipboard.GetColorSetCount() && s < static_cast<int>(m_colorSetNames.size()); ++s)
        clipboard.m_colorSetNames[s] = m_colorSetNames[s];
    for (const int t : selection)
    {
        if (t < 0 || t >= GetTriangleCount() || !IsTriangleSet(t))
            continue;
        TRI& triangle = m_triangles[t];
        for (int c = 0; c < 3; ++c)
            triangle.ClearCorner(c, &m_knots[triangle.GetVertex(c)]);
    }
    int unset = 0;
    for (int t = 0; t < GetTriangleCount(); ++t)
        unset += IsTriangleSet(t) ? 0 : 1;
    if (unset > GetTriangleCount() / 3)
    {
        const bool colored = m_colored;
        std::vector<int> map(m_knots.size(), -1);
        std::vector<Toolbox::CPoint<float>> positions;
        std::vector<ColorSet> sets(m_colorSets.size());
        for (int v = 0; v < GetVertexCount(); ++v)
        {
            if (m_knots[v].GetTriangleCount() == 0)
                continue;
            map[v] = static_cast<int>(positions.size());
            positions.push_back(m_vertices[v]);
            for (std::size_t s = 0; s < sets.size(); ++s)
                sets[s].push_back(m_colorSets[s][v]);
        }
        std::vector<std::array<int, 3>> kept;
        for (int t = 0; t < GetTriangleCount(); ++t)
        {
            if (IsTriangleSet(t))
            {
                const TRI& triangle = m_triangles[t];
                kept.push_back(
                    {map[triangle.GetVertex(0)], map[triangle.GetVertex(1)], map[triangle.GetVertex(2)]});
            }
        }
        const std::vector<std::string> names = m_colorSetNames;
        const int currentSet = m_currentColorSet;
        Allocate(static_cast<int>(positions.size()), static_cast<int>(kept.size()));
        m_vertices = std::move(positions);
        if (!sets.empty())
        {
            m_colorSets = std::move(sets);
            m_colorSetNames = names;
            m_currentColorSet = currentSet;
            ClampCurrentColorSet();
        }
        for (std::size_t t = 0; t < kept.size(); ++t)
        {
            for (int c = 0; c < 3; ++c)
                m_triangles[t].SetCorner(c, &m_knots[kept[t][c]]);
        }
        m_colored = colored;
    }
    MarkAllPending();
}

void CMesh::PasteSelection(const CMesh& clipboard, std::set<int>& pasted)
{
    pasted.clear();
    if (&clipboard == this)
        return;
    // The hashes number distinct values; these tables turn a hash index into the index of the first vertex
    // or triangle of this mesh with that value.
    Hash<PointKey, Toolbox::CPoint<float>> points;
    Hash<TriKey, TRI> triangles;
    std::vector<int> pointVertex;
    std::vector<int> triangleIndex;
    for (int v = 0; v < GetVertexCount(); ++v)
    {
        if (points.Find(m_vertices[v]) < 0 && points.Insert(m_vertices[v]) >= 0)
            pointVertex.push_back(v);
    }
    std::vector<int> freeVertices;
    std::vector<int> freeTriangles;
    freeVertices.reserve(m_knots.size() / 2);
    freeTriangles.reserve(m_triangles.size() / 2);
    for (int t = 0; t < GetTriangleCount(); ++t)
    {
        if (!IsTriangleSet(t))
            freeTriangles.push_back(t);
        else if (triangles.Find(m_triangles[t]) < 0 && triangles.Insert(m_triangles[t]) >= 0)
            triangleIndex.push_back(t);
    }
    for (int v = 0; v < GetVertexCount(); ++v)
    {
        if (m_knots[v].GetTriangleCount() == 0)
            freeVertices.push_back(v);
    }

    // Vertices: a vertex found at the clipboard position is taken and can no longer serve as a free slot.
    std::vector<char> vertexTaken(m_knots.size(), 0);
    std::size_t nextFreeVertex = 0;
    std::vector<int> map(clipboard.m_knots.size(), -1);
    for (int v = 0; v < clipboard.GetVertexCount(); ++v)
    {
        const Toolbox::CPoint<float>& position = clipboard.m_vertices[v];
        const int found = points.Find(position);
        if (found >= 0)
        {
            map[v] = pointVertex[found];
            if (map[v] < static_cast<int>(vertexTaken.size()))
                vertexTaken[map[v]] = 1;
            continue;
        }
        int target = TakeNextFree(freeVertices, nextFreeVertex, vertexTaken);
        if (target < 0)
        {
            target = GetVertexCount();
            AddVertex();
            if (m_vertexNormals.size() == static_cast<std::size_t>(target))
                m_vertexNormals.emplace_back(0.0f, 0.0f, 0.0f);
        }
        else
        {
            vertexTaken[target] = 1;
        }
        if (points.Insert(position) >= 0)
            pointVertex.push_back(target);
        map[v] = target;
        m_vertices[target] = position;
        for (int s = 0; s < GetColorSetCount(); ++s)
        {
            Color color = kPasteOrange;
            if (clipboard.m_colored && clipboard.GetColorSetCount() > 0)
            {
                // The same set when the clipboard has it, else its first set.
                color = clipboard.m_colorSets[s < clipboard.GetColorSetCount() ? s : 0][v];
            }
            m_colorSets[s][target] = color;
        }
    }

    // Triangles: an unset slot is emptied of any corner it still holds before it is reused.
    std::size_t nextFreeTriangle = 0;
    for (int t = 0; t < clipboard.GetTriangleCount(); ++t)
    {
        if (!clipboard.IsTriangleSet(t))
            continue;
        const TRI& source = clipboard.m_triangles[t];
        const std::array<int, 3> corners = {map[source.GetVertex(0)], map[source.GetVertex(1)],
                                            map[source.GetVertex(2)]};
        // A probe triangle with the mapped corners, set through scratch knots.
        TRI key;
        CKnot scratch[3];
        for (int c = 0; c < 3; ++c)
        {
            scratch[c].SetIndex(corners[c]);
            key.SetCorner(c, &scratch[c]);
        }
        const int found = triangles.Find(key);
        if (found >= 0)
        {
            pasted.insert(triangleIndex[found]);
            continue;
        }
        int target = -1;
        if (nextFreeTriangle < freeTriangles.size())
        {
            target = freeTriangles[nextFreeTriangle++];
            TRI& slot = m_triangles[target];
            for (int c = 0; c < 3; ++c)
            {
                const int vertex = slot.GetVertex(c);
                if (vertex >= 0 && vertex < GetVertexCount())
                    slot.ClearCorner(c, &m_knots[vertex]);
            }
            slot.ResetCorners();
        }
        else
        {
            target = GetTriangleCount();
            AddTriangle();
        }
        TRI& triangle = m_triangles[target];
        for (int c = 0; c < 3; ++c)
            triangle.SetCorner(c, &m_knots[corners[c]]);
        if (triangles.Insert(triangle) >= 0)
            triangleIndex.push_back(target);
        pasted.insert(target);
    }
    if (!m_colored && clipboard.m_colored)
        m_colored = true;
    MarkAllPending();
}
