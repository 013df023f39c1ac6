#pragma once

// Conversions between CMesh and OpenMesh's triangle mesh for benchmarks that compare with OpenMesh or
// use its tools, and Loop subdivision of a CMesh through them (also used by tests that need a finer scan).

#include "toolbox/CMesh.h"

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Subdivider/Uniform/LoopT.hh>

#include <vector>

using OpenMeshTriangles = OpenMesh::TriMesh_ArrayKernelT<>;

inline void ToOpenMesh(const CMesh& mesh, OpenMeshTriangles& out)
{
    std::vector<OpenMeshTriangles::VertexHandle> handles;
    handles.reserve(static_cast<std::size_t>(mesh.GetVertexCount()));
    for (const Toolbox::CPoint<float>& p : mesh.GetVertices())
        handles.push_back(out.add_vertex(OpenMeshTriangles::Point(p.x, p.y, p.z)));
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& triangle = mesh.GetTriangle(t);
        out.add_face(handles[triangle.GetVertex(0)], handles[triangle.GetVertex(1)],
                     handles[triangle.GetVertex(2)]);
    }
}

inline CMesh FromOpenMesh(const OpenMeshTriangles& mesh)
{
    CMesh out;
    out.Allocate(static_cast<int>(mesh.n_vertices()), static_cast<int>(mesh.n_faces()));
    for (const auto vertex : mesh.vertices())
    {
        const auto& p = mesh.point(vertex);
        out.GetVertex(vertex.idx()) = Toolbox::CPoint<float>(p[0], p[1], p[2]);
    }
    int t = 0;
    for (const auto face : mesh.faces())
    {
        int c = 0;
        for (const auto vertex : mesh.fv_range(face))
            out.GetTriangle(t).SetCorner(c++, &out.GetKnot(vertex.idx()));
        ++t;
    }
    return out;
}

// mesh after steps of Loop subdivision (each step four times the triangles, smoothed).
inline CMesh LoopSubdivided(const CMesh& mesh, int steps)
{
    OpenMeshTriangles refined;
    ToOpenMesh(mesh, refined);
    OpenMesh::Subdivider::Uniform::LoopT<OpenMeshTriangles> loop;
    loop.attach(refined);
    loop(static_cast<std::size_t>(steps));
    loop.detach();
    return FromOpenMesh(refined);
}
