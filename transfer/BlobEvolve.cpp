/*
 * Rebuilds a half-edge surface from an indexed mesh, groups its vertices into a front, moves them
 * by least-squares solves and writes the result back. A build has to come before seeding, and
 * seeding before a solve, because the solve walks the fronts and does nothing while there are
 * none. Vertex handles equal mesh vertex indices after a build, and the solve index ties a vertex
 * to its three numbers in the solver's output.
 */
#include "transfer/BlobEvolve.h"

#include "transfer/AnchoredSolveWeights.h"
#include "transfer/SolveAnchoredLeastSquares.h"

#include "toolbox/CMesh.h"

#include <OpenMesh/Core/System/omstream.hh>

namespace
{

// Silences the kernel's error stream while triangles are inserted; a refused triangle is expected.
class QuietKernelErrors
{
public:
    // Remembers the stream's state, so that a stream that was already off stays off when the guard
    // ends.
    QuietKernelErrors() : m_wasEnabled(omerr().is_enabled()) { omerr().disable(); }
    ~QuietKernelErrors()
    {
        if (m_wasEnabled)
            omerr().enable();
    }

private:
    bool m_wasEnabled;
};

} // namespace

bool BlobEvolve::BuildFromMesh(const CMesh& mesh, std::map<int, int>& indexMap)
{
    clear();
    // The fronts store handles of the old vertices, so they have to go together with them.
    ClearFronts();
    indexMap.clear();
    const int n = mesh.GetVertexCount();
    const int t = mesh.GetTriangleCount();
    // Room for 3n edges suits a closed triangle surface, which has about three edges per vertex;
    // the kernel still grows if a mesh needs more.
    reserve(n, 3 * static_cast<std::size_t>(n), t);
    for (int i = 0; i < n; ++i)
    {
        const Toolbox::CPoint<float>& p = mesh.GetVertex(i);
        const OpenMesh::VertexHandle v = add_vertex(Point(p.x, p.y, p.z));
        if (i < mesh.GetVertexNormalCount())
        {
            const Toolbox::CVector<float>& normal = mesh.GetVertexNormal(i);
            set_normal(v, Normal(normal.x, normal.y, normal.z));
        }
        SetSolveIndex(v, i);
        ClearFrontOf(v);
        indexMap[i] = v.idx();
    }
    {
        // The inner block ends the silence right after the triangles, before the normals are
        // computed.
        QuietKernelErrors quiet;
        for (int f = 0; f < t; ++f)
        {
            const TRI& tri = mesh.GetTriangle(f);
            if (!tri.IsSet() || tri.GetVertex(0) >= n || tri.GetVertex(1) >= n || tri.GetVertex(2) >= n)
                continue;
            // Mesh indices serve directly as handles, because the loop above added the vertices in
            // order to an emptied kernel.
            add_face(vertex_handle(tri.GetVertex(0)), vertex_handle(tri.GetVertex(1)),
                     vertex_handle(tri.GetVertex(2)));
        }
    }
    ComputeVertexNormals(0);
    // The flag starts out true, so SeedFronts refuses to work until a build has cleared it here.
    m_seeded = false;
    return true;
}

bool BlobEvolve::SeedFronts()
{
    if (m_seeded)
        return false;
    const int front = NewFront();
    for (const OpenMesh::VertexHandle v : vertices())
        PushFront(v, front);
    m_seeded = true;
    return true;
}

bool BlobEvolve::SolveAnchored(const std::vector<SmoothingAnchor>& anchors,
                               const std::vector<float>& laplacianWeights,
                               const std::vector<float>& anchorWeights, bool keepShape)
{
    bool result = true;
    for (const Front& front : GetFronts())
    {
        if (!SolveFront(front, anchors, AnchoredSolveWeights{laplacianWeights, anchorWeights, keepShape}))
        {
            result = false;
            break;
        }
    }
    // Needed after a failure too, since fronts solved before the failing one have already moved.
    ComputeVertexNormals(0);
    return result;
}

bool BlobEvolve::SolveFront(const Front& front, const std::vector<SmoothingAnchor>& anchors,
                            const AnchoredSolveWeights& weights)
{
    const int a = static_cast<int>(front.vertices.size());
    if (a == 0)
        return true;
    // Numbers the unknowns by place in this front, replacing the indices of the build: the vertex
    // at place 2 owns output[6], output[7] and output[8].
    for (int k = 0; k < a; ++k)
        SetSolveIndex(vertex_handle(front.vertices[k]), k);
    std::vector<double> output;
    if (!SolveAnchoredLeastSquares(weights, *this, front.vertices, anchors, output))
        return false;
    // Positions are written only after the solver has succeeded, so a failed front is left
    // untouched.
    for (int k = 0; k < a; ++k)
        set_point(vertex_handle(front.vertices[k]),
                  Point(output[3 * k], output[3 * k + 1], output[3 * k + 2]));
    return true;
}

void BlobEvolve::ComputeFaceNormals()
{
    for (const OpenMesh::FaceHandle f : faces())
    {
        // The corners are read in separate statements to keep their order, which decides the side
        // the normal points to.
        auto corner = cfv_iter(f);
        const Point p0 = point(*corner);
        const Point p1 = point(*++corner);
        const Point p2 = point(*++corner);
        Normal normal = OpenMesh::cross(p1 - p0, p2 - p0);
        const double length = normal.norm();
        set_normal(f, length > 0 ? Normal(normal / length) : Normal(0, 0, 0));
    }
}

void BlobEvolve::ComputeVertexNormals(int kind)
{
    if (kind != 0)
        return;
    ComputeFaceNormals();
    for (const OpenMesh::VertexHandle v : vertices())
    {
        // Unit normals are summed, so a large face counts no more than a small one: faces facing
        // (0,0,1) and (1,0,0) give about (0.71,0,0.71). A vertex without faces gets zero.
        Normal sum(0, 0, 0);
        for (const OpenMesh::FaceHandle f : vf_range(v))
            sum += normal(f);
        const double length = sum.norm();
        set_normal(v, length > 0 ? Normal(sum / length) : sum);
    }
}

bool BlobEvolve::CopyPointsToMesh(CMesh& mesh, const std::map<int, int>& indexMap) const
{
    const int vertexCount = static_cast<int>(n_vertices());
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
    {
        const auto found = indexMap.find(i);
        // Mesh vertices that are missing from the map, or mapped to a handle outside the surface,
        // keep their position.
        if (found == indexMap.end() || found->second < 0 || found->second >= vertexCount)
            continue;
        const Point& p = point(vertex_handle(found->second));
        mesh.GetVertex(i) = Toolbox::CPoint<float>(static_cast<float>(p[0]), static_cast<float>(p[1]),
                                                   static_cast<float>(p[2]));
    }
    return true;
}
