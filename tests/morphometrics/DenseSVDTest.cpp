/*
 * Exercises DenseSVD on fixed and random matrices, and the fixed-size SVD3x3 and the limits of
 * CDenseMatrix on their own. Each DenseSVD result is judged twice: the factors must satisfy the
 * defining properties of a decomposition, and the singular values must match known numbers or
 * those GSL computes. The properties are needed because singular vectors are not unique, so
 * factors from two libraries cannot be compared entry by entry.
 */
#include "morphometrics/CDenseMatrix.h"
#include "morphometrics/CMatrix3x3.h"
#include "morphometrics/DenseSVD.h"
#include "morphometrics/SVD3x3.h"
#include "platform/CComError.h"

#include <gsl/gsl_linalg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

// The values go in the storage order of Data(). std::copy does not check the target, so there must
// be no more than rows * cols of them.
CDenseMatrix Dense(std::uint32_t rows, std::uint32_t cols, std::vector<double> values)
{
    CDenseMatrix m(rows, cols);
    std::copy(values.begin(), values.end(), m.Data());
    return m;
}

// Seeding the generator from the argument repeats the same matrix on every run, so a failure can
// be reproduced.
CDenseMatrix Random(std::uint32_t rows, std::uint32_t cols, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1, 1);
    CDenseMatrix m(rows, cols);
    for (std::uint32_t i = 0; i < rows * cols; ++i)
        m.Data()[i] = value(random);
    return m;
}

// Checks shapes, decreasing non-negative values, orthonormal columns of U and rows of Vt, and that
// U diag(S) Vt gives back a.
void ExpectValidSvd(const CDenseMatrix& a, const CDenseMatrix& u, const CDenseMatrix& s,
                    const CDenseMatrix& vt, double tolerance)
{
    // A failed ASSERT returns from this helper only, before the loops index with wrong shapes; the
    // calling test carries on.
    const std::uint32_t m = a.GetRows();
    const std::uint32_t n = a.GetCols();
    // The decomposition is the thin one: a 2 x 4 input needs U 2 x 2, S 2 x 1 and Vt 2 x 4.
    const std::uint32_t k = std::min(m, n);
    ASSERT_EQ(m, u.GetRows());
    ASSERT_EQ(k, u.GetCols());
    ASSERT_EQ(k, s.GetRows());
    ASSERT_EQ(1u, s.GetCols());
    ASSERT_EQ(k, vt.GetRows());
    ASSERT_EQ(n, vt.GetCols());
    for (std::uint32_t i = 0; i < k; ++i)
    {
        EXPECT_GE(s.At(i, 0), 0.0);
        if (i > 0)
        {
            EXPECT_GE(s.At(i - 1, 0), s.At(i, 0));
        }
    }
    // Columns that belong to a zero singular value must be orthonormal too. The product below
    // multiplies them by 0, so only this check notices a bad one.
    for (std::uint32_t i = 0; i < k; ++i)
    {
        for (std::uint32_t j = 0; j < k; ++j)
        {
            double uu = 0;
            double vv = 0;
            for (std::uint32_t r = 0; r < m; ++r)
                uu += u.At(r, i) * u.At(r, j);
            for (std::uint32_t c = 0; c < n; ++c)
                vv += vt.At(i, c) * vt.At(j, c);
            EXPECT_NEAR(i == j ? 1.0 : 0.0, uu, tolerance) << "U columns " << i << ", " << j;
            EXPECT_NEAR(i == j ? 1.0 : 0.0, vv, tolerance) << "Vt rows " << i << ", " << j;
        }
    }
    for (std::uint32_t r = 0; r < m; ++r)
    {
        for (std::uint32_t c = 0; c < n; ++c)
        {
            double sum = 0;
            for (std::uint32_t i = 0; i < k; ++i)
                sum += u.At(r, i) * s.At(i, 0) * vt.At(i, c);
            EXPECT_NEAR(a.At(r, c), sum, tolerance) << "(" << r << ", " << c << ")";
        }
    }
}

// Gives the reference values in descending order, which lets callers compare them by index.
std::vector<double> GslSingularValues(const CDenseMatrix& a)
{
    const std::size_t m = a.GetRows();
    const std::size_t n = a.GetCols();
    // gsl_linalg_SV_decomp needs at least as many rows as columns. A wide matrix is loaded
    // transposed, 2 x 4 as 4 x 2, which leaves the singular values unchanged.
    const bool wide = m < n;
    gsl_matrix* work = gsl_matrix_alloc(wide ? n : m, wide ? m : n);
    for (std::size_t r = 0; r < m; ++r)
        for (std::size_t c = 0; c < n; ++c)
            gsl_matrix_set(work, wide ? c : r, wide ? r : c, a.At(r, c));
    const std::size_t k = std::min(m, n);
    gsl_matrix* v = gsl_matrix_alloc(k, k);
    gsl_vector* s = gsl_vector_alloc(k);
    gsl_vector* scratch = gsl_vector_alloc(k);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // the frees below also still run.
    EXPECT_EQ(GSL_SUCCESS, gsl_linalg_SV_decomp(work, v, s, scratch));
    // Reading data as a plain array works because gsl_vector_alloc makes vectors with stride 1.
    std::vector<double> values(s->data, s->data + k);
    gsl_vector_free(scratch);
    gsl_vector_free(s);
    gsl_matrix_free(v);
    gsl_matrix_free(work);
    return values;
}

} // namespace

TEST(DenseSVDTest, SmallCases)
{
    struct Case
    {
        const char* name;
        std::uint32_t rows, cols;
        std::vector<double> a;
        // Expected values, largest first; empty means GSL supplies them.
        std::vector<double> s;
    };
    // RankOne is the outer product of (1, 2, 3) with itself, so its one nonzero value is 1 + 4 + 9
    // = 14. Row gives the length of (3, 0, 4), which is 5. In NegativeDiagonal the -2 must come
    // out as 2, with the sign moved into U or Vt.
    const Case cases[] = {
        {"PermutedDiagonal", 3, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2}, {3, 2, 1}},
        {"NegativeDiagonal", 2, 2, {-2, 0, 0, 1}, {2, 1}},
        {"Zero", 2, 2, {0, 0, 0, 0}, {0, 0}},
        {"RankOne", 3, 3, {1, 2, 3, 2, 4, 6, 3, 6, 9}, {14, 0, 0}},
        {"ZeroDiagonalInside", 3, 3, {1, 1, 0, 0, 0, 1, 0, 0, 1}, {}},
        {"Tall", 4, 2, {1, 0, 0, 1, 1, 1, 0, 0}, {}},
        {"Wide", 2, 4, {1, 0, 1, 0, 0, 1, 1, 0}, {}},
        {"Row", 1, 3, {3, 0, 4}, {5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CDenseMatrix a = Dense(c.rows, c.cols, c.a);
        CDenseMatrix u;
        CDenseMatrix s;
        CDenseMatrix vt;
        ASSERT_TRUE(DenseSVD(a, u, s, vt));
        ExpectValidSvd(a, u, s, vt, 1e-12);
        const std::vector<double> expected = c.s.empty() ? GslSingularValues(a) : c.s;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(expected[i], s.At(static_cast<std::uint32_t>(i), 0), 1e-12) << "value " << i;
    }
}

TEST(DenseSVDTest, RandomMatricesAgreeWithGsl)
{
    // Square, tall and wide shapes, each filled from its own seed.
    const std::uint32_t shapes[][2] = {{3, 3}, {10, 10}, {40, 15}, {15, 40}, {100, 100}};
    unsigned seed = 1;
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(testing::Message() << shape[0] << " x " << shape[1]);
        const CDenseMatrix a = Random(shape[0], shape[1], seed++);
        CDenseMatrix u;
        CDenseMatrix s;
        CDenseMatrix vt;
        ASSERT_TRUE(DenseSVD(a, u, s, vt));
        // Rounding errors add up over longer sums, so the tolerance is wider than for the small
        // cases.
        ExpectValidSvd(a, u, s, vt, 1e-10);
        const std::vector<double> expected = GslSingularValues(a);
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(expected[i], s.At(static_cast<std::uint32_t>(i), 0), 1e-10) << "value " << i;
    }
}

TEST(DenseSVDTest, DenseMatrixChecksIndicesAndRefusesImpossibleSizes)
{
    CDenseMatrix m(2, 3);
    EXPECT_NO_THROW(m.At(1, 2));
    // Each pair is one past the end in a single dimension. Whether storage runs by rows or by
    // columns, one of them maps to an offset inside the 6 elements, so a check on the offset alone
    // would miss it.
    for (auto index : {std::pair<std::uint32_t, std::uint32_t>{2, 0}, {0, 3}})
    {
        try
        {
            m.At(index.first, index.second);
            ADD_FAILURE() << "no exception for (" << index.first << ", " << index.second << ")";
        }
        catch (const Platform::CComError& error)
        {
            EXPECT_EQ(Platform::kEInvalidArg, error.Error());
        }
    }
    try
    {
        // In 32 bits this element count would wrap round to 1 and the allocation would succeed.
        CDenseMatrix huge(0xFFFFFFFFu, 0xFFFFFFFFu);
        ADD_FAILURE() << "no exception for a matrix of 2^64 elements";
    }
    catch (const Platform::CComError& error)
    {
        EXPECT_EQ(Platform::kEOutOfMemory, error.Error());
    }
    // A zero dimension must leave no storage, even though the matrix held 6 elements before.
    m.Resize(2, 0, 1.0);
    EXPECT_EQ(nullptr, m.Data());
}

TEST(DenseSVDTest, Svd3x3SignsAndOrder)
{
    // Symmetric with eigenvalues 5, -1, 2 along the axes e0, e1, e2, turned about z by 30 degrees.
    const double c = std::cos(M_PI / 6);
    const double s = std::sin(M_PI / 6);
    CMatrix3x3 rotation;
    // The four entries not set here must already be zero from the constructor for this to be a
    // pure turn about z.
    rotation.At(0, 0) = c, rotation.At(0, 1) = -s, rotation.At(1, 0) = s, rotation.At(1, 1) = c;
    rotation.At(2, 2) = 1;
    CMatrix3x3 diagonal;
    diagonal.SetDiagonal(CVector3d(5, -1, 2));
    // a becomes rotation * diagonal * rt, with left holding the first product. Its diagonal is
    // 3.5, 0.5, 2, for example 5 * 0.75 - 1 * 0.25 = 3.5.
    CMatrix3x3 rt;
    CMatrix3x3 left;
    CMatrix3x3 a;
    rotation.Multiply(left, diagonal).Multiply(a, rotation.Transpose(rt));

    CMatrix3x3 u;
    CMatrix3x3 v;
    CVector3d values;
    // Unlike DenseSVD, SVD3x3 is expected to keep the sign of an eigenvalue, so -1 stays negative
    // and comes last.
    ASSERT_TRUE(SVD3x3(a, u, values, v));
    EXPECT_NEAR(5, values.x, 1e-12);
    EXPECT_NEAR(2, values.y, 1e-12);
    EXPECT_NEAR(-1, values.z, 1e-12);
    // v is already transposed. With the signs kept in values, u and v hold the same eigenvectors;
    // turning -1 into 1 would flip one row of v.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(u.At(r, k), v.At(k, r), 1e-12) << "V = U^T at (" << k << ", " << r << ")";

    // With three equal values any orthonormal basis is a valid answer, so only the values and the
    // product are checked, and these must be exact.
    CMatrix3x3 identity;
    identity.SetIdentity();
    ASSERT_TRUE(SVD3x3(identity, u, values, v));
    EXPECT_EQ(1.0, values.x);
    EXPECT_EQ(1.0, values.y);
    EXPECT_EQ(1.0, values.z);
    CMatrix3x3 product;
    diagonal.SetDiagonal(values);
    u.Multiply(left, diagonal).Multiply(product, v);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(r == k ? 1.0 : 0.0, product.At(r, k));
}
