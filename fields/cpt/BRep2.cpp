/*
 * Builds a directed curve from points and index pairs, and makes the records of its edges and
 * vertices. make adds all the points first, so point indices stay those of the input, then the
 * edges that pass its tests; addEdge derives tangent and normal and links the edge to its two
 * ends. makeVertexRecords reads those links to tell a joint from an open end.
 */
#include "fields/cpt/BRep2.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace cpt2d
{

bool BRep::make(const double* points, int pointCount, const int* edges, int edgeCount, const Point& lower,
                const Point& upper, double maximumDistance)
{
    reserve(0, 0);
    m_error.clear();
    reserve(pointCount, 0);
    for (int i = 0; i < pointCount; ++i)
        addVertex(Point{{points[2 * i], points[2 * i + 1]}});
    for (int k = 0; k < edgeCount; ++k)
    {
        const int i = edges[2 * k], j = edges[2 * k + 1];
        if (i < 0 || j < 0 || i >= pointCount || j >= pointCount)
        {
            std::ostringstream text;
            text << "Edge " << k << " names a point that does not exist (point count " << pointCount
                 << "): " << i << ", " << j << ".";
            m_error = text.str();
            reserve(0, 0);
            return false;
        }
        const Point& a = m_vertices[i];
        const Point& b = m_vertices[j];
        // Such an edge has no usable tangent; it is passed over and the build goes on. Edge
        // numbers count only the edges added: with edge 0 passed over, input edge 1 becomes edge
        // 0.
        if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) || !std::isfinite(b[1]) ||
            a == b)
            continue;
        bool meets = true;
        for (int axis = 0; axis < 2; ++axis)
            meets = meets && std::min(std::max(a[axis], b[axis]), upper[axis] + maximumDistance) >=
                                 std::max(std::min(a[axis], b[axis]), lower[axis] - maximumDistance);
        if (meets)
            addEdge(i, j);
    }
    return true;
}

void BRep::reserve(int vertexCount, int edgeCount)
{
    m_vertices.clear();
    m_adjacentEdges.clear();
    m_edges.clear();
    m_tangents.clear();
    m_normals.clear();
    m_vertices.reserve(vertexCount);
    m_adjacentEdges.reserve(vertexCount);
    m_edges.reserve(edgeCount);
}

void BRep::addVertex(const Point& point)
{
    m_vertices.push_back(point);
    m_adjacentEdges.emplace_back(-1, -1);
}

int BRep::addEdge(int i, int j)
{
    const int index = getEdgeCount();
    m_edges.emplace_back(i, j);
    const Point t = ads::normalized(m_vertices[j] - m_vertices[i]);
    m_tangents.push_back(t);
    // The tangent turned a quarter clockwise: an edge from (0,0) to (1,0) gets (0,-1), so a
    // counterclockwise curve has its normals outward.
    m_normals.push_back(Point{{t[1], -t[0]}});
    // For a vertex, first is the edge arriving and second the edge leaving; a later edge in the
    // same role replaces the earlier one.
    m_adjacentEdges[i].second = index;
    m_adjacentEdges[j].first = index;
    return index;
}

int BRep::makeVertexRecords(int i, Vertex& a, Vertex& b, std::ostream& log) const
{
    log << "checking " << i << "... " << std::flush;
    const auto [e, f] = m_adjacentEdges[i];
    const Point& v = m_vertices[i];
    if (e >= 0 && f >= 0)
    {
        a = Vertex(v, m_normals[e], m_normals[f], e);
        return 1;
    }
    if (e < 0 && f < 0)
        return 0;
    // l points past the open end, away from the edge. For an edge from (0,0) to (1,0), its start
    // has l = (-1,0): a spans (0,1) to l and b spans l to (0,-1), both counterclockwise. The other
    // end below orders its pairs the same way.
    if (e < 0)
    {
        const Point& u = m_vertices[m_edges[f].second];
        const Point l = ads::normalized(v - u);
        a = Vertex(v, -m_normals[f], l, f);
        b = Vertex(v, l, m_normals[f], f);
        return 2;
    }
    const Point& u = m_vertices[m_edges[e].first];
    const Point l = ads::normalized(v - u);
    a = Vertex(v, l, -m_normals[e], e);
    b = Vertex(v, m_normals[e], l, e);
    return 2;
}

Edge BRep::makeEdge(int k) const
{
    return Edge(m_vertices[m_edges[k].first], m_vertices[m_edges[k].second], m_tangents[k], m_normals[k], k);
}

bool BRep::isClosed() const
{
    // A point without edges, for instance one whose edges all lie too far from the domain, also
    // makes the curve count as open.
    return std::all_of(m_adjacentEdges.begin(), m_adjacentEdges.end(),
                       [](const std::pair<int, int>& e) { return e.first >= 0 && e.second >= 0; });
}

void BRep::printInformation(std::ostream& out) const
{
    out << "Number of vertices: " << m_vertices.size() << std::endl;
    out << "Number of edges:    " << m_edges.size() << std::endl;
    out << (isClosed() ? "The curve is closed." : "The curve is not closed.") << std::endl;
}

} // namespace cpt2d
