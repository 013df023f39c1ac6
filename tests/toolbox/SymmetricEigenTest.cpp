/*
 * Tests the eigen decomposition of small symmetric float matrices, mostly through SymmetricEigen
 * and twice through JacobiEigen directly, to see its rotation count. Eigenvalues come back as an n
 * by 1 column, and column k of the vectors belongs to value k, in no sorted order. Results with a
 * known closed form are compared with numbers; random ones are checked by the defining equations
 * and against GSL. The last test covers inputs that must be refused.
 */
#include "toolbox/SymmetricEigen.h"

#include <gsl/gsl_eigen.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

// Float tolerances relative to the largest absolute eigenvalue (or 1 when that is smaller).
constexpr float kResidualTolerance = 2e-5f;
// Not multiplied by the scale: unit columns have dot products of 0 or 1 however large the matrix
// entries are.
constexpr float kOrthonormalTolerance = 2e-5f;
constexpr double kEigenvalueTolerance = 2e-5;

// Draws the upper triangle with the diagonal and mirrors each number, so the symmetry is exact and
// not merely within rounding. The generator is taken by reference and moves on, giving each call a
// new matrix.
MathMatrixBase<float> RandomSymmetric(int n, std::mt19937& random)
{
    std::uniform_real_distribution<float> entry(-10.0f, 10.0f);
    MathMatrixBase<float> m(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = r; c < n; ++c)
            m.At(r, c) = m.At(c, r) = entry(random);
    return m;
}

// Eigenvalues in ascending order by GSL in double precision.
std::vector<double> GslEigenvalues(const MathMatrixBase<float>& m)
{
    const int n = m.GetRows();
    // GSL works on a copy of its own because gsl_eigen_symmv overwrites the matrix it is given.
    gsl_matrix* a = gsl_matrix_alloc(n, n);
    gsl_matrix* vectors = gsl_matrix_alloc(n, n);
    gsl_vector* values = gsl_vector_alloc(n);
    gsl_eigen_symmv_workspace* workspace = gsl_eigen_symmv_alloc(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            gsl_matrix_set(a, r, c, m.GetValue(r, c));
    const int status = gsl_eigen_symmv(a, values, vectors, workspace);
    std::vector<double> result;
    // A failed solve leaves the result empty, which the caller notices by comparing its size with
    // n.
    if (status == GSL_SUCCESS)
    {
        for (int i = 0; i < n; ++i)
            result.push_back(gsl_vector_get(values, i));
        // gsl_eigen_symmv returns the values unordered.
        std::sort(result.begin(), result.end());
    }
    gsl_eigen_symmv_free(workspace);
    gsl_vector_free(values);
    gsl_matrix_free(vectors);
    gsl_matrix_free(a);
    return result;
}

// Takes the n by 1 column of eigenvalues. Values -12, 3 and 5 give 12, so a tolerance of 2e-5
// becomes 2.4e-4; the floor of 1 keeps the tolerance from shrinking to nothing for a zero matrix.
float Scale(const MathMatrixBase<float>& eigenvalues)
{
    float scale = 1.0f;
    for (int i = 0; i < eigenvalues.GetRows(); ++i)
        scale = std::max(scale, std::fabs(eigenvalues.GetValue(i, 0)));
    return scale;
}

// A v_k = lambda_k v_k for every column k, and the columns are orthonormal.
void ExpectEigenPairs(const MathMatrixBase<float>& a, const MathMatrixBase<float>& vectors,
                      const MathMatrixBase<float>& values)
{
    const int n = a.GetRows();
    // The shapes are asserted before any element is read. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    ASSERT_EQ(n, vectors.GetRows());
    ASSERT_EQ(n, vectors.GetCols());
    ASSERT_EQ(n, values.GetRows());
    ASSERT_EQ(1, values.GetCols());
    const float scale = Scale(values);
    for (int k = 0; k < n; ++k)
    {
        for (int i = 0; i < n; ++i)
        {
            // Component i of A times column k, to be compared with the same component of that
            // column times its eigenvalue.
            float av = 0.0f;
            for (int j = 0; j < n; ++j)
                av += a.GetValue(i, j) * vectors.GetValue(j, k);
            EXPECT_NEAR(values.GetValue(k, 0) * vectors.GetValue(i, k), av, kResidualTolerance * scale)
                << "row " << i << " of A v for eigenvector " << k;
        }
        // Starting at 0 includes l == k, which checks the length of the column, besides its right
        // angle to the others.
        for (int l = 0; l < n; ++l)
        {
            float dot = 0.0f;
            for (int i = 0; i < n; ++i)
                dot += vectors.GetValue(i, k) * vectors.GetValue(i, l);
            EXPECT_NEAR(k == l ? 1.0f : 0.0f, dot, kOrthonormalTolerance) << "columns " << k << " and " << l;
        }
    }
}

// Compares exactly, without a tolerance, since it is used to show that a matrix was not touched. A
// NaN element would fail even against itself, so neither matrix may hold one.
void ExpectSameMatrix(const MathMatrixBase<float>& expected, const MathMatrixBase<float>& actual)
{
    ASSERT_EQ(expected.GetRows(), actual.GetRows());
    ASSERT_EQ(expected.GetCols(), actual.GetCols());
    for (int r = 0; r < expected.GetRows(); ++r)
        for (int c = 0; c < expected.GetCols(); ++c)
            EXPECT_EQ(expected.GetValue(r, c), actual.GetValue(r, c)) << "element (" << r << ", " << c << ")";
}

} // namespace

TEST(SymmetricEigenTest, ZeroAndDiagonalMatricesConvergeAtOnceInPlace)
{
    struct Case
    {
        const char* name;
        int n;
        std::vector<float> diagonal;
    };
    const Case cases[] = {
        {"Zero3", 3, {0, 0, 0}},
        {"Zero4", 4, {0, 0, 0, 0}},
        {"Diagonal3Unsorted", 3, {3, -1, 2}},
        {"Diagonal4Repeated", 4, {5, 0.5f, 5, -7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MathMatrixBase<float> a(c.n, c.n);
        // Only the diagonal is written; the test counts on a new matrix holding zeros elsewhere.
        for (int i = 0; i < c.n; ++i)
            a.At(i, i) = c.diagonal[i];
        MathMatrixBase<float> vectors, values;
        ASSERT_TRUE(a.SymmetricEigen(vectors, values));
        ASSERT_EQ(c.n, values.GetRows());
        for (int i = 0; i < c.n; ++i)
        {
            // Values are expected in the order of the diagonal: 3, -1, 2 stays as it is, and the
            // vectors are exactly the identity. Sorting the results inside the solver would break
            // this.
            EXPECT_EQ(c.diagonal[i], values.GetValue(i, 0)) << "eigenvalue " << i;
            for (int k = 0; k < c.n; ++k)
                EXPECT_EQ(i == k ? 1.0f : 0.0f, vectors.GetValue(i, k))
                    << "element (" << i << ", " << k << ")";
        }

        // SymmetricEigen does not report the number of rotations, so the solver is run again on
        // one-based copies.
        COneBasedMatrix work = CopyToOneBasedMatrix(a);
        COneBasedMatrix v = AllocOneBasedMatrix(1, c.n, 1, c.n);
        std::vector<float> d;
        // Starts at -1 so that the expected 0 must have been written by the solver.
        int rotations = -1;
        ASSERT_TRUE(JacobiEigen(work, c.n, d, v, rotations));
        EXPECT_EQ(0, rotations);
    }
}

TEST(SymmetricEigenTest, OneRotationOfATwoByTwoMatrix)
{
    // h = 0 gives t = 1: one rotation by 45 degrees leaves the eigenvalues 1 and 3 in that order.
    const float values2[] = {2, 1, 1, 2};
    const MathMatrixBase<float> a(2, 2, values2);
    MathMatrixBase<float> vectors, values;
    ASSERT_TRUE(a.SymmetricEigen(vectors, values));
    EXPECT_EQ(1.0f, values.GetValue(0, 0));
    EXPECT_EQ(3.0f, values.GetValue(1, 0));
    // The columns are (c, -c) for eigenvalue 1 and (c, c) for 3. For example, A times (1, -1) is
    // (2 - 1, 1 - 2) = (1, -1). The signs are fixed here too, although the opposite ones would
    // also be eigenvectors.
    const float c = 1.0f / std::sqrt(2.0f);
    EXPECT_FLOAT_EQ(c, vectors.GetValue(0, 0));
    EXPECT_FLOAT_EQ(-c, vectors.GetValue(1, 0));
    EXPECT_FLOAT_EQ(c, vectors.GetValue(0, 1));
    EXPECT_FLOAT_EQ(c, vectors.GetValue(1, 1));

    COneBasedMatrix work = CopyToOneBasedMatrix(a);
    COneBasedMatrix v = AllocOneBasedMatrix(1, 2, 1, 2);
    std::vector<float> d;
    int rotations = 0;
    ASSERT_TRUE(JacobiEigen(work, 2, d, v, rotations));
    EXPECT_EQ(1, rotations);
    EXPECT_EQ(0.0f, work[1][2]) << "the element above the diagonal is rotated away";
    EXPECT_EQ(1.0f, work[2][1]) << "the lower triangle is kept";
}

TEST(SymmetricEigenTest, RandomSymmetricMatricesAgreeWithGsl)
{
    // One generator serves both sizes, so changing the number of 3 x 3 trials also changes the 4 x
    // 4 matrices.
    std::mt19937 random(2024);
    for (int n : {3, 4})
    {
        for (int trial = 0; trial < 25; ++trial)
        {
            SCOPED_TRACE(testing::Message() << n << " x " << n << ", trial " << trial);
            const MathMatrixBase<float> a = RandomSymmetric(n, random);
            // Taken before the solve, to show that the input survives it.
            const MathMatrixBase<float> original = a;
            MathMatrixBase<float> vectors, values;
            ASSERT_TRUE(a.SymmetricEigen(vectors, values));
            ExpectSameMatrix(original, a);
            ExpectEigenPairs(a, vectors, values);

            const std::vector<double> expected = GslEigenvalues(a);
            ASSERT_EQ(static_cast<std::size_t>(n), expected.size()) << "GSL failed";
            std::vector<double> actual;
            for (int i = 0; i < n; ++i)
                actual.push_back(values.GetValue(i, 0));
            // Sorted only for the comparison with GSL's ascending values; the pair check above
            // needs the solver's own order, in which value k matches column k.
            std::sort(actual.begin(), actual.end());
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(expected[i], actual[i], kEigenvalueTolerance * Scale(values))
                    << "eigenvalue " << i;
        }
    }
}

TEST(SymmetricEigenTest, RepeatedEigenvaluesStillGiveAnOrthonormalBasis)
{
    // ones(3) + I has the eigenvalues 1, 1 and 4.
    const float ones[] = {2, 1, 1, 1, 2, 1, 1, 1, 2};
    // For the double eigenvalue 1 any orthonormal pair in the plane at right angles to (1, 1, 1)
    // is correct, so the vectors are checked by their properties and not against fixed numbers.
    const MathMatrixBase<float> a(3, 3, ones);
    MathMatrixBase<float> vectors, values;
    ASSERT_TRUE(a.SymmetricEigen(vectors, values));
    ExpectEigenPairs(a, vectors, values);
}

TEST(SymmetricEigenTest, HornMatrixOfIdenticalPointSetsHasTheIdentityQuaternion)
{
    // A point set matched with itself has symmetric sums S_uv, so the first row and column vanish off the
    // diagonal and the largest eigenvalue is Sxx + Syy + Szz.
    const float sxx = 2, syy = 8, szz = 1, sxy = 0, sxz = 0, syz = -2;
    // With these sums the diagonal is 11, -7, 5, -9, and the only other nonzero elements are the
    // two 2 * syz = -4. The lower 3 x 3 block has eigenvalues -7 and about 6.06 and -10.06, so 11
    // is clearly the largest.
    const float horn[] = {sxx + syy + szz,
                          0,
                          0,
                          0, //
                          0,
                          sxx - syy - szz,
                          2 * sxy,
                          2 * sxz, //
                          0,
                          2 * sxy,
                          -sxx + syy - szz,
                          2 * syz, //
                          0,
                          2 * sxz,
                          2 * syz,
                          -sxx - syy + szz};
    const MathMatrixBase<float> a(4, 4, horn);
    MathMatrixBase<float> vectors, values;
    ASSERT_TRUE(a.SymmetricEigen(vectors, values));
    // The values are unsorted, so the largest has to be searched for.
    int largest = 0;
    for (int k = 1; k < 4; ++k)
    {
        if (values.GetValue(k, 0) > values.GetValue(largest, 0))
            largest = k;
    }
    EXPECT_FLOAT_EQ(sxx + syy + szz, values.GetValue(largest, 0));
    // An eigenvector's sign is free, hence the absolute value.
    EXPECT_FLOAT_EQ(1.0f, std::fabs(vectors.GetValue(0, largest)));
    // Exact zeros are expected: row and column 0 hold nothing to rotate away, and rotations among
    // the other three indices do not mix into them.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(0.0f, vectors.GetValue(i, largest)) << "component " << i;
}

TEST(SymmetricEigenTest, FailureLeavesTheOutputsUnchanged)
{
    // The earlier outputs are 1 x 1 and 2 x 1, shapes that no result for the cases below would
    // have, so a mere resize would show as well.
    const float previousValues[] = {9, 8};
    const MathMatrixBase<float> previousVectors(1, 1, previousValues);
    const MathMatrixBase<float> previousEigenvalues(2, 1, previousValues);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN stands at (0, 1) and (1, 0), keeping the layout symmetric. Any sum that includes it
    // is NaN and never equals zero, so the elements off the diagonal cannot be found to have
    // vanished.
    const float withNaN[] = {1, nan, 0, nan, 2, 1, 0, 1, 3};
    const float rectangle[] = {1, 2, 3, 4, 5, 6};
    struct Case
    {
        const char* name;
        MathMatrixBase<float> a;
    };
    const Case cases[] = {
        {"NeverConverges", MathMatrixBase<float>(3, 3, withNaN)},
        {"NotSquare", MathMatrixBase<float>(2, 3, rectangle)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MathMatrixBase<float> vectors = previousVectors;
        MathMatrixBase<float> values = previousEigenvalues;
        EXPECT_FALSE(c.a.SymmetricEigen(vectors, values));
        ExpectSameMatrix(previousVectors, vectors);
        ExpectSameMatrix(previousEigenvalues, values);
    }
}
