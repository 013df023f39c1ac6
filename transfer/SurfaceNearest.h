#pragma once

#include "transfer/KdTree.h"

#include "toolbox/CPoint.h"

class CMesh;

// Nearest points on a mesh's surface: the closest point on the triangles around the vertex nearest to the
// query (exact wherever the nearest vertex's triangles hold the nearest surface point, as on any surface
// whose triangles are not far longer than the query's distance from it). The mesh must outlive the
// object and keep its positions, its vertex normals current (VertexOneRing); queries are safe from
// several threads.
class SurfaceNearest
{
public:
    // Builds the kd-tree over the vertices and the mesh's vertex-to-triangle lists. Cost: O(n log n).
    explicit SurfaceNearest(const CMesh& mesh);

    // The nearest surface point to p; the nearest vertex where it has no triangle; p for an empty mesh.
    Toolbox::CPoint<float> Closest(const Toolbox::CPoint<float>& p) const;

private:
    const CMesh& m_mesh;
    KdTree m_tree;
};
