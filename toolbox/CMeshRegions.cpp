// CMesh: region growing by normal angle, connected components, copying parts and merging meshes.
#include "toolbox/CMesh.h"
#include "toolbox/CoincidentVertices.h"

#include "toolbox/CVertexMarks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace
{

// Union-find over triangles that keeps, per component, its smallest triangle index and a chain of its
// triangles in merge order: uniting two components appends the chain of the one with the larger smallest
// index after the chain of the other.
class CTriangleChains
{
public:
    // Every triangle starts as a component of its own, being its root, its smallest index and the
    // end of its chain.
    explicit CTriangleChains(int count)
        : m_parent(static_cast<std::size_t>(count)), m_size(static_cast<std::size_t>(count), 1),
          m_label(static_cast<std::size_t>(count)), m_tail(static_cast<std::size_t>(count)),
          m_next(static_cast<std::size_t>(count), -1)
    {
        std::iota(m_parent.begin(), m_parent.end(), 0);
        std::iota(m_label.begin(), m_label.end(), 0);
        std::iota(m_tail.begin(), m_tail.end(), 0);
    }

    // Joins the chains by label and the trees by size, two separate choices. For example, uniting
    // the chain 2, 5 with the single triangle 3 links 5 to 3, giving 2, 5, 3 with label 2 and tail
    // 3, whichever root survives.
    void Unite(int a, int b)
    {
        int rootA = Find(a);
        int rootB = Find(b);
        if (rootA == rootB)
            return;
        if (m_label[rootA] > m_label[rootB])
            std::swap(rootA, rootB); // rootA now holds the smaller label: its chain comes first
        m_next[m_tail[rootA]] = m_label[rootB];
        // Saved before the second swap, because the larger component becomes the root and may be
        // the one whose chain comes second.
        const int label = m_label[rootA];
        const int tail = m_tail[rootB];
        if (m_size[rootA] < m_size[rootB])
            std::swap(rootA, rootB);
        m_parent[rootB] = rootA;
        m_size[rootA] += m_size[rootB];
        m_label[rootA] = label;
        m_tail[rootA] = tail;
    }

    // True when t is the smallest triangle of its component, where its chain starts.
    bool IsHead(int t) { return m_label[Find(t)] == t; }

    // The chain that starts at head.
    std::vector<int> Chain(int head) const
    {
        std::vector<int> chain;
        for (int t = head; t >= 0; t = m_next[t])
            chain.push_back(t);
        return chain;
    }

private:
    // Points each visited node at its grandparent on the way up, which keeps later searches short.
    // This writes to m_parent, which is why IsHead is not const.
    int Find(int t)
    {
        while (m_parent[t] != t)
        {
            m_parent[t] = m_parent[m_parent[t]];
            t = m_parent[t];
        }
        return t;
    }

    std::vector<int> m_parent;
    std::vector<int> m_size;
    std::vector<int> m_label; // per root: smallest triangle index of the component
    std::vector<int> m_tail;  // per root: last triangle of the component's chain
    std::vector<int> m_next;  // per triangle: the next triangle on its chain, or -1
};

} // namespace

// Selects the vertices that can be reached from seed through vertices whose normal lies within
// angleDeg of the seed's normal. An invalid seed leaves region empty.
void CMesh::GrowSelectionByAngle(int seed, std::set<int>& region, float angleDeg) const
{
    region.clear();
    const int vertexCount = GetVertexCount();
    if (seed < 0 || seed >= vertexCount)
        return;
    CMesh welded(0);
    std::vector<int> slot;
    // Where the mesh has a welded form, the region is grown there and carried back: a vertex is
    // selected when its slot was reached. Growth can thus cross facets that only share positions.
    if (BuildWeldedSurface(welded, slot))
    {
        welded.ComputeVertexNormals();
        CarrySmoothNormals(welded, slot);
        std::set<int> weldedRegion;
        welded.GrowSelectionByAngle(slot[seed], weldedRegion, angleDeg);
        std::vector<bool> reached(static_cast<std::size_t>(welded.GetVertexCount()), false);
        for (const int s : weldedRegion)
            reached[s] = true;
        for (int i = 0; i < vertexCount; ++i)
        {
            // The indices ascend, so the end is always the right hint and each insertion takes
            // constant time on average.
            if (reached[slot[i]])
                region.insert(region.end(), i);
        }
        return;
    }
    // The larger the cosine, the smaller the angle: for 30 degrees the limit is about 0.866, and
    // normals pass at or above it.
    const float cosLimit = std::cos(angleDeg / 180.0f * 3.1415925f);
    const Toolbox::CVector<float> seedNormal = GetVertexNormalOrZero(seed);
    CVertexMarks inRegion(vertexCount);
    CVertexMarks inNext(vertexCount);
    std::vector<int> members = {seed};
    inRegion.Insert(seed);
    std::vector<int> front, ring;
    // The seed's ring only starts the search and is not yet part of the region. Its vertices join
    // when a ring of the front reaches them and their normal passes.
    GetOneRing(seed, front);
    for (;;)
    {
        inNext.Clear();
        std::vector<int> accepted;
        for (const int f : front)
        {
            GetOneRing(f, ring);
            for (const int n : ring)
            {
                // Insert also marks vertices that then fail the angle test, so a vertex met from
                // several front vertices is tested once per round.
                if (inRegion.Contains(n) || !inNext.Insert(n))
                    continue;
                if (seedNormal.CosAngle(GetRegionNormal(n)) >= cosLimit)
                    accepted.push_back(n);
            }
        }
        // Each further round adds at least one new vertex, so the loop ends.
        if (accepted.empty())
            break;
        for (const int n : accepted)
            inRegion.Insert(n);
        members.insert(members.end(), accepted.begin(), accepted.end());
        front = std::move(accepted);
    }
    region.insert(members.begin(), members.end());
}

// Unites the triangles at each vertex, then those at coincident vertices, and reads the components
// off the chains. The components come out ordered by their smallest triangle index, and each list
// starts with that triangle, but the rest follows merge order and need not ascend. Triangles that
// are not set appear in no list.
void CMesh::FindConnectedComponents(std::vector<std::vector<int>>& components) const
{
    const int triangleCount = GetTriangleCount();
    CTriangleChains chains(triangleCount);
    // Vertices at one position join their triangles too: an STL mesh keeps every facet's corners apart.
    std::vector<int> representative;
    FindCoincidentVertices(m_vertices, representative);
    EnsureKnotLists();
    std::vector<int> firstAtPosition(m_vertices.size(), -1);
    for (std::size_t v = 0; v < m_vertices.size(); ++v)
    {
        int first = -1;
        for (const int t : m_knots[v].GetTriangleList())
        {
            if (t < 0 || t >= triangleCount || !IsTriangleSet(t))
                continue;
            if (first < 0)
                first = t;
            else
                chains.Unite(first, t);
        }
        if (first < 0 || v >= representative.size())
            continue;
        // Links the vertices at one position through a shared entry: if vertices 4 and 9 both have
        // representative 4 and first triangles 1 and 3, the entry takes 1 and then 1 and 3 are
        // united.
        int& atPosition = firstAtPosition[representative[v]];
        if (atPosition < 0)
            atPosition = first;
        else
            chains.Unite(atPosition, first);
    }
    std::vector<std::vector<int>> found;
    for (int t = 0; t < triangleCount; ++t)
    {
        if (IsTriangleSet(t) && chains.IsHead(t))
            found.push_back(chains.Chain(t));
    }
    components = std::move(found);
}

void CMesh::ExtractLargestComponent(CMesh& target) const
{
    if (&target == this)
    {
        // Clearing the target would destroy the source, so the part is built in a temporary mesh
        // first.
        CMesh extracted(m_enabledFlags);
        ExtractLargestComponent(extracted);
        target = extracted;
        return;
    }
    target.Clear();
    std::vector<std::vector<int>> components;
    FindConnectedComponents(components);
    const std::vector<int>* largest = nullptr;
    for (const std::vector<int>& component : components)
    {
        // Size is counted in triangles. The strict comparison gives a tie to the earlier
        // component, the one with the smaller first triangle.
        if (!largest || component.size() > largest->size())
            largest = &component;
    }
    if (largest)
        CopyTriangles(*largest, target);
}

// Copies the listed triangles that exist and are set, with only the vertices they use. A triangle
// listed twice is copied twice, and copying onto the mesh itself does nothing.
void CMesh::CopyTriangles(const std::vector<int>& triangles, CMesh& target) const
{
    if (&target == this)
        return;
    const int triangleCount = GetTriangleCount();
    std::vector<int> newIndex(static_cast<std::size_t>(GetVertexCount()), -1);
    std::vector<int> usedVertices;
    std::vector<int> copied;
    for (const int t : triangles)
    {
        if (t < 0 || t >= triangleCount || !IsTriangleSet(t))
            continue;
        copied.push_back(t);
        for (int k = 0; k < 3; ++k)
        {
            const int vertex = m_triangles[t].GetVertex(k);
            // Numbers the vertices by first use: triangles (7, 2, 9) and (2, 9, 4) turn 7, 2, 9, 4
            // into 0, 1, 2, 3. usedVertices holds the way back for copying positions.
            if (newIndex[vertex] < 0)
            {
                newIndex[vertex] = static_cast<int>(usedVertices.size());
                usedVertices.push_back(vertex);
            }
        }
    }
    target.Clear();
    if (!copied.empty())
    {
        target.Allocate(static_cast<int>(usedVertices.size()), static_cast<int>(copied.size()));
        for (std::size_t i = 0; i < usedVertices.size(); ++i)
        {
            target.m_vertices[i] = m_vertices[usedVertices[i]];
            // Only the current colour of each vertex is carried over, into the target's first
            // colour set.
            target.m_colorSets[0][i] = GetCurrentColorOrBlack(usedVertices[i]);
        }
        for (std::size_t k = 0; k < copied.size(); ++k)
        {
            TRI& triangle = target.m_triangles[k];
            // Corners are set through the target's own knots, so the new triangles do not refer to
            // this mesh.
            for (int c = 0; c < 3; ++c)
                triangle.SetCorner(c, &target.m_knots[newIndex[m_triangles[copied[k]].GetVertex(c)]]);
        }
    }
    target.m_colored = m_colored;
}

// Replaces this mesh by all listed meshes laid one after another. Null entries are skipped, a mesh
// listed twice is added twice, and an empty list leaves no vertices or triangles. Vertices are not
// joined, even at equal positions.
bool CMesh::Merge(const std::vector<CMesh*>& meshes)
{
    // A copy of this mesh stands in for it when it is listed, since allocating overwrites it.
    std::unique_ptr<CMesh> selfCopy;
    if (std::find(meshes.begin(), meshes.end(), this) != meshes.end())
        selfCopy = std::make_unique<CMesh>(*this);
    std::vector<const CMesh*> sources;
    int vertexTotal = 0;
    int triangleTotal = 0;
    for (const CMesh* mesh : meshes)
    {
        if (!mesh)
            continue;
        sources.push_back(mesh == this ? selfCopy.get() : mesh);
        // The counts must be read before Allocate, which changes this mesh's own.
        vertexTotal += mesh->GetVertexCount();
        triangleTotal += mesh->GetTriangleCount();
    }
    Allocate(vertexTotal, triangleTotal);
    int vertexBase = 0;
    int triangleBase = 0;
    for (const CMesh* mesh : sources)
    {
        for (int i = 0; i < mesh->GetVertexCount(); ++i)
        {
            m_vertices[vertexBase + i] = mesh->m_vertices[i];
            m_vertexNormals[vertexBase + i] = mesh->GetVertexNormalOrZero(i);
            m_colorSets[m_currentColorSet][vertexBase + i] = mesh->GetCurrentColorOrBlack(i);
        }
        for (int j = 0; j < mesh->GetTriangleCount(); ++j)
        {
            // An unset triangle keeps its slot, which is left unfilled, so triangle j of a source
            // always lands at triangleBase + j.
            if (!mesh->IsTriangleSet(j))
                continue;
            TRI& triangle = m_triangles[triangleBase + j];
            // Shifts each corner by the vertices placed before: after a first mesh of 100
            // vertices, corner 3 of the second becomes knot 103.
            for (int k = 0; k < 3; ++k)
                triangle.SetCorner(k, &m_knots[vertexBase + mesh->m_triangles[j].GetVertex(k)]);
        }
        vertexBase += mesh->GetVertexCount();
        triangleBase += mesh->GetTriangleCount();
    }
    // The normals were just copied from the sources, so their update request is withdrawn before
    // Update runs.
    ClearUpdateFlags(kUpdateVertexNormals);
    m_colored = true;
    return Update(CProgressManager());
}
