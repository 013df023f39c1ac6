/*
 * Checks a 4x4 matrix of doubles: its storage order, product, determinant, adjugate and inverse.
 * The helpers fill matrices by row and column through At, so the cases read as on paper whatever
 * the storage order is. Hand-made cases have results that can be worked out, while random ones
 * test identities such as inverse times matrix. The random generators have fixed seeds, so a
 * failure can be repeated.
 */
#include "toolbox/CMatrix4x4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

namespace
{

constexpr double kTolerance = 1e-12;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A matrix from its rows as written on paper.
CMatrix4x4 FromRows(const double (&rows)[4][4])
{
    CMatrix4x4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.At(r, c) = rows[r][c];
    return m;
}

CMatrix4x4 Diagonal(double a, double b, double c, double d)
{
    return FromRows({{a, 0, 0, 0}, {0, b, 0, 0}, {0, 0, c, 0}, {0, 0, 0, d}});
}

// Random entries in [-1, 1] plus 4 on the diagonal: diagonally dominant, so well conditioned.
CMatrix4x4 RandomWellConditioned(std::mt19937& random)
{
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    CMatrix4x4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.At(r, c) = entry(random) + (r == c ? 4.0 : 0.0);
    return m;
}

// Serves both the adjugate test, where the scale is the determinant, and the inverse test, where
// it is 1.
void ExpectScaledIdentity(const CMatrix4x4& m, double scale, double tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(r == c ? scale : 0.0, m.At(r, c), tolerance) << "element (" << r << ", " << c << ")";
}

// Compares bytes because NaN is unequal to itself: a comparison by value could not show that a
// matrix with a NaN entry was left alone.
bool SameBits(const CMatrix4x4& a, const CMatrix4x4& b)
{
    return std::memcmp(a.GetData(), b.GetData(), 16 * sizeof(double)) == 0;
}

} // namespace

TEST(CMatrix4x4Test, StorageIsOpenGLColumnOrder)
{
    // Each entry is its own storage index, row + 4 * column: row 1, column 2 holds 9.
    CMatrix4x4 m = FromRows({{0, 4, 8, 12}, {1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}});
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i, m.GetData()[i]) << "entry " << i;

    // A translation by (1, 2, 3) as OpenGL stores it moves a point with w = 1.
    CMatrix4x4 translation;
    // Entries 12 to 14 are the top three rows of the last column, which w multiplies: x becomes 10
    // + 1 * 1 = 11.
    translation.GetData()[12] = 1;
    translation.GetData()[13] = 2;
    translation.GetData()[14] = 3;
    CMatrix4x4::Vector4 v{10, 20, 30, 1};
    translation.Transform(v);
    EXPECT_EQ((CMatrix4x4::Vector4{11, 22, 33, 1}), v);
}

TEST(CMatrix4x4Test, MultiplyOrderAndAliasing)
{
    const CMatrix4x4 a = FromRows({{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    const CMatrix4x4 b = FromRows({{1, 0, 0, 0}, {3, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    CMatrix4x4 ab;
    CMatrix4x4::Multiply(a, b, ab);
    // The top left entry is 1 * 1 + 2 * 3 = 7. The product b * a would have its 7 in the second
    // row and column instead, so a swapped order shows.
    EXPECT_EQ(FromRows({{7, 2, 0, 0}, {3, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), ab);
    CMatrix4x4 c = a;
    // The result is also the left factor, so no entry may be overwritten while it is still needed.
    CMatrix4x4::Multiply(c, b, c);
    EXPECT_EQ(ab, c);
}

TEST(CMatrix4x4Test, Determinant)
{
    struct Case
    {
        const char* name;
        CMatrix4x4 m;
        double expected;
    };
    const Case cases[] = {
        {"Identity", CMatrix4x4(), 1},
        {"Diagonal", Diagonal(2, 3, 4, 5), 120},
        {"RowSwap", FromRows({{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), -1},
        {"UpperTriangular", FromRows({{2, 7, -1, 3}, {0, -3, 5, 8}, {0, 0, 0.5, 9}, {0, 0, 0, 4}}), -12},
        {"Dense", FromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {2, 6, 4, 8}, {3, 1, 1, 2}}), 72},
        {"DuplicateRow", FromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 3, 4}, {3, 1, 1, 2}}), 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, c.m.Determinant(), kTolerance) << c.name;

    std::mt19937 random(11);
    const CMatrix4x4 a = RandomWellConditioned(random);
    const CMatrix4x4 b = RandomWellConditioned(random);
    CMatrix4x4 ab;
    CMatrix4x4::Multiply(a, b, ab);
    // The tolerance is relative because the diagonals are near 4: each determinant is around 4^4 =
    // 256 and their product around 65000, where rounding alone can exceed kTolerance.
    EXPECT_NEAR(a.Determinant() * b.Determinant(), ab.Determinant(), 1e-9 * std::abs(ab.Determinant()));
}

TEST(CMatrix4x4Test, MatrixTimesAdjugateIsDeterminantTimesIdentity)
{
    std::mt19937 random(3);
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        const CMatrix4x4 m = RandomWellConditioned(random);
        CMatrix4x4 adjugate, product;
        m.Adjugate(adjugate);
        CMatrix4x4::Multiply(m, adjugate, product);
        // This identity needs no division, so it tests the adjugate apart from Invert.
        ExpectScaledIdentity(product, m.Determinant(), 1e-10);
    }
}

TEST(CMatrix4x4Test, InverseTimesMatrixIsIdentity)
{
    CMatrix4x4 identity;
    ASSERT_TRUE(identity.Invert());
    EXPECT_EQ(CMatrix4x4(), identity);

    CMatrix4x4 diagonal = Diagonal(2, 4, -8, 0.5);
    ASSERT_TRUE(diagonal.Invert());
    // The entries and the determinant, -32, are powers of two, so the reciprocals are exact and no
    // tolerance is needed.
    EXPECT_EQ(Diagonal(0.5, 0.25, -0.125, 2), diagonal);

    std::mt19937 random(5);
    for (int i = 0; i < 50; ++i)
    {
        SCOPED_TRACE(i);
        const CMatrix4x4 m = RandomWellConditioned(random);
        CMatrix4x4 inverse = m;
        ASSERT_TRUE(inverse.Invert());
        CMatrix4x4 left, right;
        CMatrix4x4::Multiply(inverse, m, left);
        CMatrix4x4::Multiply(m, inverse, right);
        ExpectScaledIdentity(left, 1.0, kTolerance);
        ExpectScaledIdentity(right, 1.0, kTolerance);
    }
}

TEST(CMatrix4x4Test, InvertRefusesSingularAndNonFiniteMatricesAndKeepsThem)
{
    struct Case
    {
        const char* name;
        CMatrix4x4 m;
    };
    // The last singular case has a fourth column that is twice the second. The diagonal cases fail
    // by range: 1e-600 underflows to 0; 1 / 1e-310 exceeds the largest double; and with
    // determinant 1e-300 the reciprocal is still finite, but the inverse's first entry, 1e10 *
    // 1e300, is not.
    const Case cases[] = {
        {"Zero", Diagonal(0, 0, 0, 0)},
        {"ZeroRow", FromRows({{1, 2, 3, 4}, {0, 0, 0, 0}, {2, 6, 4, 8}, {3, 1, 1, 2}})},
        {"DuplicateRow", FromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 3, 4}, {3, 1, 1, 2}})},
        {"ColumnTwiceAnother", FromRows({{1, 2, 3, 4}, {5, 6, 7, 12}, {2, 6, 4, 12}, {3, 1, 1, 2}})},
        {"DeterminantUnderflows", Diagonal(1e-200, 1e-200, 1e-200, 1)},
        {"ReciprocalOverflows", Diagonal(1e-310, 1, 1, 1)},
        {"InverseEntryOverflows", Diagonal(1e-310, 1e10, 1, 1)},
        {"NaNEntry", FromRows({{1, 0, 0, 0}, {0, 1, kNaN, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}})},
        {"InfiniteEntry", FromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {kInf, 0, 0, 1}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMatrix4x4 m = c.m;
        EXPECT_FALSE(m.Invert());
        // A refused matrix must keep every bit, so a partly computed inverse may not be written
        // into it.
        EXPECT_TRUE(SameBits(c.m, m));
    }
}
