/*
 * Tests MathMatrixBase for float and double: construction, copying, arithmetic, solving,
 * determinant and inversion. Small matrices are checked against results worked out by hand, and
 * seeded random ones against the LU routines of GSL. Solve and Determinant leave the matrix as it
 * is, while Transpose, MultiplyInPlace and Invert change the object itself, so tests that need the
 * input afterwards work on a copy.
 */
#include "toolbox/MathMatrixBase.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

TEST(MathMatrixBaseTest, ConstructorsFillZerosOrRowMajorValues)
{
    const MathMatrixBase<float> empty;
    EXPECT_EQ(0, empty.GetRows());
    EXPECT_EQ(0, empty.GetCols());

    const MathMatrixBase<float> zeros(2, 3);
    const float values[] = {1, 2, 3, 4, 5, 6};
    const MathMatrixBase<float> filled(2, 3, values);
    ASSERT_EQ(2, filled.GetRows());
    ASSERT_EQ(3, filled.GetCols());
    for (int r = 0; r < 2; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(0.0f, zeros.GetValue(r, c));
            // Row-major order: element (1, 0) is values[3], which is 4.
            EXPECT_EQ(values[r * 3 + c], filled.GetValue(r, c)) << "element (" << r << ", " << c << ")";
        }
    }
}

TEST(MathMatrixBaseTest, CopiesAreDeep)
{
    const double values[] = {1, 2, 3, 4};
    MathMatrixBase<double> original(2, 2, values);
    MathMatrixBase<double> copy(original);
    // Begins as 5 by 1, so the assignment has to change the shape as well as the values.
    MathMatrixBase<double> assigned(5, 1);
    assigned = original;
    // Each copy is changed at a different element, so a shared buffer would show up in the
    // original at that element.
    copy.At(0, 1) = -1;
    assigned.SetValue(1, 0, -2);
    EXPECT_EQ(2.0, original.GetValue(0, 1));
    EXPECT_EQ(3.0, original.GetValue(1, 0));
    EXPECT_EQ(2, assigned.GetRows());
    EXPECT_EQ(2, assigned.GetCols());
    EXPECT_EQ(4.0, assigned.GetValue(1, 1));

    // Self-assignment must keep the elements; an assignment that dropped its old storage before
    // copying would lose the -2.
    assigned = assigned;
    EXPECT_EQ(-2.0, assigned.GetValue(1, 0));
}

TEST(MathMatrixBaseTest, CopyOfAMatrixWithoutElementsIsZeroByZero)
{
    struct Case
    {
        const char* name;
        int rows, cols;
    };
    // A matrix with only one dimension of zero has no elements either, and its copy does not keep
    // the other dimension: 3 by 0 becomes 0 by 0.
    const Case cases[] = {{"ZeroByZero", 0, 0}, {"RowsWithoutColumns", 3, 0}, {"ColumnsWithoutRows", 0, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MathMatrixBase<float> source(c.rows, c.cols);
        // Starts with elements, so the zeros expected below prove that the assignment cleared the
        // old shape.
        MathMatrixBase<float> target(2, 2);
        target = source;
        EXPECT_EQ(0, target.GetRows());
        EXPECT_EQ(0, target.GetCols());
        const MathMatrixBase<float> copy(source);
        EXPECT_EQ(0, copy.GetRows());
        EXPECT_EQ(0, copy.GetCols());
    }
}

namespace
{

// Builds a matrix from a braced list in row-major order. The list must hold rows * cols values, as
// only its pointer is passed on. Its array ends with the calling expression, so the constructor
// has to copy the values.
template <typename T> MathMatrixBase<T> Matrix(int rows, int cols, std::initializer_list<T> values)
{
    return MathMatrixBase<T>(rows, cols, std::data(values));
}

// Compares sizes first, since the loops index both matrices by the expected size. A size mismatch
// ends only this helper, not the calling test. A tolerance of 0 demands equal values.
template <typename T>
void ExpectMatrixNear(const MathMatrixBase<T>& expected, const MathMatrixBase<T>& actual, double tolerance)
{
    ASSERT_EQ(expected.GetRows(), actual.GetRows());
    ASSERT_EQ(expected.GetCols(), actual.GetCols());
    for (int r = 0; r < expected.GetRows(); ++r)
        for (int c = 0; c < expected.GetCols(); ++c)
            EXPECT_NEAR(expected.GetValue(r, c), actual.GetValue(r, c), tolerance)
                << "(" << r << ", " << c << ")";
}

// Fills an n by n matrix row by row with values from -1 up to 1. The fixed seed makes each run
// repeat the same matrix, so a failure can be reproduced.
MathMatrixBase<double> RandomMatrix(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1, 1);
    MathMatrixBase<double> m(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            m.SetValue(r, c, value(random));
    return m;
}

} // namespace

TEST(MathMatrixBaseTest, TransposeMultiplyAddAndSubtract)
{
    MathMatrixBase<float> a = Matrix<float>(2, 3, {1, 2, 3, 4, 5, 6});
    const MathMatrixBase<float> column = Matrix<float>(3, 1, {1, 0, -1});
    // Row 0 gives 1*1 + 2*0 + 3*(-1) = -2 and row 1 gives 4 - 6 = -2. The two checks after the
    // product make sure that Multiply left both operands alone.
    const MathMatrixBase<float> product = a.Multiply(column);
    ExpectMatrixNear(Matrix<float>(2, 1, {-2, -2}), product, 0);
    ExpectMatrixNear(Matrix<float>(2, 3, {1, 2, 3, 4, 5, 6}), a, 0);
    ExpectMatrixNear(Matrix<float>(3, 1, {1, 0, -1}), column, 0);

    a.Transpose();
    ExpectMatrixNear(Matrix<float>(3, 2, {1, 4, 2, 5, 3, 6}), a, 0);
    // Multiplying from the right by this matrix swaps the two columns, so row (1, 4) becomes (4,
    // 1).
    a.MultiplyInPlace(Matrix<float>(2, 2, {0, 1, 1, 0}));
    ExpectMatrixNear(Matrix<float>(3, 2, {4, 1, 5, 2, 6, 3}), a, 0);

    ExpectMatrixNear(Matrix<float>(3, 2, {3, 0, 4, 1, 5, 2}), a.Subtract(CreateOnesMatrix(3, 2)), 0);
    const MathMatrixBase<double> d = Matrix<double>(1, 2, {1.5, -2});
    // The same object serves as both operands, so Add must cope with an argument that is the
    // matrix itself.
    ExpectMatrixNear(Matrix<double>(1, 2, {3, -4}), d.Add(d), 0);
    ExpectMatrixNear(Matrix<float>(2, 3, {1, 1, 1, 1, 1, 1}), CreateOnesMatrix(2, 3), 0);
}

TEST(MathMatrixBaseTest, SolvePivotsAndAnswersTheSignedDeterminant)
{
    struct Case
    {
        const char* name;
        std::vector<double> a;
        std::vector<double> b;
        std::vector<double> x;
        double det;
    };
    // OneSwap has a zero in the first pivot place, so elimination works only after exchanging
    // rows, and that exchange turns the determinant negative. Its equations read x[1] = 2 and x[0]
    // = 3. ThreeByThree expands to 1*1 - 1*(-2) + 1*(-2) = 1.
    const Case cases[] = {
        {"OneSwap", {0, 1, 1, 0}, {2, 3}, {3, 2}, -1},
        {"Diagonal", {2, 0, 0, 3}, {4, 9}, {2, 3}, 6},
        {"ThreeByThree", {1, 1, 1, -2, 1, 0, 2, 0, 1}, {3, -1, 3}, {1, 1, 1}, 1},
        // A zero pivot column answers exactly 0 and leaves x as it was.
        {"Singular", {1, 2, 2, 4}, {1, 1}, {7, 7}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.b.size());
        const MathMatrixBase<double> a(n, n, c.a.data());
        // The 7 matches the x expected for the singular case, which shows that Solve wrote nothing
        // there.
        std::vector<double> x(n, 7);
        EXPECT_NEAR(c.det, a.Solve(c.b.data(), x.data()), 1e-12);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(c.x[i], x[i], 1e-12) << "x[" << i << "]";
        EXPECT_NEAR(c.det, a.Determinant(), 1e-12);
    }
}

TEST(MathMatrixBaseTest, InvertAnswersTheInverseOrRefusesWithoutChange)
{
    MathMatrixBase<float> identity = Matrix<float>(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    ASSERT_TRUE(identity.Invert());
    ExpectMatrixNear(Matrix<float>(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), identity, 0);
    MathMatrixBase<float> diagonal = Matrix<float>(2, 2, {2, 0, 0, 4});
    ASSERT_TRUE(diagonal.Invert());
    // Halves and quarters are exact in binary, so no tolerance is needed.
    ExpectMatrixNear(Matrix<float>(2, 2, {0.5f, 0, 0, 0.25f}), diagonal, 0);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three kinds of refusal: dependent rows, all zeros, and a NaN, which must not pass as a
    // usable pivot.
    for (auto values :
         {std::vector<float>{1, 2, 2, 4}, std::vector<float>{0, 0, 0, 0}, std::vector<float>{nan, 1, 1, 1}})
    {
        MathMatrixBase<float> singular(2, 2, values.data());
        EXPECT_FALSE(singular.Invert());
        // Index i maps to row i / 2 and column i % 2. NaN never equals itself, so an unchanged NaN
        // needs its own test.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(singular.GetValue(i / 2, i % 2) == values[i] ||
                        (std::isnan(values[i]) && std::isnan(singular.GetValue(i / 2, i % 2))));
    }
}

TEST(MathMatrixBaseTest, RandomMatricesAgreeWithGslLu)
{
    for (int n : {3, 17, 60})
    {
        SCOPED_TRACE(n);
        const MathMatrixBase<double> a = RandomMatrix(n, 11u + n);
        gsl_matrix* lu = gsl_matrix_alloc(n, n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                gsl_matrix_set(lu, r, c, a.GetValue(r, c));
        gsl_permutation* permutation = gsl_permutation_alloc(n);
        int sign = 0;
        // Overwrites lu with both factors and records the row exchanges in permutation and sign.
        // The determinant, solve and inverse calls below all reuse these, so the factorisation
        // must come first.
        ASSERT_EQ(GSL_SUCCESS, gsl_linalg_LU_decomp(lu, permutation, &sign));
        const double gslDet = gsl_linalg_LU_det(lu, sign);
        // The tolerance is relative, because the size of a determinant varies greatly with n.
        EXPECT_NEAR(gslDet, a.Determinant(), 1e-10 * std::abs(gslDet));

        std::vector<double> b(n);
        for (int i = 0; i < n; ++i)
            b[i] = i - n / 2.0;
        // The view refers to the storage of b without copying it, so b must stay alive and
        // unresized while it is used.
        gsl_vector_view bView = gsl_vector_view_array(b.data(), n);
        gsl_vector* gslX = gsl_vector_alloc(n);
        ASSERT_EQ(GSL_SUCCESS, gsl_linalg_LU_solve(lu, permutation, &bView.vector, gslX));
        std::vector<double> x(n);
        EXPECT_NEAR(gslDet, a.Solve(b.data(), x.data()), 1e-10 * std::abs(gslDet));
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(gsl_vector_get(gslX, i), x[i], 1e-9) << "x[" << i << "]";

        gsl_matrix* gslInverse = gsl_matrix_alloc(n, n);
        ASSERT_EQ(GSL_SUCCESS, gsl_linalg_LU_invert(lu, permutation, gslInverse));
        // Inverted in single precision although the reference is in double, hence the far looser
        // tolerance below.
        MathMatrixBase<float> inverse(n, n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                inverse.SetValue(r, c, static_cast<float>(a.GetValue(r, c)));
        ASSERT_TRUE(inverse.Invert());
        // The largest absolute entry of the reference inverse scales the tolerance, so that small
        // entries are not held to a precision that float elimination cannot reach.
        double largest = 0;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                largest = std::max(largest, std::abs(gsl_matrix_get(gslInverse, r, c)));
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                EXPECT_NEAR(gsl_matrix_get(gslInverse, r, c), inverse.GetValue(r, c), 1e-3 * largest);
        gsl_matrix_free(gslInverse);
        gsl_vector_free(gslX);
        gsl_permutation_free(permutation);
        gsl_matrix_free(lu);
    }
}

// Column c of the inverse is the solution x of a * x = e, where e is 1 at place c and 0 elsewhere.
// The comparison is exact, so Invert must round just as Solve does; reordering the arithmetic in
// one of them alone can break this test.
TEST(MathMatrixBaseTest, InvertGivesExactlyTheNumbersOfOneSolvePerColumn)
{
    const int n = 20;
    const MathMatrixBase<double> random = RandomMatrix(n, 3);
    MathMatrixBase<float> a(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            a.SetValue(r, c, static_cast<float>(random.GetValue(r, c)));
    // Invert overwrites its matrix, and a is still needed for the solves below.
    MathMatrixBase<float> inverse(a);
    ASSERT_TRUE(inverse.Invert());
    std::vector<float> e(n);
    std::vector<float> x(n);
    for (int c = 0; c < n; ++c)
    {
        std::fill(e.begin(), e.end(), 0.0f);
        e[c] = 1;
        // Solve returns the determinant, and 0 would mean that x was not written and still held
        // the previous column.
        ASSERT_NE(0.0f, a.Solve(e.data(), x.data()));
        for (int r = 0; r < n; ++r)
            EXPECT_EQ(x[r], inverse.GetValue(r, c)) << "(" << r << ", " << c << ")";
    }
}
