#pragma once

#include "fields/cpt/Edge.h"
#include "fields/cpt/Face.h"
#include "fields/cpt/Vertex.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace cpt
{

// The boundary representation of a triangle surface: vertices, half-edges in twin pairs (2k and 2k + 1
// are the two orientations of edge k) and faces. Only the triangles near the grid's domain enter it.
class BRep
{
public:
    static constexpr int kNull = -1;

    // Builds the b-rep from float triples and int triples. Keeps the triangles whose first vertex lies in
    // the domain grown by maximumDistance or whose bounding box meets it; leaves out triangles with a
    // non-finite corner, a repeated corner or zero area. Answers false with a message (error()) naming the
    // first triangle with a vertex index outside 0..vertexCount-1; the b-rep is then empty.
    bool make(const float* vertices, int vertexCount, const int* triangles, int triangleCount,
              const Point& lower, const Point& upper, float maximumDistance);

    // Empties every table and makes room for the counts.
    void reserve(int vertexCount, int faceCount);
    void addVertex(const Point& point);
    // The half-edge from a to b for the new face. A half-edge that another face uses already (inconsistent
    // orientation, or a third face on an edge) is not shared: the face gets an edge of its own that stays
    // open, so the surface there is treated as a boundary.
    int findOrAddHalfEdge(int a, int b, int face);
    void addFace(int i, int j, int k, int identifier);

    // Records of edge k: 1 for an edge between two faces (first), 2 for an open edge (first and second, one
    // per side, both with sign +1), 0 otherwise.
    int makeEdge(int k, Edge& first, Edge& second) const;
    // The record of vertex i; false for a vertex on an open boundary or one that cannot be walked around.
    bool makeVertex(int i, Vertex& record, std::vector<Point>& scratch) const;
    // The record of face j.
    Face makeFace(int j) const;

    // The vertex of corner c (0..2) of face j, and the vertices edge k joins (those makeEdge reads).
    int getFaceCorner(int j, int c) const { return m_halfEdges[m_faces[j][c]].first; }
    const std::pair<int, int>& getEdgeEnds(int k) const { return m_halfEdges[2 * k]; }

    int getVertexCount() const { return static_cast<int>(m_vertices.size()); }
    int getEdgeCount() const { return static_cast<int>(m_halfEdges.size() / 2); }
    int getFaceCount() const { return static_cast<int>(m_faces.size()); }
    int getInputFaceCount() const { return m_inputFaceCount; }
    const Point& getVertex(int i) const { return m_vertices[i]; }
    bool isClosed() const;
    const std::string& error() const { return m_error; }

    void printInformation(std::ostream& out) const;

private:
    static int twin(int h) { return (h & 1) ? h - 1 : h + 1; }

    std::vector<Point> m_vertices;
    std::vector<int> m_adjacentEdges;
    std::vector<std::vector<int>> m_edgesByVertex;
    std::vector<std::pair<int, int>> m_halfEdges;
    std::vector<int> m_halfEdgeFaces;
    std::vector<ads::FixedArray<3, int>> m_faces;
    std::vector<Point> m_faceNormals;
    std::vector<int> m_faceIdentifiers;
    int m_inputFaceCount = 0;
    std::string m_error;
};

} // namespace cpt
