#pragma once

#include <vector>

class CMesh;

// Flags the vertices of mesh on an open rim: an end of an edge that only one triangle uses. Edges join
// positions, not vertex numbers, so the corners an STL file keeps apart at one place count as one vertex
// and a closed STL surface has no rim. Triangles with two corners at one place add no edge there.
// Out: rim - one flag per vertex (1 on a rim), replaced.
// Returns the number of rim vertices. Cost: n log n in the triangles.
int MarkRimVertices(const CMesh& mesh, std::vector<char>& rim);
