#pragma once

#include <OpenMesh/Core/Geometry/VectorT.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

// Points and normals of the blob surface are three doubles.
struct Mesh3D_Traits : public OpenMesh::DefaultTraits
{
    typedef OpenMesh::VectorT<double, 3> Point;
    typedef OpenMesh::VectorT<double, 3> Normal;
};

using BlobKernel = OpenMesh::TriMesh_ArrayKernelT<Mesh3D_Traits>;

// The half-edge triangle mesh at the base of the blob surface classes. It keeps face and vertex normals,
// status flags and, per vertex, the solve index: the vertex's unknown in an anchored solve.
class BlobMesh : public BlobKernel
{
public:
    BlobMesh();
    ~BlobMesh() override;

    int GetSolveIndex(OpenMesh::VertexHandle v) const { return property(m_solveIndex, v); }
    void SetSolveIndex(OpenMesh::VertexHandle v, int index) { property(m_solveIndex, v) = index; }

private:
    OpenMesh::VPropHandleT<int> m_solveIndex;
};
