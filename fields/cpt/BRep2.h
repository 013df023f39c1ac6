#pragma once

#include "fields/cpt/Element2.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace cpt2d
{

// The boundary representation of a curve of straight edges: every point is a vertex; an edge enters when
// the bounding box of its ends meets the domain grown by the maximum distance.
class BRep
{
public:
    // False, with the message in error(), for an edge naming a point outside 0..pointCount-1, or an edge with
    // a non-finite end.
    bool make(const double* points, int pointCount, const int* edges, int edgeCount, const Point& lower,
              const Point& upper, double maximumDistance);
    void reserve(int vertexCount, int edgeCount);
    void addVertex(const Point& point);
    int addEdge(int i, int j);
    // The records of vertex i: 1 for a vertex between two edges (a), 2 for an open end (a and b, one per
    // quarter-plane beyond it), 0 for a vertex without edges. Writes "checking i... " to the log.
    int makeVertexRecords(int i, Vertex& a, Vertex& b, std::ostream& log) const;
    Edge makeEdge(int k) const;

    int getVertexCount() const { return static_cast<int>(m_vertices.size()); }
    int getEdgeCount() const { return static_cast<int>(m_edges.size()); }
    bool isClosed() const;
    const std::string& error() const { return m_error; }
    void printInformation(std::ostream& out) const;

private:
    std::vector<Point> m_vertices;
    std::vector<std::pair<int, int>> m_adjacentEdges;
    std::vector<std::pair<int, int>> m_edges;
    std::vector<Point> m_tangents;
    std::vector<Point> m_normals;
    std::string m_error;
};

} // namespace cpt2d
