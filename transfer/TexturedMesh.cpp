/*
 * Derives adjacency and normals from the plain vertex and face lists. UpdateNormals drives it:
 * when the adjacency does not fit the vertex count it is rebuilt, then face normals are computed
 * from the corners and gathered into vertex normals. The fit and deform code reads these tables by
 * index, so UpdateNormals has to succeed before a fit is prepared. SetVertex refreshes only the
 * surroundings of one vertex and relies on the same tables. Clear drops everything derived from
 * the lists together with the fit.
 */
#include "transfer/TexturedMesh.h"

#include <algorithm>
#include <cmath>

namespace
{

// Appends value to list unless it is there already.
void AddOnce(std::vector<int>& list, int value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

} // namespace

TexturedMesh::TexturedMesh()
{
    // A fit's first factors take hundreds of megabytes of fresh memory for a large mesh.
    m_frameFactor.PopulateOverCores(true);
    m_positionFactor.PopulateOverCores(true);
}

void TexturedMesh::Clear()
{
    ReleaseFit();
    vertices.clear();
    faces.clear();
    vertexNormals.clear();
    faceNormals.clear();
    vertexNeighbours.clear();
    vertexFaces.clear();
    edgeFaces.clear();
    faceNeighbours.clear();
    frames.clear();
    // FindFitOrders reuses this order whenever its length equals the vertex count, so an order
    // left here could be applied to a different mesh of the same size.
    m_vertexOrder.clear();
}

void TexturedMesh::GetTriangle(int face, Point& p0, Point& p1, Point& p2) const
{
    const Tripplet& t = faces[face];
    p0 = vertices[t.v[0]];
    p1 = vertices[t.v[1]];
    p2 = vertices[t.v[2]];
}

float TexturedMesh::TriangleArea(int face) const
{
    Point p0, p1, p2;
    GetTriangle(face, p0, p1, p2);
    Vector cross;
    cross.Cross(p1 - p0, p2 - p0);
    return 0.5f * cross.Length();
}

// Needs faceNormals to hold an entry for the face already. Without normalise the raw cross product
// is stored, whose length is twice the triangle's area; with it, a cross product of length 1e-8 or
// less becomes the zero vector instead of being divided by almost nothing.
void TexturedMesh::ComputeFaceNormal(int face, bool normalise)
{
    Point p0, p1, p2;
    GetTriangle(face, p0, p1, p2);
    Vector normal;
    normal.Cross(p1 - p0, p2 - p0);
    const float length = normal.Length();
    if (normalise)
        normal = length > 1e-8f ? normal * (1.0f / length) : Vector(0, 0, 0);
    faceNormals[face] = normal;
}

void TexturedMesh::SetVertex(int i, const Point& point)
{
    if (i < 0 || i >= static_cast<int>(vertices.size()))
        return;
    vertices[i] = point;
    // With no matching face normals or adjacency there is nothing to refresh, and the point alone
    // is stored.
    if (faceNormals.size() != faces.size() || vertexFaces.size() != vertices.size())
        return;
    for (int f : vertexFaces[i])
        ComputeFaceNormal(f, false);
    auto refresh = [this](int v)
    {
        Vector sum(0, 0, 0);
        for (int f : vertexFaces[v])
            sum += faceNormals[f];
        vertexNormals[v] = sum;
    };
    refresh(i);
    for (int j : vertexNeighbours[i])
        refresh(j);
}

bool TexturedMesh::BuildVertexNeighbours()
{
    // The lists are built aside and swapped in at the end, so a bad corner index leaves the old
    // adjacency untouched.
    const int n = static_cast<int>(vertices.size());
    std::vector<std::vector<int>> neighbours(n);
    static const int kPairs[6][2] = {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 1}};
    for (const Tripplet& t : faces)
    {
        for (int c = 0; c < 3; ++c)
        {
            if (t.v[c] < 0 || t.v[c] >= n)
                return false;
        }
        for (const auto& pair : kPairs)
            AddOnce(neighbours[t.v[pair[0]]], t.v[pair[1]]);
    }
    vertexNeighbours.swap(neighbours);
    return true;
}

void TexturedMesh::BuildVertexFaces()
{
    std::vector<std::vector<int>> lists(vertices.size());
    for (int f = 0; f < static_cast<int>(faces.size()); ++f)
    {
        for (int c = 0; c < 3; ++c)
            AddOnce(lists[faces[f].v[c]], f);
    }
    vertexFaces.swap(lists);
}

bool TexturedMesh::BuildEdgeFaces()
{
    // Every face's edges in face order, sorted by edge: a stable sort keeps each edge's faces in face
    // order, and the map is then filled in its own order, each entry placed at its end.
    struct EdgeUse
    {
        int a, b, face;
    };
    std::vector<EdgeUse> uses;
    uses.reserve(3 * faces.size());
    static const int kEdges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int f = 0; f < static_cast<int>(faces.size()); ++f)
    {
        for (const auto& e : kEdges)
        {
            const int a = faces[f].v[e[0]];
            const int b = faces[f].v[e[1]];
            if (a == b)
                return false;
            uses.push_back({std::min(a, b), std::max(a, b), f});
        }
    }
    // Equal edges end up side by side. Faces (0,1,2) and (2,1,3) both yield the edge (1,2), whose
    // list becomes {0, 1}; border edges such as (0,1) keep a single face.
    std::stable_sort(uses.begin(), uses.end(),
                     [](const EdgeUse& x, const EdgeUse& y)
                     { return x.a < y.a || (x.a == y.a && x.b < y.b); });
    std::map<std::pair<int, int>, std::vector<int>> edges;
    for (std::size_t first = 0; first < uses.size();)
    {
        std::size_t last = first + 1;
        while (last < uses.size() && uses[last].a == uses[first].a && uses[last].b == uses[first].b)
            ++last;
        std::vector<int>& list =
            edges.emplace_hint(edges.end(), std::make_pair(uses[first].a, uses[first].b), std::vector<int>())
                ->second;
        list.reserve(last - first);
        for (std::size_t k = first; k < last; ++k)
            AddOnce(list, uses[k].face);
        first = last;
    }
    edgeFaces.swap(edges);
    return true;
}

void TexturedMesh::BuildFaceNeighbours()
{
    std::vector<std::vector<int>> neighbours(faces.size());
    for (std::vector<int>& list : neighbours)
        list.reserve(3);
    for (const auto& [edge, list] : edgeFaces)
    {
        // A border edge joins nothing. Where more than two faces share an edge, only the first two
        // in face order become neighbours.
        if (list.size() >= 2)
        {
            neighbours[list[0]].push_back(list[1]);
            neighbours[list[1]].push_back(list[0]);
        }
    }
    faceNeighbours.swap(neighbours);
}

int TexturedMesh::CountEdges() const
{
    // Each edge is listed at both of its ends, hence the halving: a single triangle has six
    // entries and three edges.
    std::size_t total = 0;
    for (const auto& list : vertexNeighbours)
        total += list.size();
    return static_cast<int>(total / 2);
}

bool TexturedMesh::UpdateNormals()
{
    // Matching sizes count as valid adjacency, so moving vertices costs only the normals, while
    // changing faces at the same vertex count needs a Clear first.
    if (vertexNeighbours.size() != vertices.size() || vertexFaces.size() != vertices.size())
    {
        // BuildVertexNeighbours must pass first: it checks the corner indices that
        // BuildVertexFaces and the normal loops below use unchecked. BuildEdgeFaces then rejects
        // faces with a repeated corner.
        if (!BuildVertexNeighbours() || !BuildEdgeFaces())
        {
            vertexNeighbours.clear();
            edgeFaces.clear();
            return false;
        }
        BuildFaceNeighbours();
        BuildVertexFaces();
    }
    faceNormals.assign(faces.size(), Vector(0, 0, 0));
    for (int f = 0; f < static_cast<int>(faces.size()); ++f)
        ComputeFaceNormal(f, true);
    vertexNormals.assign(vertices.size(), Vector(0, 0, 0));
    for (int f = 0; f < static_cast<int>(faces.size()); ++f)
    {
        // The unit normal is scaled by the area, so a face of area 2 pulls a vertex normal twice
        // as hard as one of area 1. The sums are not normalised here.
        const Vector weighted = faceNormals[f] * TriangleArea(f);
        for (int c = 0; c < 3; ++c)
            vertexNormals[faces[f].v[c]] += weighted;
    }
    return true;
}

TexturedMesh::Vector TexturedMesh::PerpendicularVector(const Vector& v)
{
    // Leaving out the smallest component keeps the result well away from zero for a nonzero v. For
    // v = (1, 2, 3), c is 0 and the result is (0, 3, -2), whose dot product with v is 6 - 6 = 0. A
    // zero v gives zero.
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    const int c = (ax <= ay && ax <= az) ? 0 : (ay <= az ? 1 : 2);
    Vector result(0, 0, 0);
    result[(c + 1) % 3] = v[(c + 2) % 3];
    result[(c + 2) % 3] = -v[(c + 1) % 3];
    return result;
}
