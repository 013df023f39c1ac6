#pragma once

// The volume a closed triangle mesh encloses, for tests of surfaces that must enclose what they should.
#include "toolbox/CMesh.h"

// The signed volume of the mesh (sum of its triangles' tetrahedra with the origin): positive when the
// triangles face out of a closed surface.
inline double SignedVolume(const CMesh& mesh)
{
    double volume = 0;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        const auto &a = mesh.GetVertex(tri.GetVertex(0)), &b = mesh.GetVertex(tri.GetVertex(1)),
                   &c = mesh.GetVertex(tri.GetVertex(2));
        volume += a.x * (double(b.y) * c.z - double(b.z) * c.y) - a.y * (double(b.x) * c.z - double(b.z) * c.x) +
                  a.z * (double(b.x) * c.y - double(b.y) * c.x);
    }
    return volume / 6;
}
