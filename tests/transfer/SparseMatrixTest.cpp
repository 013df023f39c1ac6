/*
 * Checks the compressed-column matrix operations and the Cholesky factor built on them. Small
 * random matrices are made in sparse and dense form together, so GSL or a plain loop gives the
 * expected result. Products of a transpose with its matrix then supply positive definite systems
 * for the factor tests. Those follow a factor through its states: analysed, factored, invalidated
 * and released, with an order of elimination that is found or given. Symmetric matrices store
 * their lower half only, which the helpers and comparisons have to allow for.
 */
#include "transfer/CholeskyFactor.h"
#include "transfer/SparseMatrix.h"

#include "platform/Random.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>

#include <gtest/gtest.h>

#include <numeric>

namespace
{

// A random general matrix with about a third of its entries set, and its dense copy.
std::unique_ptr<SparseMatrix> RandomMatrix(int rows, int columns, unsigned seed, gsl_matrix* dense)
{
    // The fixed seed makes a failing matrix come back on the next run. dense must already have the
    // size rows x columns; it is cleared first because callers pass it uninitialised and only the
    // chosen entries are written.
    Platform::CRandom15 random(seed);
    SparseColumnMaps maps(columns);
    gsl_matrix_set_zero(dense);
    for (int j = 0; j < columns; ++j)
        for (int i = 0; i < rows; ++i)
            if (random.Next() % 3 == 0)
            {
                const double value = random.Next() / 1000.0 - 16.0;
                maps[j][i] = value;
                gsl_matrix_set(dense, i, j, value);
            }
    return SparseFromColumnMaps(maps, rows, kSparseGeneral);
}

double Entry(const SparseMatrix& a, int row, int column)
{
    // A place without a stored entry reads as 0. For a matrix stored as its lower half that
    // includes everything above the diagonal, so callers must swap row and column there.
    for (int p = a.columnStarts[column]; p < a.columnStarts[column + 1]; ++p)
        if (a.rowIndices[p] == row)
            return a.values[p];
    return 0;
}

void ExpectAscendingRows(const SparseMatrix& a)
{
    // The strict comparison rules out repeated rows as well as wrong order. A failed ASSERT leaves
    // this helper only; the calling test goes on.
    for (int j = 0; j < a.columns; ++j)
        for (int p = a.columnStarts[j] + 1; p < a.columnStarts[j + 1]; ++p)
            ASSERT_LT(a.rowIndices[p - 1], a.rowIndices[p]) << "column " << j;
}

TEST(SparseMatrixTest, TransposeProductAndVectorAgreeWithDense)
{
    gsl_matrix* dense = gsl_matrix_alloc(9, 6);
    gsl_matrix* product = gsl_matrix_alloc(6, 6);
    const auto a = RandomMatrix(9, 6, 11, dense);
    ASSERT_TRUE(a);

    const auto t = TransposeSparse(*a);
    ASSERT_TRUE(t);
    EXPECT_EQ(6, t->rows);
    EXPECT_EQ(9, t->columns);
    EXPECT_EQ(kSparseGeneral, t->flags);
    ExpectAscendingRows(*t);
    // Transposing moves values without arithmetic, so they are compared exactly.
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(gsl_matrix_get(dense, i, j), Entry(*t, j, i));

    const auto n = MultiplySparse(*t, *a);
    ASSERT_TRUE(n);
    EXPECT_EQ(kSparseSymmetricLower, n->flags);
    ExpectAscendingRows(*n);
    // The dense product is full while the sparse one keeps its lower half, so the comparison below
    // expects 0 for places above the diagonal.
    gsl_blas_dgemm(CblasTrans, CblasNoTrans, 1.0, dense, dense, 0.0, product);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
        {
            const double stored = i >= j ? Entry(*n, i, j) : 0.0;
            EXPECT_NEAR(i >= j ? gsl_matrix_get(product, i, j) : 0.0, stored, 1e-9) << i << "," << j;
        }

    // y starts at 99 so that a product which adds to the vector, or skips a row, is noticed.
    std::vector<double> x = {1, -2, 3, 0.5, 0, 4}, y(9, 99.0);
    SparseTimesVector(*a, x.data(), y.data());
    for (int i = 0; i < 9; ++i)
    {
        double expected = 0;
        for (int j = 0; j < 6; ++j)
            expected += gsl_matrix_get(dense, i, j) * x[j];
        EXPECT_NEAR(expected, y[i], 1e-9);
    }
    gsl_matrix_free(product);
    gsl_matrix_free(dense);
}

TEST(SparseMatrixTest, EdgeFormsAndRefusals)
{
    // Four rows and three columns without one entry: the product must still write all four
    // results, replacing the 5.0 with 0.
    const auto empty = SparseFromColumnMaps(SparseColumnMaps(3), 4, kSparseGeneral);
    ASSERT_TRUE(empty);
    std::vector<double> x(3, 1.0), y(4, 5.0);
    SparseTimesVector(*empty, x.data(), y.data());
    EXPECT_EQ(std::vector<double>(4, 0.0), y);
    // With 4 rows the last valid row index is 3.
    EXPECT_FALSE(SparseFromColumnMaps(SparseColumnMaps{{{4, 1.0}}}, 4, kSparseGeneral)) << "row past the end";

    // Entries in any order; of two at the same place the later wins.
    std::vector<SparseTriplet> triplets = {{2, 1, 5.0}, {0, 1, 1.0}, {1, 0, 2.0}, {2, 1, 7.0}};
    // Column 0 gets row 1 with 2.0. Column 1 gets row 0 with 1.0 and row 2, where 7.0 replaces
    // 5.0. The columns thus start at 0 and 1, and the last start, 3, is the number of entries
    // kept.
    const auto fromTriplets = SparseFromTriplets(triplets, 3, 2, kSparseGeneral);
    ASSERT_TRUE(fromTriplets);
    EXPECT_EQ((std::vector<int>{0, 1, 3}), fromTriplets->columnStarts);
    EXPECT_EQ((std::vector<int>{1, 0, 2}), fromTriplets->rowIndices);
    EXPECT_EQ((std::vector<double>{2.0, 1.0, 7.0}), fromTriplets->values);
    std::vector<SparseTriplet> outside = {{3, 0, 1.0}};
    EXPECT_FALSE(SparseFromTriplets(outside, 3, 2, kSparseGeneral));

    // The lower half of the symmetric matrix with rows (2, 1) and (1, 3); each column maps a row
    // to its value.
    SparseColumnMaps lower(2);
    lower[0] = {{0, 2.0}, {1, 1.0}};
    lower[1] = {{1, 3.0}};
    const auto symmetric = SparseFromColumnMaps(lower, 2, kSparseSymmetricLower);
    // A symmetric matrix is its own transpose, so the stored half must come back unchanged and not
    // turned into an upper half.
    const auto copy = TransposeSparse(*symmetric);
    ASSERT_TRUE(copy);
    EXPECT_EQ(symmetric->values, copy->values);
    EXPECT_EQ(symmetric->rowIndices, copy->rowIndices);

    const auto general = SparseFromColumnMaps(lower, 2, kSparseGeneral);
    const auto wide = SparseFromColumnMaps(SparseColumnMaps(3), 2, kSparseGeneral);
    // 2 x 2 times 2 x 3 agrees in its inner sizes, but the 2 x 3 result is not square and so could
    // not be held as a symmetric lower half.
    EXPECT_FALSE(MultiplySparse(*general, *wide)) << "mismatched sizes";
    EXPECT_FALSE(MultiplySparse(*symmetric, *general)) << "symmetric left factor";
    EXPECT_FALSE(MultiplySparse(*general, *symmetric)) << "lower right factor";
    EXPECT_TRUE(MultiplySparse(*general, *general));
}

// The normal matrix of a random overdetermined system, positive definite.
std::unique_ptr<SparseMatrix> NormalMatrix(int n)
{
    // The dense copy is needed only because RandomMatrix writes to it. Three times as many rows as
    // columns make independent columns likely, which is what the product needs to be positive
    // definite; the fixed seed keeps the outcome the same on every run.
    gsl_matrix* dense = gsl_matrix_alloc(3 * n, n);
    auto a = RandomMatrix(3 * n, n, 5, dense);
    gsl_matrix_free(dense);
    return MultiplySparse(*TransposeSparse(*a), *a);
}

TEST(SparseMatrixTest, KeptFactorSolvesThreeRightHandSidesLikeThreeSingleSolves)
{
    const int n = 40;
    const auto normal = NormalMatrix(n);
    ASSERT_TRUE(normal);
    // The three right-hand sides lie one after another, side c from c * n on, and the solutions
    // are laid out the same way.
    std::vector<double> rhs(3 * n);
    for (int i = 0; i < 3 * n; ++i)
        rhs[i] = std::sin(0.3 * i) * 10;

    CholeskyFactor kept;
    ASSERT_TRUE(kept.Factor(*normal));
    // The diagonal alone takes n entries, so a larger count shows that off-diagonal ones are
    // counted too.
    EXPECT_GT(kept.GetFactorEntries(), n);
    std::vector<double> together(3 * n);
    ASSERT_TRUE(kept.Solve(rhs.data(), 3, together.data()));
    for (int c = 0; c < 3; ++c)
    {
        std::vector<double> single(n);
        ASSERT_TRUE(CholeskyFactor::FactorAndSolve(*normal, rhs.data() + c * n, single.data()));
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(single[i], together[c * n + i], 1e-9 * (1 + std::fabs(single[i])));
    }
    // The factor solves the system.
    std::vector<double> back(n);
    SparseMatrix full = *normal;
    // Multiplies the first solution back. Only the lower half is stored, so a place above the
    // diagonal is read from its mirror image.
    for (int i = 0; i < n; ++i)
    {
        double sum = 0;
        for (int j = 0; j < n; ++j)
            sum += (i >= j ? Entry(full, i, j) : Entry(full, j, i)) * together[j];
        EXPECT_NEAR(rhs[i], sum, 1e-8 * (1 + std::fabs(rhs[i])));
    }
    // After a release there is nothing to solve with, and Solve has to say so instead of using old
    // numbers.
    kept.Release();
    EXPECT_FALSE(kept.HasFactor());
    EXPECT_FALSE(kept.Solve(rhs.data(), 3, together.data()));
}

TEST(SparseMatrixTest, KeptOrderingRefactorsNewValuesOfTheSamePatternOnly)
{
    const int n = 40;
    const auto normal = NormalMatrix(n);
    std::vector<double> rhs(n);
    for (int i = 0; i < n; ++i)
        rhs[i] = std::cos(0.7 * i);
    CholeskyFactor factor;
    ASSERT_TRUE(factor.Factor(*normal));
    // Drops the numeric factor but keeps the analysis of the pattern, so the next Factor can start
    // from the known ordering.
    factor.Invalidate();
    std::vector<double> x(n);
    EXPECT_FALSE(factor.HasFactor());
    EXPECT_FALSE(factor.Solve(rhs.data(), 1, x.data()));
    EXPECT_TRUE(factor.HasAnalysisFor(*normal));

    // New values on the kept ordering give the solution of a fresh factorisation.
    SparseMatrix changed = *normal;
    // Raising the diagonal keeps the matrix positive definite and changes no index, so the pattern
    // still matches the kept analysis.
    for (int j = 0; j < n; ++j)
        changed.values[changed.columnStarts[j]] += 1.0 + j; // the diagonal comes first in each column
    std::vector<double> fresh(n);
    ASSERT_TRUE(CholeskyFactor::FactorAndSolve(changed, rhs.data(), fresh.data()));
    ASSERT_TRUE(factor.Factor(changed));
    ASSERT_TRUE(factor.Solve(rhs.data(), 1, x.data()));
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(fresh[i], x[i], 1e-12 * (1 + std::fabs(fresh[i])));

    // Another pattern gets an analysis of its own.
    const auto other = NormalMatrix(n - 10);
    // This system has 30 unknowns instead of 40, so the kept analysis cannot apply to it.
    EXPECT_FALSE(factor.HasAnalysisFor(*other));
    ASSERT_TRUE(factor.Factor(*other));
    EXPECT_TRUE(factor.HasAnalysisFor(*other));

    // Values that are not positive definite on a kept ordering are refused like any others.
    SparseMatrix indefinite = *other;
    // A negative diagonal entry alone rules out positive definiteness. The indices stay as they
    // are, so the failure comes from the values and not from the pattern.
    for (int j = 0; j < indefinite.columns; ++j)
        indefinite.values[indefinite.columnStarts[j]] = -1.0;
    factor.Invalidate();
    EXPECT_FALSE(factor.Factor(indefinite));
    EXPECT_FALSE(factor.HasFactor());
}

// An arrow: a dense first row and column on a definite diagonal. Eliminated first, the dense unknown fills
// the whole factor; eliminated last, it fills nothing.
std::unique_ptr<SparseMatrix> ArrowMatrix(int n)
{
    // Each diagonal entry outweighs the rest of its row, which makes the matrix positive definite:
    // for n = 30 the first row has 120 against 29 ones, and the other rows have at least 4 against
    // a single 1.
    SparseColumnMaps maps(n);
    for (int i = 0; i < n; ++i)
        maps[0][i] = i == 0 ? 4.0 * n : 1.0;
    for (int j = 1; j < n; ++j)
        maps[j][j] = 3.0 + j;
    return SparseFromColumnMaps(maps, n, kSparseSymmetricLower);
}

TEST(SparseMatrixTest, GivenOrdersAreFollowedKeptAndChecked)
{
    const int n = 30;
    const auto arrow = ArrowMatrix(n);
    std::vector<double> rhs(n), own(n), given(n);
    for (int i = 0; i < n; ++i)
        rhs[i] = std::sin(0.3 * i);
    // The reference solution uses the order the factor picks for itself.
    ASSERT_TRUE(CholeskyFactor::FactorAndSolve(*arrow, rhs.data(), own.data()));

    std::vector<int> denseFirst(n), denseLast(n);
    // Entry k of an order names the unknown eliminated at step k. denseFirst is 0, 1, ..., 29 and
    // denseLast is 1, 2, ..., 29, 0.
    std::iota(denseFirst.begin(), denseFirst.end(), 0);
    std::iota(denseLast.begin(), denseLast.end() - 1, 1);
    denseLast.back() = 0;
    CholeskyFactor factor;
    ASSERT_TRUE(factor.Factor(*arrow, denseFirst));
    // A completely filled lower triangle: 30 * 31 / 2 = 465 entries.
    EXPECT_EQ(factor.GetFactorEntries(), n * (n + 1) / 2);
    ASSERT_TRUE(factor.Factor(*arrow, denseLast));
    // No fill at all: 30 diagonal entries and the 29 of the dense row make 59.
    EXPECT_EQ(factor.GetFactorEntries(), 2 * n - 1);
    ASSERT_TRUE(factor.Solve(rhs.data(), 1, given.data()));
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(own[i], given[i], 1e-13 * (1 + std::fabs(own[i])));
    // The analysis is kept for this pattern with this order only.
    EXPECT_TRUE(factor.HasAnalysisFor(*arrow, denseLast));
    // Asking without an order does not match either: an analysis made for a given order is not
    // taken for one of the factor's own choice.
    EXPECT_FALSE(factor.HasAnalysisFor(*arrow, denseFirst));
    EXPECT_FALSE(factor.HasAnalysisFor(*arrow));

    // Orders that are no permutation of the unknowns are refused.
    std::vector<int> repeated = denseLast;
    // denseLast holds 4 and 5 at these places, so 5 now appears twice and 4 is missing while the
    // length is still right.
    repeated[3] = repeated[4];
    EXPECT_FALSE(factor.Factor(*arrow, repeated));
    EXPECT_FALSE(factor.Factor(*arrow, std::vector<int>(denseLast.begin(), denseLast.end() - 1)));
    std::vector<int> outside = denseLast;
    outside[0] = n;
    EXPECT_FALSE(factor.Factor(*arrow, outside));
    // The factor made with denseLast is gone as well: a refused Factor does not leave an earlier
    // one in use.
    EXPECT_FALSE(factor.HasFactor());

    // A found order of the arrow's pattern puts the dense unknown last.
    std::vector<int> found;
    ASSERT_TRUE(CholeskyFactor::FindOrder(*arrow, found));
    ASSERT_TRUE(factor.Factor(*arrow, found));
    EXPECT_EQ(factor.GetFactorEntries(), 2 * n - 1);
    // A general 3 x 2 matrix has no elimination order. found still holds the arrow's order at this
    // point, so the refusal must also empty it.
    EXPECT_FALSE(
        CholeskyFactor::FindOrder(*SparseFromColumnMaps(SparseColumnMaps(2), 3, kSparseGeneral), found));
    EXPECT_TRUE(found.empty());
}

TEST(SparseMatrixTest, FactorRefusesMatricesThatAreNotPositiveDefinite)
{
    // The diagonal is all ones, yet eliminating the first unknown leaves 1 - 2 * 2 = -3 as the
    // second pivot, so the fault shows only during the factorisation.
    SparseColumnMaps maps(3);
    maps[0] = {{0, 1.0}, {1, 2.0}};
    maps[1] = {{1, 1.0}};
    maps[2] = {{2, 1.0}};
    const auto indefinite = SparseFromColumnMaps(maps, 3, kSparseSymmetricLower);
    CholeskyFactor factor;
    EXPECT_FALSE(factor.Factor(*indefinite));
    EXPECT_FALSE(factor.HasFactor());

    // Here the second pivot is exactly 0, from 1 - 1 * 1: singular matrices are refused as well as
    // indefinite ones.
    SparseColumnMaps singularMaps(2);
    singularMaps[0] = {{0, 1.0}, {1, 1.0}};
    singularMaps[1] = {{1, 1.0}};
    std::vector<double> rhs = {1, 1}, x(2);
    EXPECT_FALSE(CholeskyFactor::FactorAndSolve(*SparseFromColumnMaps(singularMaps, 2, kSparseSymmetricLower),
                                                rhs.data(), x.data()));
    EXPECT_FALSE(factor.Factor(*SparseFromColumnMaps(maps, 3, kSparseGeneral))) << "not a symmetric matrix";
}

} // namespace
