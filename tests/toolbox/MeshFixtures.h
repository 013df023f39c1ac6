#pragma once

#include "toolbox/CMesh.h"

#include <array>
#include <string>
#include <vector>

// Small meshes that show the faults of mesh algorithms. Every builder sets corners through TRI::SetCorner,
// so knots and triangles agree, and leaves the update pending.
namespace MeshFixtures
{

using Corners = std::array<int, 3>;

// A mesh of the given positions and triangles (a corner of -1 stays unset).
CMesh MakeMesh(const std::vector<Toolbox::CPoint<float>>& positions, const std::vector<Corners>& triangles,
               int updateMask = CMesh::kUpdateVertexNormals);

// The set triangles of mesh, each with three vertices of its own at its corners' positions (as STL meshes
// were read before their corners were joined, and as projects keep them): a mesh whose facets meet only
// at coincident vertices.
CMesh SeparateFacets(const CMesh& mesh, int updateMask = CMesh::kUpdateVertexNormals);

// One triangle in the plane z = 0: (0, 0, 0), (1, 0, 0), (0, 1, 0).
CMesh SingleTriangle(int updateMask = CMesh::kUpdateVertexNormals);

// A closed tetrahedron with outward faces.
CMesh Tetrahedron(int updateMask = CMesh::kUpdateVertexNormals);

// A closed octahedron with outward faces (vertices at distance 1 on the axes).
CMesh Octahedron(int updateMask = CMesh::kUpdateVertexNormals);

// A planar (z = 0) grid of n x n vertices spaced 1 apart, two triangles per cell; it has a boundary.
// Vertex (i, j) has index j * n + i.
CMesh FlatGrid(int n, int updateMask = CMesh::kUpdateVertexNormals);

// A grid of n x n vertices folded by 90 degrees along the column i == n / 2: z = 0 for i <= n / 2, and the
// rest rises along z.
CMesh FoldedGrid(int n, int updateMask = CMesh::kUpdateVertexNormals);

// Two triangles that share no vertex.
CMesh TwoDisjointTriangles(int updateMask = CMesh::kUpdateVertexNormals);

// The flat 3 x 3 grid plus a fourth-row triangle whose corner 2 is unset (-1).
CMesh GridWithUnsetCornerTriangle(int updateMask = CMesh::kUpdateVertexNormals);

// A single triangle plus a vertex (index 3) used by no triangle.
CMesh TriangleWithLooseVertex(int updateMask = CMesh::kUpdateVertexNormals);

// IsValid with its reason, for EXPECT_TRUE(...) << messages.
std::string ValidityReport(const CMesh& mesh);

} // namespace MeshFixtures
