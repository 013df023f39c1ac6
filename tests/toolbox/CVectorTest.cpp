/*
 * Checks the float vector and point types: memory layout, normalization, angles, products,
 * indexing and operators. The layout is settled at compile time by static assertions, the rest by
 * small cases with known results. Results that float represents exactly are compared for equality,
 * rounded ones within kTolerance, and vectors with NaN or infinite components through
 * SameComponents.
 */
#include "toolbox/CVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <random>

using Toolbox::CPoint;
using Toolbox::CVector;

namespace
{

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kTolerance = 1e-6f;

// Mesh arrays and file records read points and vectors as packed floats.
static_assert(offsetof(CVector<float>, x) == 0 && offsetof(CVector<float>, y) == 4 &&
              offsetof(CVector<float>, z) == 8);
static_assert(offsetof(CPoint<float>, x) == 0 && offsetof(CPoint<float>, y) == 4 &&
              offsetof(CPoint<float>, z) == 8);

// Equal component by component, NaN matching NaN.
bool SameComponents(const CVector<float>& a, const CVector<float>& b)
{
    for (int k = 0; k < 3; ++k)
    {
        if (!(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k]))))
            return false;
    }
    return true;
}

} // namespace

TEST(CVectorTest, NormalizeLeavesDegenerateVectorsAndScalesOthers)
{
    struct Case
    {
        const char* name;
        CVector<float> in;
        CVector<float> expected;
    };
    // Vectors without a usable length must come back unchanged. In the last case 1e-30 squared is
    // 1e-60, far below the smallest float, so the length is 0 and dividing by it would give
    // infinity.
    const Case cases[] = {
        {"Zero", {0, 0, 0}, {0, 0, 0}},
        {"ThreeFourFive", {3, 0, 4}, {0.6f, 0, 0.8f}},
        {"Negative", {0, -2, 0}, {0, -1, 0}},
        {"NaNComponent", {1, kNaN, 0}, {1, kNaN, 0}},
        {"InfiniteComponent", {kInf, 1, 0}, {kInf, 1, 0}},
        {"LengthUnderflowsToZero", {1e-30f, 0, 0}, {1e-30f, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVector<float> v = c.in;
        v.Normalize();
        // Differences with NaN, or between equal infinities, are NaN and never within a tolerance,
        // so these cases need the component-wise comparison.
        const bool finite =
            std::isfinite(c.expected.x) && std::isfinite(c.expected.y) && std::isfinite(c.expected.z);
        if (!finite)
        {
            EXPECT_TRUE(SameComponents(c.expected, v)) << v.x << " " << v.y << " " << v.z;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c.expected[k], v[k], kTolerance) << "component " << k;
    }
}

TEST(CVectorTest, NormalizeGivesUnitLengthAlongTheSameDirection)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    for (int i = 0; i < 100; ++i)
    {
        const CVector<float> original(coordinate(random), coordinate(random), coordinate(random));
        CVector<float> v = original;
        v.Normalize();
        EXPECT_NEAR(1.0f, v.Length(), kTolerance) << "vector " << i;
        // Unit length alone would also accept a flipped or turned vector; a cosine near 1 rules
        // that out.
        EXPECT_NEAR(1.0f, v.CosAngle(original), kTolerance) << "vector " << i;
    }
}

TEST(CVectorTest, CosAngleClampsRoundedQuotientsAndPassesNaN)
{
    // For (0.1, 0.1, 0.1) the unclamped quotient rounds to 1.00000012 in float.
    const CVector<float> v(0.1f, 0.1f, 0.1f);
    // The clamp is only exercised if the plain quotient really exceeds 1. This guards that
    // premise, which depends on float rounding.
    ASSERT_GT(v.Dot(v) / (v.Length() * v.Length()), 1.0f) << "the example no longer rounds above 1";
    EXPECT_EQ(1.0f, v.CosAngle(v));
    EXPECT_EQ(-1.0f, v.CosAngle(-v));

    EXPECT_NEAR(0.0f, CVector<float>(1, 0, 0).CosAngle(CVector<float>(0, 5, 0)), kTolerance);
    // The dot product is 1 and the lengths are 1 and 2, so the cosine is 0.5.
    EXPECT_NEAR(0.5f, CVector<float>(1, 0, 0).CosAngle(CVector<float>(1, std::sqrt(3.0f), 0)), kTolerance);
    // A zero length makes the quotient 0 / 0, and the clamp must let that NaN through instead of
    // turning it into a limit.
    EXPECT_TRUE(std::isnan(v.CosAngle(CVector<float>(0, 0, 0))));
    EXPECT_TRUE(std::isnan(CVector<float>(0, 0, 0).CosAngle(v)));
}

TEST(CVectorTest, CrossIsRightHandedAndMayAliasItsArguments)
{
    const CVector<float> ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
    EXPECT_EQ(ez, CrossProduct(ex, ey));
    EXPECT_EQ(ex, CrossProduct(ey, ez));
    EXPECT_EQ(ey, CrossProduct(ez, ex));
    EXPECT_EQ(-ez, CrossProduct(ey, ex));

    const CVector<float> a(1, 2, 3), b(-4, 5, 0.5f);
    // The components are (-14, -12.5, 13), all exact in float, so equality can be asked for.
    const CVector<float> expected(2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - -4 * 2);
    CVector<float> c = a;
    // The result is also an operand here. Storing x = -14 before y and z are computed would spoil
    // both, as they still need the old x of 1.
    c.Cross(c, b);
    EXPECT_EQ(expected, c);
    c = b;
    c.Cross(a, c);
    EXPECT_EQ(expected, c);
    EXPECT_NEAR(0.0f, expected.Dot(a), kTolerance);
    EXPECT_NEAR(0.0f, expected.Dot(b), kTolerance);
}

TEST(CVectorTest, TriangleNormalIsTwiceTheAreaAlongTheWinding)
{
    const CPoint<float> a(1, 1, 1), b(4, 1, 1), c(1, 5, 1);
    CVector<float> n;
    // The cross product of b - a = (3, 0, 0) and c - a = (0, 4, 0) is (0, 0, 12). It is not scaled
    // to unit length; swapping two corners flips its sign, and coinciding corners give the zero
    // vector.
    n.SetTriangleNormal(a, b, c);
    EXPECT_EQ(CVector<float>(0, 0, 12), n); // legs 3 and 4: area 6
    n.SetTriangleNormal(a, c, b);
    EXPECT_EQ(CVector<float>(0, 0, -12), n);
    n.SetTriangleNormal(a, a, b);
    EXPECT_EQ(CVector<float>(0, 0, 0), n);
}

TEST(CVectorTest, IndexOperatorMapsOneAndTwoAndEverythingElseToX)
{
    struct Case
    {
        int k;
        float expected;
    };
    const Case cases[] = {{-1, 10}, {0, 10}, {1, 20}, {2, 30}, {3, 10}, {100, 10}};
    CVector<float> v(10, 20, 30);
    CPoint<float> p(10, 20, 30);
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, v[c.k]) << "k = " << c.k;
        EXPECT_EQ(c.expected, p[c.k]) << "k = " << c.k;
    }
    v[2] = 7;
    // Writing follows the same mapping as reading, so an index of -5 changes x.
    p[-5] = 8;
    EXPECT_EQ(CVector<float>(10, 20, 7), v);
    EXPECT_EQ(CPoint<float>(8, 20, 30), p);
}

TEST(CVectorTest, ArithmeticOperators)
{
    // The operands are sums of powers of two, so these results carry no rounding and can be
    // compared exactly.
    const CVector<float> a(1, 2, 3), b(0.5f, -1, 4);
    EXPECT_EQ(CVector<float>(1.5f, 1, 7), a + b);
    EXPECT_EQ(CVector<float>(0.5f, 3, -1), a - b);
    EXPECT_EQ(CVector<float>(2, 4, 6), a * 2.0f);
    EXPECT_EQ(CVector<float>(2, 4, 6), 2.0f * a);
    EXPECT_EQ(CVector<float>(0.5f, 1, 1.5f), a / 2.0f);
    EXPECT_EQ(CVector<float>(-1, -2, -3), -a);
    EXPECT_EQ(14.0f, a.Dot(a));
    EXPECT_EQ(5.0f, CVector<float>(3, 0, 4).Length());
}
