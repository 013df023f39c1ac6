/*
 * Smooths one front of a blob mesh by weighted linear least squares: each front vertex gives a
 * Laplacian row, each anchor a row pulling its vertex to a target, and the result minimises the
 * squared residuals of both. The matrix is collected as triplets, compressed by columns and
 * multiplied by its transpose, and that normal matrix is factored once for all three coordinates.
 * The mesh's solve indices choose the rows and columns, so they must number the front before any
 * call. Coordinates are kept one after the other during the solve and interleaved at the end.
 */
#include "transfer/SolveAnchoredLeastSquares.h"

#include "transfer/BlobMesh.h"
#include "transfer/CholeskyFactor.h"

#include <algorithm>
#include <cmath>

namespace
{

// Appends the Laplacian row of vertex v (solve index i) to the entries. False on a bad neighbour index
// or a weight sum that cannot be divided by.
bool AddLaplacianRow(const BlobMesh& mesh, OpenMesh::VertexHandle v, int i, int a, double lambda,
                     std::vector<SparseTriplet>& entries)
{
    // The weights are collected first because each is divided by their sum, known only after the
    // last neighbour. Nothing reaches entries when the vertex is rejected.
    std::vector<std::pair<int, double>> row;
    double sum = 0;
    const OpenMesh::Vec3d& pv = mesh.point(v);
    for (const OpenMesh::HalfedgeHandle h : mesh.voh_range(v))
    {
        const OpenMesh::VertexHandle u = mesh.to_vertex_handle(h);
        const int j = mesh.GetSolveIndex(u);
        if (j < 0 || j >= a)
            return false;
        const OpenMesh::Vec3d& pu = mesh.point(u);
        double w = 0;
        // A halfedge without a face (the boundary side) has no third corner on that side.
        if (!mesh.is_boundary(h))
            w += LaplacianCornerWeight(mesh.point(mesh.to_vertex_handle(mesh.next_halfedge_handle(h))), pv,
                                       pu);
        // In a triangle the halfedge after v-u ends at the corner facing that edge; the opposite
        // halfedge gives the same corner of the face on the other side.
        const OpenMesh::HalfedgeHandle o = mesh.opposite_halfedge_handle(h);
        if (!mesh.is_boundary(o))
            w += LaplacianCornerWeight(mesh.point(mesh.to_vertex_handle(mesh.next_halfedge_handle(o))), pv,
                                       pu);
        sum += w;
        row.emplace_back(j, w);
    }
    // A vertex without edges keeps only its diagonal entry; weights that cancel cannot be normalised.
    if (!row.empty() && (!std::isfinite(sum) || sum == 0))
        return false;
    // With lambda 2, weights 1 and 3 become 0.5 and 1.5, and the diagonal -2 brings the row's sum
    // to zero.
    for (const auto& [j, w] : row)
        entries.push_back({i, j, w * lambda / sum});
    entries.push_back({i, i, -lambda});
    return true;
}

} // namespace

double LaplacianCornerWeight(const OpenMesh::Vec3d& w, const OpenMesh::Vec3d& v, const OpenMesh::Vec3d& u)
{
    OpenMesh::Vec3d toV = v - w;
    OpenMesh::Vec3d toU = u - w;
    const double lengthV = toV.norm();
    const double lengthU = toU.norm();
    if (lengthV > 0)
        toV /= lengthV;
    if (lengthU > 0)
        toU /= lengthU;
    double c = OpenMesh::dot(toV, toU);
    // The clamp keeps 1 - c at 0.1 or more, so the root cannot reach zero. A cosine of 0.5 gives
    // 0.5 / sqrt(0.5) = 0.7071. A NaN passes through and is caught by the finite test on the row's
    // sum.
    if (c > 0.9)
        c = 0.9;
    return c / std::sqrt(1 - c);
}

std::unique_ptr<SparseMatrix> BuildAnchoredSystem(const AnchoredSolveWeights& weights, const BlobMesh& mesh,
                                                  const std::vector<int>& frontVertices,
                                                  const std::vector<SmoothingAnchor>& anchors)
{
    const int a = static_cast<int>(frontVertices.size());
    const int k = static_cast<int>(anchors.size());
    const int vertexCount = static_cast<int>(mesh.n_vertices());
    if (weights.laplacianWeights.empty() || weights.anchorWeights.size() < anchors.size())
        return nullptr;
    // Only the first Laplacian weight is read; it applies to the whole front.
    const double lambda = weights.laplacianWeights[0];
    try
    {
        std::vector<SparseTriplet> entries;
        // Room for a diagonal and seven neighbours per vertex on average; a denser front only
        // makes the vector grow.
        entries.reserve(8 * static_cast<std::size_t>(a) + k);
        for (const int handle : frontVertices)
        {
            if (handle < 0 || handle >= vertexCount)
                return nullptr;
            const OpenMesh::VertexHandle v = mesh.vertex_handle(handle);
            const int i = mesh.GetSolveIndex(v);
            if (i < 0 || i >= a || !AddLaplacianRow(mesh, v, i, a, lambda, entries))
                return nullptr;
        }
        for (int anchor = 0; anchor < k; ++anchor)
        {
            const int handle = anchors[anchor].vertex;
            if (handle < 0 || handle >= vertexCount)
                return nullptr;
            const int s = mesh.GetSolveIndex(mesh.vertex_handle(handle));
            if (s < 0 || s >= a)
                return nullptr;
            // Anchor rows follow the a Laplacian rows: with a = 5 the second anchor fills row 6.
            // Two anchors on one vertex keep separate rows, so both pull.
            entries.push_back({a + anchor, s, weights.anchorWeights[anchor]});
        }
        return SparseFromTriplets(entries, a + k, a, kSparseGeneral);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

bool SolveAnchoredLeastSquares(const AnchoredSolveWeights& weights, const BlobMesh& mesh,
                               const std::vector<int>& frontVertices,
                               const std::vector<SmoothingAnchor>& anchors, std::vector<double>& output)
{
    const int a = static_cast<int>(frontVertices.size());
    const int k = static_cast<int>(anchors.size());
    // Without anchors the normal matrix is singular (every Laplacian row sums to zero).
    if (k == 0)
        return false;
    std::unique_ptr<SparseMatrix> m = BuildAnchoredSystem(weights, mesh, frontVertices, anchors);
    if (!m)
        return false;
    std::unique_ptr<SparseMatrix> mt = TransposeSparse(*m);
    if (!mt)
        return false;
    // The Laplacian rows' targets: zero, or the rows applied to the current positions.
    std::vector<double> laplacians(3 * (static_cast<std::size_t>(a) + k), 0.0);
    if (weights.keepShape)
    {
        std::vector<double> current(static_cast<std::size_t>(a));
        for (int c = 0; c < 3; ++c)
        {
            // Column i receives the position of frontVertices[i], which is right only while the
            // solve indices follow the list order.
            for (int i = 0; i < a; ++i)
                current[i] = mesh.point(mesh.vertex_handle(frontVertices[i]))[c];
            SparseTimesVector(*m, current.data(), laplacians.data() + static_cast<std::size_t>(c) * (a + k));
        }
    }
    std::unique_ptr<SparseMatrix> n = MultiplySparse(*mt, *m);
    m.reset();
    if (!n)
        return false;
    CholeskyFactor factor;
    // A connected piece of the front that has edges but no anchor can shift freely, which leaves
    // the normal matrix singular even when other pieces are anchored.
    if (!factor.Factor(*n))
        return false;
    n.reset();
    try
    {
        std::vector<double> b(static_cast<std::size_t>(a) + k, 0.0);
        std::vector<double> rhs(3 * static_cast<std::size_t>(a));
        for (int c = 0; c < 3; ++c)
        {
            // Only the first a products are taken; the anchor part of b comes from the targets
            // below.
            std::copy_n(laplacians.begin() + static_cast<std::ptrdiff_t>(c) * (a + k), a, b.begin());
            // The target is scaled by the same weight as the row, so the weight sets the strength
            // of the pull and not its goal. The residual is squared: weight 3 counts nine times as
            // much as weight 1.
            for (int anchor = 0; anchor < k; ++anchor)
                b[a + anchor] =
                    static_cast<double>(weights.anchorWeights[anchor]) * anchors[anchor].target[c];
            SparseTimesVector(*mt, b.data(), rhs.data() + static_cast<std::size_t>(c) * a);
        }
        std::vector<double> solution(3 * static_cast<std::size_t>(a));
        if (!factor.Solve(rhs.data(), 3, solution.data()))
            return false;
        output.resize(3 * static_cast<std::size_t>(a));
        // With a = 4, the y of vertex 2 moves from solution[6] to output[7].
        for (int i = 0; i < a; ++i)
            for (int c = 0; c < 3; ++c)
                output[3 * i + c] = solution[static_cast<std::size_t>(c) * a + i];
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
