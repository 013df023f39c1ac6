#pragma once

class CMesh;

// The mean length of the mesh's edges: for every vertex, the distance to each distinct vertex that shares
// a triangle with it, summed and divided by the number of such pairs (each edge counts from both ends).
// 0 for a mesh without edges.
float AverageEdgeLength(const CMesh& mesh);
