// CMesh: copy, cut and paste of selected triangles through a clipboard mesh.
#include "toolbox/CMesh.h"

#include "toolbox/Hash.h"
#include "toolbox/PointKey.h"
#include "toolbox/SurfaceColor.h"
#include "toolbox/TriKey.h"

#include <algorithm>

namespace
{

// What a paste looks up in the target mesh. The hashes number distinct values in order of insertion; the
// tables beside them turn a hash index into the index of the first vertex or triangle with that value, so
// that coincident vertices and repeated triangles of the target do not shift the answers. Free vertices
// (no triangle uses them) and free triangles (unset) are handed out in ascending order, and a free vertex
// that a clipboard position found is not handed out again.
class CPasteIndex
{
public:
    explicit CPasteIndex(const CMesh& mesh) : m_taken(static_cast<std::size_t>(mesh.GetVertexCount()), 0)
    {
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
        {
            AddVertex(mesh.GetVertex(v), v);
            if (mesh.GetKnot(v).GetTriangleCount() == 0)
                m_freeVertices.push_back(v);
        }
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        {
            if (!mesh.IsTriangleSet(t))
                m_freeTriangles.push_back(t);
            else
                AddTriangle(mesh.GetTriangle(t), t);
        }
    }

    // The first vertex at position, now taken, or -1.
    int FindVertex(const Toolbox::CPoint<float>& position)
    {
        const int found = m_points.Find(position);
        if (found < 0)
            return -1;
        const int vertex = m_pointVertex[found];
        if (vertex < static_cast<int>(m_taken.size()))
            m_taken[vertex] = 1;
        return vertex;
    }

    // The next free vertex not yet taken, now taken, or -1.
    int TakeFreeVertex()
    {
        while (m_nextFreeVertex < m_freeVertices.size())
        {
            const int vertex = m_freeVertices[m_nextFreeVertex++];
            if (!m_taken[vertex])
            {
                m_taken[vertex] = 1;
                return vertex;
            }
        }
        return -1;
    }

    // Enters the position of vertex index unless an equal one is known.
    void AddVertex(const Toolbox::CPoint<float>& position, int index)
    {
        if (m_points.Find(position) < 0 && m_points.Insert(position) >= 0)
            m_pointVertex.push_back(index);
    }

    // The first triangle with these vertices in any order, or -1.
    int FindTriangle(const std::array<int, 3>& corners) const
    {
        TRI probe;
        CKnot knots[3];
        for (int c = 0; c < 3; ++c)
        {
            knots[c].SetIndex(corners[c]);
            probe.SetCorner(c, &knots[c]);
        }
        const int found = m_triangles.Find(probe);
        return found < 0 ? -1 : m_triangleIndex[found];
    }

    // The next free triangle slot, or -1.
    int TakeFreeTriangle()
    {
        return m_nextFreeTriangle < m_freeTriangles.size() ? m_freeTriangles[m_nextFreeTriangle++] : -1;
    }

    // Enters triangle index unless an equal one is known.
    void AddTriangle(const TRI& triangle, int index)
    {
        if (m_triangles.Find(triangle) < 0 && m_triangles.Insert(triangle) >= 0)
            m_triangleIndex.push_back(index);
    }

private:
    Hash<PointKey, Toolbox::CPoint<float>> m_points;
    Hash<TriKey, TRI> m_triangles;
    std::vector<int> m_pointVertex;
    std::vector<int> m_triangleIndex;
    std::vector<char> m_taken;
    std::vector<int> m_freeVertices;
    std::vector<int> m_freeTriangles;
    std::size_t m_nextFreeVertex = 0;
    std::size_t m_nextFreeTriangle = 0;
};

// The colour a pasted vertex gets in colour set s of the target: the clipboard's colour in the same set
// when it has it, else in its first set; the surface colour when the clipboard is not coloured.
CMesh::Color PastedColor(const CMesh& clipboard, int v, int s)
{
    if (!clipboard.IsColored() || clipboard.GetColorSetCount() == 0)
        return kSurfaceColor;
    const std::uint8_t* color = clipboard.GetVertexColorInSet(v, s < clipboard.GetColorSetCount() ? s : 0);
    return {color[0], color[1], color[2]};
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
    std::vector<int> map(m_vertices.size(), -1);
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
    EnsureKnotLists(); // the cut edits the lists, and the compaction reads them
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
        CompactAfterCut();
    MarkAllPending();
}

void CMesh::CompactAfterCut()
{
    const bool colored = m_colored;
    std::vector<int> map(m_vertices.size(), -1);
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

void CMesh::PasteSelection(const CMesh& clipboard, std::set<int>& pasted)
{
    pasted.clear();
    if (&clipboard == this)
        return;
    EnsureKnotLists(); // the paste reads and edits the lists
    CPasteIndex index(*this);
    std::vector<int> map(clipboard.m_vertices.size(), -1);
    for (int v = 0; v < clipboard.GetVertexCount(); ++v)
    {
        const Toolbox::CPoint<float>& position = clipboard.m_vertices[v];
        map[v] = index.FindVertex(position);
        if (map[v] >= 0)
            continue;
        map[v] = index.TakeFreeVertex();
        if (map[v] < 0)
        {
            map[v] = GetVertexCount();
            AddVertex();
            if (m_vertexNormals.size() == static_cast<std::size_t>(map[v]))
                m_vertexNormals.emplace_back(0.0f, 0.0f, 0.0f);
        }
        index.AddVertex(position, map[v]);
        m_vertices[map[v]] = position;
        for (int s = 0; s < GetColorSetCount(); ++s)
            m_colorSets[s][map[v]] = PastedColor(clipboard, v, s);
    }
    for (int t = 0; t < clipboard.GetTriangleCount(); ++t)
    {
        if (!clipboard.IsTriangleSet(t))
            continue;
        const TRI& source = clipboard.m_triangles[t];
        const std::array<int, 3> corners = {map[source.GetVertex(0)], map[source.GetVertex(1)],
                                            map[source.GetVertex(2)]};
        int target = index.FindTriangle(corners);
        if (target < 0)
        {
            target = index.TakeFreeTriangle();
            if (target < 0)
            {
                target = GetTriangleCount();
                AddTriangle();
            }
            TRI& triangle = m_triangles[target];
            // A reused slot may still hold some corners.
            for (int c = 0; c < 3; ++c)
            {
                const int vertex = triangle.GetVertex(c);
                if (vertex >= 0 && vertex < GetVertexCount())
                    triangle.ClearCorner(c, &m_knots[vertex]);
            }
            triangle.ResetCorners();
            for (int c = 0; c < 3; ++c)
                triangle.SetCorner(c, &m_knots[corners[c]]);
            index.AddTriangle(triangle, target);
        }
        pasted.insert(target);
    }
    m_colored = m_colored || clipboard.m_colored;
    MarkAllPending();
}
