/*
 * Checks the anchored least-squares solve from its parts up to the whole: first the weight of one
 * triangle corner, then the assembled matrix, then the solution. The matrix has one Laplacian row
 * per vertex of the front, followed by one row per anchor. A dense GSL solve of the same matrix
 * serves as the reference for the sparse result. Input that gives no solvable system has to be
 * refused with the output left as it was.
 */
#include "transfer/BlobLandmark.h"
#include "transfer/SolveAnchoredLeastSquares.h"

#include "TransferTestMeshes.h"

#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using OpenMesh::Vec3d;

TEST(SolveAnchoredLeastSquaresTest, LaplacianCornerWeights)
{
    struct Case
    {
        const char* name;
        Vec3d w;
        double expected; // NaN: only the sign is checked (negative)
    };
    // The edge runs from v to u and w is the corner facing it. The expected weights fit c / sqrt(1
    // - c), where c is the cosine of the angle at w. For "sharp" c is 0.99995, which would give
    // about 141; the expected 2.846 is the value at c = 0.9, so larger cosines are capped there. A
    // corner lying on v or u has no angle and weighs 0.
    const Vec3d v(0, 0, 0), u(1, 0, 0);
    const Case cases[] = {
        {"sharp", Vec3d(0.5, 100, 0), 0.9 / std::sqrt(0.1)},
        {"right", Vec3d(0.5, 0.5, 0), 0.0},
        {"obtuse", Vec3d(0.5, 0.1, 0), NAN},
        {"corner on v", Vec3d(0, 0, 0), 0.0},
        {"corner on u", Vec3d(1, 0, 0), 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double weight = LaplacianCornerWeight(c.w, v, u);
        if (std::isnan(c.expected))
            EXPECT_LT(weight, 0);
        else
            EXPECT_NEAR(c.expected, weight, 1e-12);
    }
    // Pins the capped value as a plain number, so the expression used in the table is itself
    // checked.
    EXPECT_NEAR(2.84605, 0.9 / std::sqrt(0.1), 1e-5);
    // With w halfway along the edge the angle is 180 degrees, the most negative weight: -1 /
    // sqrt(1 + 1).
    EXPECT_NEAR(-1 / std::sqrt(2.0), LaplacianCornerWeight(Vec3d(0.5, 0, 0), v, u), 1e-12) << "c = -1";
}

// A blob of the mesh with its one front (solve index = handle).
struct Blob
{
    BlobLandmark blob;
    std::map<int, int> indexMap;
    explicit Blob(const CMesh& mesh) { blob.InitialiseFromMeshes(mesh, mesh, indexMap, {1.0f}); }
    // at(0) throws if the mesh gave no front, so a broken setup stops the test instead of reading
    // past the end.
    const std::vector<int>& Front() const { return blob.GetFronts().at(0).vertices; }
};

// Solves the same least-squares problem densely (normal equations, GSL Cholesky).
std::vector<double> DenseSolve(const SparseMatrix& m, const std::vector<SmoothingAnchor>& anchors,
                               const std::vector<float>& weights)
{
    // The number of unknowns, which is also the index of the first anchor row. The matrix needs at
    // least a + anchors.size() rows, and weights needs an entry for every anchor.
    const int a = m.columns;
    gsl_matrix* dense = gsl_matrix_calloc(m.rows, a);
    for (int j = 0; j < a; ++j)
        for (int p = m.columnStarts[j]; p < m.columnStarts[j + 1]; ++p)
            gsl_matrix_set(dense, m.rowIndices[p], j, m.values[p]);
    gsl_matrix* normal = gsl_matrix_calloc(a, a);
    gsl_blas_dgemm(CblasTrans, CblasNoTrans, 1.0, dense, dense, 0.0, normal);
    // Factors in place: from here on normal holds the Cholesky factor, which serves all three
    // coordinates. The columns must be independent, since GSL's default error handler aborts on a
    // matrix that is not positive definite.
    gsl_linalg_cholesky_decomp1(normal);
    std::vector<double> result(3 * a);
    gsl_vector* b = gsl_vector_calloc(m.rows);
    gsl_vector* rhs = gsl_vector_alloc(a);
    gsl_vector* x = gsl_vector_alloc(a);
    for (int c = 0; c < 3; ++c)
    {
        // The first a entries of b stay 0 from the calloc, as the Laplacian rows aim at zero. The
        // anchor entries are overwritten for each coordinate, so b needs no clearing in between.
        for (std::size_t k = 0; k < anchors.size(); ++k)
            gsl_vector_set(b, a + k, weights[k] * anchors[k].target[c]);
        gsl_blas_dgemv(CblasTrans, 1.0, dense, b, 0.0, rhs);
        gsl_linalg_cholesky_solve(normal, rhs, x);
        // Coordinates are interleaved, x, y, z per vertex, to match the layout of the tested
        // output.
        for (int i = 0; i < a; ++i)
            result[3 * i + c] = gsl_vector_get(x, i);
    }
    gsl_vector_free(x);
    gsl_vector_free(rhs);
    gsl_vector_free(b);
    gsl_matrix_free(normal);
    gsl_matrix_free(dense);
    return result;
}

TEST(SolveAnchoredLeastSquaresTest, AgreesWithADenseSolve)
{
    const CMesh bumpy =
        MakeGridMesh(7, 1.0f, [](float x, float y) { return std::sin(x) * std::cos(0.7f * y); });
    Blob blob(bumpy);
    std::vector<SmoothingAnchor> anchors;
    std::vector<float> weights;
    // The four corners and the centre of the 7 x 7 grid. Vertex 24, for example, is pulled to
    // (2.4, 0.8, 0) with weight 0.74.
    for (int v : {0, 6, 24, 42, 48})
    {
        anchors.push_back({v, {v * 0.1, 2.0 - v * 0.05, v % 3 * 0.5}});
        weights.push_back(0.5f + v * 0.01f);
    }
    // Two Laplacian weights are given for a blob with one front: a longer list than needed must be
    // accepted.
    const AnchoredSolveWeights solveWeights{{2.0f, 99.0f}, weights};
    const auto m = BuildAnchoredSystem(solveWeights, blob.blob, blob.Front(), anchors);
    ASSERT_TRUE(m);
    // 7 x 7 = 49 unknowns, and 49 Laplacian rows plus 5 anchor rows make 54.
    EXPECT_EQ(49, m->columns);
    EXPECT_EQ(54, m->rows);
    std::vector<double> output;
    ASSERT_TRUE(SolveAnchoredLeastSquares(solveWeights, blob.blob, blob.Front(), anchors, output));
    // The reference starts from the matrix built above, so this compares the solving only; single
    // matrix entries are checked in BoundaryEdgesHaveOneCorner.
    const std::vector<double> dense = DenseSolve(*m, anchors, weights);
    ASSERT_EQ(dense.size(), output.size());
    for (std::size_t i = 0; i < dense.size(); ++i)
        EXPECT_NEAR(dense[i], output[i], 1e-9 * (1 + std::fabs(dense[i]))) << "entry " << i;
}

TEST(SolveAnchoredLeastSquaresTest, ClosedFrontBuildsAndBadInputAnswersFalse)
{
    const CMesh octahedron = MakeOctahedron();
    Blob blob(octahedron);
    const std::vector<SmoothingAnchor> anchors = {{0, {2, 0, 0}}, {1, {-2, 0, 0}}};
    const AnchoredSolveWeights weights{{1.0f}, {1.0f, 1.0f}};
    std::vector<double> output;
    EXPECT_TRUE(SolveAnchoredLeastSquares(weights, blob.blob, blob.Front(), anchors, output));
    // Six vertices with three coordinates each.
    EXPECT_EQ(18u, output.size());
    for (double value : output)
        EXPECT_TRUE(std::isfinite(value));

    struct Case
    {
        const char* name;
        AnchoredSolveWeights weights;
        std::vector<SmoothingAnchor> anchors;
        std::vector<int> front;
    };
    const std::vector<int> front = blob.Front();
    // Five unknowns leave 0 to 4 as valid columns, but vertex 5 is still a neighbour of vertices
    // in the front and would need column 5.
    const std::vector<int> partial(front.begin(), front.begin() + 5); // vertex 5 has index 5 = a
    // Each case replaces one argument of the successful call above, so a refusal can be traced to
    // that argument.
    const Case cases[] = {
        {"no anchors", weights, {}, front},
        {"zero anchor weights", {{1.0f}, {0.0f, 0.0f}}, anchors, front},
        {"neighbour index not below a", weights, anchors, partial},
        {"anchor on a vertex outside", weights, {{7, {0, 0, 0}}}, front},
        {"no Laplacian weight", {{}, {1.0f, 1.0f}}, anchors, front},
        {"too few anchor weights", {{1.0f}, {1.0f}}, anchors, front},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The marker value shows that a refused solve neither clears nor resizes the caller's
        // output.
        std::vector<double> untouched = {42};
        EXPECT_FALSE(SolveAnchoredLeastSquares(c.weights, blob.blob, c.front, c.anchors, untouched));
        EXPECT_EQ(std::vector<double>{42}, untouched);
    }
}

TEST(SolveAnchoredLeastSquaresTest, BoundaryEdgesHaveOneCorner)
{
    // One lopsided triangle: every edge is a boundary edge, so each weight is the single corner opposite.
    const Vec3d p0(0, 0, 0), p1(1, 0, 0), p2(0.3, 1, 0);
    const CMesh triangle = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0.3f, 1, 0}}, {{0, 1, 2}});
    Blob blob(triangle);
    const auto m = BuildAnchoredSystem({{2.0f}, {1.0f}}, blob.blob, blob.Front(), {{0, {0, 0, 0}}});
    ASSERT_TRUE(m);
    // Looks up one entry by scanning its column; a place that is not stored reads as 0.
    auto entry = [&m](int row, int column)
    {
        for (int p = m->columnStarts[column]; p < m->columnStarts[column + 1]; ++p)
            if (m->rowIndices[p] == row)
                return m->values[p];
        return 0.0;
    };
    // Edge 0-1 faces corner p2 and edge 0-2 faces corner p1.
    const double to1 = LaplacianCornerWeight(p2, p0, p1);
    const double to2 = LaplacianCornerWeight(p1, p0, p2);
    // The row is divided by its weight sum and scaled by the Laplacian weight 2, so the two
    // neighbours add up to 2 and cancel the -2 on the diagonal. The mesh was given 0.3f where p2
    // has the double 0.3, hence the tolerance of 1e-6.
    EXPECT_NEAR(2.0 * to1 / (to1 + to2), entry(0, 1), 1e-6);
    EXPECT_NEAR(2.0 * to2 / (to1 + to2), entry(0, 2), 1e-6);
    EXPECT_EQ(-2.0, entry(0, 0));
    // Three Laplacian rows come first, so the only anchor is row 3, with its weight 1 in the
    // column of vertex 0.
    EXPECT_EQ(1.0, entry(3, 0)) << "the anchor row";
}

TEST(SolveAnchoredLeastSquaresTest, AZeroWeightSumIsRefused)
{
    // Corners 1 and 2 coincide: both of vertex 0's corner angles see a zero-length side, so its weights
    // sum to 0 and its row cannot be normalised.
    const CMesh collapsed = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
    Blob blob(collapsed);
    const AnchoredSolveWeights weights{{1.0f}, {1.0f}};
    EXPECT_FALSE(BuildAnchoredSystem(weights, blob.blob, blob.Front(), {{0, {0, 0, 0}}}));
    std::vector<double> output;
    EXPECT_FALSE(SolveAnchoredLeastSquares(weights, blob.blob, blob.Front(), {{0, {0, 0, 0}}}, output));
}

} // namespace
