/*
 * Checks the matrix decompositions and the conversion to and from GSL matrices. Small diagonal
 * inputs are compared with results known by hand; random symmetric ones are checked by multiplying
 * the factors back together and by comparing the eigenvalues with the singular values. Sorting of
 * eigenpairs is tested on its own, with tagged columns that show where each one went.
 */
#include "morphometrics/ComputeSymmetricEigen.h"
#include "morphometrics/GslMatrixBridge.h"
#include "morphometrics/SingularValueDecomposition.h"
#include "toolbox/MathMatrixBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <random>

namespace
{

// For the small cases only; the random matrices, up to 25 by 25, are allowed 1e-10 for accumulated
// rounding.
constexpr double kTolerance = 1e-12;

MathMatrixBase<double> Diagonal(std::initializer_list<double> values)
{
    const int n = static_cast<int>(values.size());
    MathMatrixBase<double> m(n, n);
    int i = 0;
    for (double v : values)
        m.SetValue(i, i, v), ++i;
    return m;
}

// The size checks come first so that the loops never read outside the actual matrix. A failed
// ASSERT leaves only this helper, and the calling test goes on.
void ExpectNear(const MathMatrixBase<double>& expected, const MathMatrixBase<double>& actual,
                double tolerance)
{
    ASSERT_EQ(expected.GetRows(), actual.GetRows());
    ASSERT_EQ(expected.GetCols(), actual.GetCols());
    for (int r = 0; r < expected.GetRows(); ++r)
        for (int c = 0; c < expected.GetCols(); ++c)
            EXPECT_NEAR(expected.GetValue(r, c), actual.GetValue(r, c), tolerance)
                << "(" << r << ", " << c << ")";
}

// Draws the lower triangle with the diagonal and copies each value across, so the symmetry is
// exact: n = 3 takes six draws. The fixed seed makes a failure repeatable.
MathMatrixBase<double> RandomSymmetric(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1, 1);
    MathMatrixBase<double> m(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c <= r; ++c)
            m.SetValue(r, c, value(random)), m.SetValue(c, r, m.GetValue(r, c));
    return m;
}

} // namespace

TEST(MatrixDecompositionsTest, GslBridgeRoundTrips)
{
    const double values[] = {1, 2, 3, 4, 5, 6};
    const MathMatrixBase<double> m(2, 3, values);
    const GslMatrixPtr g = ToGslMatrix(m);
    ASSERT_TRUE(g);
    EXPECT_EQ(2u, g->size1);
    EXPECT_EQ(3u, g->size2);
    EXPECT_EQ(6.0, gsl_matrix_get(g.get(), 1, 2));
    // Starts with the wrong size on purpose: the copy back must reshape it to 2 by 3.
    MathMatrixBase<double> back(5, 5);
    FromGslMatrix(*g, back);
    ExpectNear(m, back, 0);
    // An empty matrix converts to a null pointer, so a caller has to test the result before
    // dereferencing it.
    EXPECT_FALSE(ToGslMatrix(MathMatrixBase<double>()));
}

TEST(MatrixDecompositionsTest, SvdAndInverseSquareRootOfSmallCases)
{
    MathMatrixBase<double> u;
    MathMatrixBase<double> s;
    MathMatrixBase<double> vt;
    ASSERT_TRUE(SingularValueDecomposition(Diagonal({3, 1}), u, s, vt));
    ExpectNear(Diagonal({3, 1}), s, kTolerance);
    // The third factor comes back already transposed, so the product needs no further transpose.
    ExpectNear(Diagonal({3, 1}), u.Multiply(s).Multiply(vt), kTolerance);

    MathMatrixBase<double> root;
    ASSERT_TRUE(InverseSquareRoot(Diagonal({4, 9}), root));
    // On a diagonal matrix the result is 1/sqrt of each entry: 4 gives 0.5 and 9 gives 1/3.
    ExpectNear(Diagonal({0.5, 1.0 / 3}), root, kTolerance);

    // Wider than tall, singular and empty inputs are refused and leave the outputs alone.
    MathMatrixBase<double> untouched = Diagonal({7});
    EXPECT_FALSE(SingularValueDecomposition(MathMatrixBase<double>(2, 3), u, untouched, vt));
    // The zero on the diagonal has no inverse square root, as 1/sqrt(0) is not finite.
    EXPECT_FALSE(InverseSquareRoot(Diagonal({1, 0}), untouched));
    EXPECT_FALSE(InverseSquareRoot(MathMatrixBase<double>(), untouched));
    ExpectNear(Diagonal({7}), untouched, 0);
}

TEST(MatrixDecompositionsTest, RandomSymmetricMatricesDecomposeConsistently)
{
    for (int n : {3, 8, 25})
    {
        SCOPED_TRACE(n);
        MathMatrixBase<double> a = RandomSymmetric(n, 5u + n);
        MathMatrixBase<double> values;
        MathMatrixBase<double> vectors;
        ASSERT_TRUE(ComputeSymmetricEigen(a, values, vectors));
        // Eigenvalues come as one column, largest first, with their signs counted.
        for (int k = 1; k < n; ++k)
            EXPECT_GE(values.GetValue(k - 1, 0), values.GetValue(k, 0));
        // A V = V diag(values).
        MathMatrixBase<double> scaled(vectors);
        // Scaling column c by eigenvalue c gives V diag(values) without building the diagonal
        // matrix. The comparison holds whichever sign each eigenvector was given.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                scaled.At(r, c) *= values.GetValue(c, 0);
        ExpectNear(scaled, a.Multiply(vectors), 1e-10);

        MathMatrixBase<double> u;
        MathMatrixBase<double> s;
        MathMatrixBase<double> vt;
        ASSERT_TRUE(SingularValueDecomposition(a, u, s, vt));
        ExpectNear(a, u.Multiply(s).Multiply(vt), 1e-10);
        // The singular values of a symmetric matrix are its eigenvalues' magnitudes.
        std::vector<double> magnitudes;
        for (int k = 0; k < n; ++k)
            magnitudes.push_back(std::abs(values.GetValue(k, 0)));
        // Taking magnitudes can break the descending order, so they are sorted again: 2, 1, -3
        // becomes 2, 1, 3 and then 3, 2, 1.
        std::sort(magnitudes.rbegin(), magnitudes.rend());
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(magnitudes[k], s.GetValue(k, k), 1e-10) << k;
    }
}

TEST(MatrixDecompositionsTest, SortEigenDescendingMovesColumnsAndKeepsTies)
{
    const double valueData[] = {1, 3, 1, 2};
    MathMatrixBase<double> values(4, 1, valueData);
    MathMatrixBase<double> vectors(4, 4);
    for (int c = 0; c < 4; ++c)
        vectors.SetValue(0, c, c); // column c is tagged c
    // The values 1, 3, 1, 2 become 3, 2, 1, 1, so the columns must arrive as 1, 3, 0, 2. Columns 0
    // and 2 share the value 1 and keep their order, which an unstable sort would not guarantee.
    SortEigenDescending(values, vectors);
    const double expectedValues[] = {3, 2, 1, 1};
    const double expectedTags[] = {1, 3, 0, 2};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(expectedValues[k], values.GetValue(k, 0));
        EXPECT_EQ(expectedTags[k], vectors.GetValue(0, k));
    }
}
