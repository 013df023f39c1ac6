/*
 * Turns an indexed triangle list into faces joined by twin half-edges, and hands out the face,
 * edge and vertex records built from them. make filters the triangles and adds the vertices they
 * use before the faces, since addFace reads vertex positions and pairs edges through
 * m_edgesByVertex, a table that lives only while building. The record makers then read the
 * finished tables: a kNull face on a half-edge marks a boundary, which makeEdge answers with two
 * records and makeVertex with none.
 */
#include "fields/cpt/BRep.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace cpt
{

namespace
{

Point At(const float* vertices, int i)
{
    return Point{{vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]}};
}

bool IsFinite(const Point& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// True when the triangle can carry a normal: finite corners, three distinct corners, nonzero area.
bool IsProper(const Point& a, const Point& b, const Point& c)
{
    if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c) || a == b || b == c || c == a)
        return false;
    // Finite, distinct corners can still lie on one line, or be so large that the cross product
    // overflows; both show in its length.
    const Point n = ads::cross(c - b, a - b);
    const float length = ads::magnitude(n);
    return length > 0 && std::isfinite(length);
}

bool Inside(const Point& p, const Point& lower, const Point& upper)
{
    for (int k = 0; k < 3; ++k)
        if (!(p[k] >= lower[k] && p[k] <= upper[k]))
            return false;
    return true;
}

// Compares boxes, not the triangle itself, so a slanted triangle that only passes near a corner of
// the domain is kept too. Touching counts: with low 2 and upper 2 on an axis, 2 < 2 is false and
// the axis passes.
bool BoxMeets(const Point& a, const Point& b, const Point& c, const Point& lower, const Point& upper)
{
    for (int k = 0; k < 3; ++k)
    {
        const float low = std::min({a[k], b[k], c[k]});
        const float high = std::max({a[k], b[k], c[k]});
        if (std::min(high, upper[k]) < std::max(low, lower[k]))
            return false;
    }
    return true;
}

} // namespace

bool BRep::make(const float* vertices, int vertexCount, const int* triangles, int triangleCount,
                const Point& lower, const Point& upper, float maximumDistance)
{
    // Emptied here and filled only after the loop below has checked every triangle, so a bad
    // index, even one far from the domain, leaves an empty b-rep and an input face count of 0.
    reserve(0, 0);
    m_error.clear();
    m_inputFaceCount = 0;
    const Point grow{{maximumDistance, maximumDistance, maximumDistance}};
    const Point low = lower - grow, high = upper + grow;
    std::vector<char> used(static_cast<std::size_t>(std::max(vertexCount, 0)), 0);
    std::vector<int> kept;
    for (int t = 0; t < triangleCount; ++t)
    {
        const int* tri = triangles + 3 * t;
        if (std::any_of(tri, tri + 3, [&](int v) { return v < 0 || v >= vertexCount; }))
        {
            std::ostringstream text;
            text << "Triangle " << t << " names a vertex that does not exist (vertex count " << vertexCount
                 << "): " << tri[0] << ", " << tri[1] << ", " << tri[2] << ".";
            m_error = text.str();
            return false;
        }
        const Point a = At(vertices, tri[0]), b = At(vertices, tri[1]), c = At(vertices, tri[2]);
        if (!IsProper(a, b, c) || !(Inside(a, low, high) || BoxMeets(a, b, c, low, high)))
            continue;
        kept.push_back(t);
        used[tri[0]] = used[tri[1]] = used[tri[2]] = 1;
    }
    const int usedCount = static_cast<int>(std::count(used.begin(), used.end(), 1));
    reserve(usedCount, static_cast<int>(kept.size()));
    std::vector<int> mapped(used.size(), kNull);
    for (int i = 0; i < vertexCount; ++i)
    {
        if (!used[i])
            continue;
        mapped[i] = getVertexCount();
        addVertex(At(vertices, i));
    }
    // Faces are numbered without the skipped triangles, so the input index t goes along as the
    // identifier the records report.
    for (int t : kept)
    {
        const int* tri = triangles + 3 * t;
        addFace(mapped[tri[0]], mapped[tri[1]], mapped[tri[2]], t);
    }
    // findOrAddHalfEdge indexes this table, so further faces need it sized again by reserve or
    // addVertex.
    std::vector<std::vector<int>>().swap(m_edgesByVertex);
    m_inputFaceCount = triangleCount;
    return true;
}

void BRep::reserve(int vertexCount, int faceCount)
{
    m_vertices.clear();
    m_adjacentEdges.clear();
    m_halfEdges.clear();
    m_halfEdgeFaces.clear();
    m_faces.clear();
    m_faceNormals.clear();
    m_faceIdentifiers.clear();
    m_vertices.reserve(vertexCount);
    m_adjacentEdges.reserve(vertexCount);
    // A closed surface has three half-edges per face; the tenth on top leaves room for the
    // faceless twins of open edges: 1000 faces reserve 3300.
    const std::size_t halfEdges = static_cast<std::size_t>(faceCount) * 33 / 10;
    m_halfEdges.reserve(halfEdges);
    m_halfEdgeFaces.reserve(halfEdges);
    m_faces.reserve(faceCount);
    m_faceNormals.reserve(faceCount);
    m_faceIdentifiers.reserve(faceCount);
    m_edgesByVertex.assign(static_cast<std::size_t>(vertexCount), {});
}

void BRep::addVertex(const Point& point)
{
    m_vertices.push_back(point);
    m_adjacentEdges.push_back(kNull);
    if (m_edgesByVertex.size() < m_vertices.size())
        m_edgesByVertex.resize(m_vertices.size());
}

// An edge is listed under its smaller end while one side is free. Face (1, 2, 3) adds half-edges 0
// (1 to 2) and 1 (2 to 1, no face); a neighbour asking for 2 to 1 searches list 1, finds 0, takes
// its twin 1 and strikes the edge off. The face that creates an edge gets the even half-edge,
// which is why makeEdge starts from 2k.
int BRep::findOrAddHalfEdge(int a, int b, int face)
{
    std::vector<int>& list = m_edgesByVertex[std::min(a, b)];
    int found = kNull;
    for (std::size_t e = 0; e < list.size(); ++e)
    {
        const int h = list[e];
        const int d = m_halfEdges[h] == std::make_pair(a, b) ? h : twin(h);
        if (m_halfEdges[d] != std::make_pair(a, b) || m_halfEdgeFaces[d] != kNull)
            continue;
        m_halfEdgeFaces[d] = face;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(e));
        found = d;
        break;
    }
    if (found == kNull)
    {
        // A new edge. It is offered for matching unless the same orientation is taken already (a
        // non-manifold or inconsistently oriented edge), which leaves the new edge open.
        const bool taken = std::any_of(list.begin(), list.end(),
                                       [&](int h) {
                                           return m_halfEdges[h] == std::make_pair(a, b) ||
                                                  m_halfEdges[twin(h)] == std::make_pair(a, b);
                                       });
        found = static_cast<int>(m_halfEdges.size());
        m_halfEdges.emplace_back(a, b);
        m_halfEdgeFaces.push_back(face);
        m_halfEdges.emplace_back(b, a);
        m_halfEdgeFaces.push_back(kNull);
        if (!taken)
            list.push_back(found);
    }
    // Each corner of a face starts one of its three half-edges, so every vertex of a face gets an
    // outgoing one for makeVertex to start from.
    if (m_adjacentEdges[a] == kNull)
        m_adjacentEdges[a] = found;
    return found;
}

void BRep::addFace(int i, int j, int k, int identifier)
{
    // Read before the push: this is the index the new face will get, and its half-edges store it
    // already.
    const int n = getFaceCount();
    const int h0 = findOrAddHalfEdge(i, j, n);
    const int h1 = findOrAddHalfEdge(j, k, n);
    const int h2 = findOrAddHalfEdge(k, i, n);
    m_faces.push_back({{h0, h1, h2}});
    m_faceIdentifiers.push_back(identifier);
    m_faceNormals.push_back(
        ads::normalized(ads::cross(m_vertices[k] - m_vertices[j], m_vertices[i] - m_vertices[j])));
}

Face BRep::makeFace(int j) const
{
    const ads::FixedArray<3, int>& f = m_faces[j];
    return Face(m_vertices[m_halfEdges[f[0]].first], m_vertices[m_halfEdges[f[1]].first],
                m_vertices[m_halfEdges[f[2]].first], m_faceNormals[j], m_faceIdentifiers[j]);
}

int BRep::makeEdge(int k, Edge& first, Edge& second) const
{
    const int f = m_halfEdgeFaces[2 * k], g = m_halfEdgeFaces[2 * k + 1];
    if (f == kNull)
        return 0;
    const auto [s, t] = m_halfEdges[2 * k];
    if (g != kNull)
    {
        first = Edge(m_vertices[s], m_vertices[t], m_faceNormals[f], m_faceNormals[g], m_faceIdentifiers[f]);
        return 1;
    }
    int third = s;
    for (int h : {m_faces[f][0], m_faces[f][1], m_faces[f][2]})
        for (int v : {m_halfEdges[h].first, m_halfEdges[h].second})
            if (v != s && v != t)
                third = v;
    const Segment line(m_vertices[s], m_vertices[t]);
    const Point projection =
        line.source + line.tangent * ads::dot(m_vertices[third] - line.source, line.tangent);
    // w points from the edge into the face at right angles to the edge, so -w points out past the
    // boundary. For edge (0,0,0) to (1,0,0) with third corner (0,1,0), n is (0,0,1) and -w is
    // (0,-1,0). The records pair -w with n and with -n, a quarter turn each; the second swaps the
    // ends as it flips the normal, which keeps ends and normals in the same handedness.
    const Point w = ads::normalized(m_vertices[third] - projection);
    const Point& n = m_faceNormals[f];
    first = Edge(m_vertices[s], m_vertices[t], n, -w, m_faceIdentifiers[f]);
    second = Edge(m_vertices[t], m_vertices[s], -n, -w, m_faceIdentifiers[f]);
    return 2;
}

// Circles vertex i: from an outgoing half-edge h to its face, to the half-edge p before h there,
// which ends at i, and on to p's twin, which leaves i again. In a face {h0, h1, h2}, h0 is
// preceded by h2. Reaching a side without a face means an open boundary, and the walk gives up.
bool BRep::makeVertex(int i, Vertex& record, std::vector<Point>& scratch) const
{
    const int start = m_adjacentEdges[i];
    if (start == kNull)
        return false;
    std::vector<Point> normals;
    scratch.clear();
    std::vector<int> visited;
    int h = start, lastFace = kNull;
    do
    {
        if (std::find(visited.begin(), visited.end(), h) != visited.end())
            return false;
        visited.push_back(h);
        const int e = m_halfEdgeFaces[h];
        if (e == kNull)
            return false;
        scratch.push_back(m_vertices[m_halfEdges[h].second]);
        normals.push_back(m_faceNormals[e]);
        lastFace = e;
        const ads::FixedArray<3, int>& face = m_faces[e];
        const int p = face[0] == h ? face[2] : (face[1] == h ? face[0] : face[1]);
        h = twin(p);
    } while (h != start);
    // Two faces lying back to back give only two neighbours, which span no solid corner.
    if (scratch.size() <= 2)
        return false;
    record = Vertex(m_vertices[i], scratch, normals, m_faceIdentifiers[lastFace]);
    return true;
}

// One edge without a partner is enough to answer false; an empty b-rep counts as closed.
bool BRep::isClosed() const
{
    return std::find(m_halfEdgeFaces.begin(), m_halfEdgeFaces.end(), kNull) == m_halfEdgeFaces.end();
}

void BRep::printInformation(std::ostream& out) const
{
    out << std::endl;
    out << "Number of vertices: " << m_vertices.size() << std::endl;
    out << "Number of edges:    " << m_halfEdges.size() / 2 << std::endl;
    out << "Number of faces:    " << m_faces.size() << std::endl;
    for (std::size_t i = 0; i < m_adjacentEdges.size(); ++i)
    {
        const int value = m_adjacentEdges[i];
        if (value < 0 || value >= static_cast<int>(m_halfEdges.size()))
            out << "Problem: _adjacent_edges[" << i << "] = " << value << std::endl;
    }
    out << (isClosed() ? "The surface is closed." : "The surface is not closed.") << std::endl;
}

} // namespace cpt
