#pragma once

#include <vector>

class CMesh;

// Vertex positions and normals of a mesh in double precision, three values per vertex.
struct VertexArrays
{
    int count = 0;
    std::vector<double> positions; // x, y, z per vertex
    std::vector<double> normals;

    // Sets count to n and sizes both arrays to 3 n zeros.
    void Allocate(int n);

    // Allocate(vertex count), then the mesh's positions and vertex normals widened to double (normals 0
    // where the mesh has none yet).
    void FromMesh(const CMesh& mesh);
};
