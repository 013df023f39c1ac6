#include "toolbox/OrientTriangles.h"

#include "toolbox/CMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace
{

using Point = std::array<double, 3>;

std::uint64_t EdgeKey(int a, int b)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(a, b))) << 32) |
           static_cast<std::uint32_t>(std::max(a, b));
}

// The triangles on an edge: the first two, with whether each runs it from its lower corner index up.
struct EdgeFaces
{
    int count = 0;
    int faces[2] = {-1, -1};
    bool upward[2] = {false, false};
};

bool HasRepeatedCorner(const int* c)
{
    return c[0] == c[1] || c[1] == c[2] || c[2] == c[0];
}

Point VertexAt(const std::vector<float>& vertices, int v)
{
    return {vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]};
}

Point Minus(const Point& a, const Point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point Cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const Point& a, const Point& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A part of the mesh: its triangles, whether each is to be turned, and what is known of it.
struct Part
{
    std::vector<int> triangles;
    bool closed = true;
    bool orientable = true;
    int turned = 0;
    Point lower{INFINITY, INFINITY, INFINITY}, upper{-INFINITY, -INFINITY, -INFINITY};

    bool Holds(const Point& p) const
    {
        for (int k = 0; k < 3; ++k)
            if (p[k] < lower[k] || p[k] > upper[k])
                return false;
        return true;
    }
};

class Orienter
{
public:
    Orienter(const std::vector<float>& vertices, std::vector<int>& triangles)
        : m_vertices(vertices), m_triangles(triangles), m_turn(triangles.size() / 3, 0),
          m_partOf(triangles.size() / 3, -1)
    {
        m_edges.reserve(triangles.size());
        for (std::size_t t = 0; t < m_turn.size(); ++t)
        {
            const int* c = Corners(t);
            if (HasRepeatedCorner(c))
                continue;
            for (int k = 0; k < 3; ++k)
            {
                EdgeFaces& edge = m_edges[EdgeKey(c[k], c[(k + 1) % 3])];
                if (edge.count < 2)
                {
                    edge.faces[edge.count] = static_cast<int>(t);
                    edge.upward[edge.count] = c[k] < c[(k + 1) % 3];
                }
                ++edge.count;
            }
        }
    }

    CTriangleOrientation Run()
    {
        CTriangleOrientation outcome;
        for (const auto& [key, edge] : m_edges)
            outcome.rimEdges += edge.count == 1 ? 1 : 0;
        for (std::size_t t = 0; t < m_turn.size(); ++t)
            if (m_partOf[t] < 0 && !HasRepeatedCorner(Corners(t)))
                Grow(static_cast<int>(t));
        for (std::size_t p = 0; p < m_parts.size(); ++p)
        {
            Part& part = m_parts[p];
            outcome.triangles += static_cast<int>(part.triangles.size());
            const int against = std::min(part.turned, static_cast<int>(part.triangles.size()) - part.turned);
            if (!part.closed || !part.orientable)
            {
                if (against > 0 || !part.orientable)
                    outcome.mixedOpen += static_cast<int>(part.triangles.size()),
                        outcome.mixedAgainst += std::max(against, 1);
                continue;
            }
            const double volume = Volume(part);
            const bool cavity = Depth(p) % 2 == 1;
            if (volume != 0 && (volume < 0) != cavity)
                for (const int t : part.triangles)
                    m_turn[static_cast<std::size_t>(t)] ^= 1;
            for (const int t : part.triangles)
                if (m_turn[static_cast<std::size_t>(t)])
                {
                    std::swap(m_triangles[3 * static_cast<std::size_t>(t) + 1],
                              m_triangles[3 * static_cast<std::size_t>(t) + 2]);
                    ++outcome.turned;
                }
        }
        return outcome;
    }

private:
    const int* Corners(std::size_t t) const { return &m_triangles[3 * t]; }

    // Collects the part of seed across edges of two triangles, each neighbour marked to be turned when it
    // runs the shared edge the same way as the triangle that reached it (after that one's own turn).
    void Grow(int seed)
    {
        const int id = static_cast<int>(m_parts.size());
        m_parts.emplace_back();
        Part& part = m_parts.back();
        m_partOf[static_cast<std::size_t>(seed)] = id;
        std::vector<int> queue{seed};
        while (!queue.empty())
        {
            const int f = queue.back();
            queue.pop_back();
            part.triangles.push_back(f);
            part.turned += m_turn[static_cast<std::size_t>(f)];
            const int* c = Corners(static_cast<std::size_t>(f));
            for (int k = 0; k < 3; ++k)
            {
                const Point p = VertexAt(m_vertices, c[k]);
                for (int axis = 0; axis < 3; ++axis)
                    part.lower[axis] = std::min(part.lower[axis], p[axis]),
                    part.upper[axis] = std::max(part.upper[axis], p[axis]);
                const EdgeFaces& edge = m_edges.at(EdgeKey(c[k], c[(k + 1) % 3]));
                if (edge.count != 2)
                {
                    part.closed = false;
                    continue;
                }
                const int side = edge.faces[0] == f ? 1 : 0;
                const int g = edge.faces[side];
                const bool upward = (c[k] < c[(k + 1) % 3]) != (m_turn[static_cast<std::size_t>(f)] != 0);
                const char turn = edge.upward[side] == upward ? 1 : 0;
                int& partOfG = m_partOf[static_cast<std::size_t>(g)];
                if (partOfG < 0)
                {
                    partOfG = id;
                    m_turn[static_cast<std::size_t>(g)] = turn;
                    queue.push_back(g);
                }
                else if (m_turn[static_cast<std::size_t>(g)] != turn)
                    part.orientable = false;
            }
        }
    }

    // Six times the volume the part encloses with its triangles as they will be turned.
    double Volume(const Part& part) const
    {
        const Point origin = part.lower;
        double sum = 0;
        for (const int t : part.triangles)
        {
            const int* c = Corners(static_cast<std::size_t>(t));
            const bool turn = m_turn[static_cast<std::size_t>(t)] != 0;
            const Point a = Minus(VertexAt(m_vertices, c[0]), origin);
            const Point b = Minus(VertexAt(m_vertices, c[turn ? 2 : 1]), origin);
            const Point d = Minus(VertexAt(m_vertices, c[turn ? 1 : 2]), origin);
            sum += Dot(a, Cross(b, d));
        }
        return sum;
    }

    // How many other closed parts enclose the part (its first corner).
    int Depth(std::size_t p) const
    {
        const Point q = VertexAt(m_vertices, Corners(static_cast<std::size_t>(m_parts[p].triangles.front()))[0]);
        int depth = 0;
        for (std::size_t other = 0; other < m_parts.size(); ++other)
            if (other != p && m_parts[other].closed && m_parts[other].Holds(q) && Encloses(m_parts[other], q))
                ++depth;
        return depth;
    }

    // Whether q lies inside the closed part: an odd count of its triangles crossed by a ray from q in a
    // direction no mesh is likely to line up with.
    bool Encloses(const Part& part, const Point& q) const
    {
        const Point d{0.3178, 0.5521, 0.7712};
        int crossings = 0;
        for (const int t : part.triangles)
        {
            const int* c = Corners(static_cast<std::size_t>(t));
            const Point a = VertexAt(m_vertices, c[0]);
            const Point e1 = Minus(VertexAt(m_vertices, c[1]), a), e2 = Minus(VertexAt(m_vertices, c[2]), a);
            const Point h = Cross(d, e2);
            const double det = Dot(e1, h);
            if (det == 0)
                continue;
            const Point s = Minus(q, a);
            const double u = Dot(s, h) / det;
            const Point r = Cross(s, e1);
            const double v = Dot(d, r) / det;
            if (u >= 0 && v >= 0 && u + v <= 1 && Dot(e2, r) / det > 0)
                ++crossings;
        }
        return crossings % 2 == 1;
    }

    const std::vector<float>& m_vertices;
    std::vector<int>& m_triangles;
    std::vector<char> m_turn;
    std::vector<int> m_partOf;
    std::unordered_map<std::uint64_t, EdgeFaces> m_edges;
    std::vector<Part> m_parts;
};

} // namespace

CTriangleOrientation OrientClosedParts(const std::vector<float>& vertices, std::vector<int>& triangles)
{
    return Orienter(vertices, triangles).Run();
}

CTriangleOrientation OrientClosedParts(CMesh& mesh)
{
    std::vector<float> vertices(3 * static_cast<std::size_t>(mesh.GetVertexCount()));
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        for (int k = 0; k < 3; ++k)
            vertices[3 * static_cast<std::size_t>(v) + k] = mesh.GetVertex(v)[k];
    // The set triangles, each with its index in the mesh.
    std::vector<int> corners, indices;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        if (mesh.IsTriangleSet(t))
        {
            for (int k = 0; k < 3; ++k)
                corners.push_back(mesh.GetTriangle(t).GetVertex(k));
            indices.push_back(t);
        }
    const std::vector<int> before = corners;
    const CTriangleOrientation outcome = OrientClosedParts(vertices, corners);
    if (outcome.turned == 0)
        return outcome;
    constexpr int kReverse[3] = {0, 2, 1};
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (corners[3 * i + 1] != before[3 * i + 1])
            mesh.GetTriangle(indices[i]).Permute(kReverse);
    mesh.SetUpdateFlags(mesh.GetUpdateFlags() | CMesh::kUpdateVertexNormals | CMesh::kUpdateSmoothNormals |
                        CMesh::kUpdateRenderBuffers);
    return outcome;
}
