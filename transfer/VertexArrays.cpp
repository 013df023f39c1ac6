/*
 * Copies a mesh into flat double arrays in which vertex i fills elements 3i to 3i + 2.
 */
#include "transfer/VertexArrays.h"

#include "toolbox/CMesh.h"

#include <algorithm>

void VertexArrays::Allocate(int n)
{
    // A negative n becomes 0 before the unsigned cast could make it huge.
    count = std::max(0, n);
    positions.assign(3 * static_cast<std::size_t>(count), 0.0);
    normals.assign(3 * static_cast<std::size_t>(count), 0.0);
}

void VertexArrays::FromMesh(const CMesh& mesh)
{
    Allocate(mesh.GetVertexCount());
    for (int i = 0; i < count; ++i)
    {
        const Toolbox::CPoint<float>& p = mesh.GetVertex(i);
        double* position = &positions[3 * static_cast<std::size_t>(i)];
        position[0] = p.x;
        position[1] = p.y;
        position[2] = p.z;
        // Vertices past the last normal keep the zeros from Allocate.
        if (i < mesh.GetVertexNormalCount())
        {
            const Toolbox::CVector<float>& n = mesh.GetVertexNormal(i);
            double* normal = &normals[3 * static_cast<std::size_t>(i)];
            normal[0] = n.x;
            normal[1] = n.y;
            normal[2] = n.z;
        }
    }
}
