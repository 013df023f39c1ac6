/*
 * Checks sums of monomials in x, y and z: their values, arithmetic, derivatives and the fixed
 * order of terms that coefficient lists rely on. Terms are compared by a key, the x exponent + 256
 * times the y exponent + 65536 times the z exponent, so x y has key 257. A polynomial without
 * terms evaluates to 1, not 0, which matters in the edge cases.
 */
#include "fields/CPolynomial.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Each row is a coefficient followed by the exponents of x, y and z, so {2, 2, 0, 1} is 2 x^2 z,
// which at (3, 5, 1) gives 18.
CPolynomial Make(std::initializer_list<std::array<float, 4>> terms)
{
    CPolynomial p;
    for (const auto& t : terms)
        p.AddTerm(t[0], static_cast<int>(t[1]), static_cast<int>(t[2]), static_cast<int>(t[3]));
    return p;
}
} // namespace

TEST(CPolynomialTest, EvaluatesTermsAndTheEmptyPolynomialAsOne)
{
    EXPECT_EQ(CPolynomial().Evaluate(3, 5, 1), 1.0f);
    EXPECT_EQ(Make({{2, 2, 0, 1}}).Evaluate(3, 5, 1), 18.0f);
    const CPolynomial p = Make({{1, 1, 1, 0}, {-2, 0, 0, 3}, {0.5f, 0, 0, 0}});
    EXPECT_FLOAT_EQ(p.Evaluate(2, 3, -1), 6 + 2 + 0.5f);
}

TEST(CPolynomialTest, MultiplyDivideAndAdd)
{
    const CPolynomial x3 = Make({{3, 1, 0, 0}});
    // Multiplying by 0 leaves no terms, hence the value 1 below; dividing by 0 leaves the
    // coefficients as they were.
    EXPECT_TRUE(x3.Multiply(0).IsEmpty());
    EXPECT_EQ(x3.Multiply(0).Evaluate(1, 1, 1), 1.0f);
    EXPECT_EQ(x3.Multiply(-1).GetTerm(0).coefficient, -3.0f);
    EXPECT_EQ(x3.Divide(0).GetTerm(0).coefficient, 3.0f);
    EXPECT_EQ(x3.Divide(4).GetTerm(0).coefficient, 0.75f);

    // The cancelled term stays with coefficient 0; if Add removed it, the polynomial would be
    // empty and evaluate to 1 instead of 0.
    const CPolynomial cancelled = x3.Add(Make({{-3, 1, 0, 0}}));
    ASSERT_EQ(cancelled.GetSize(), 1);
    EXPECT_EQ(cancelled.GetTerm(0).coefficient, 0.0f);
    EXPECT_EQ(cancelled.Evaluate(5, 5, 5), 0.0f);

    const CPolynomial sum = Make({{1, 1, 1, 0}, {1, 0, 0, 1}}).Add(Make({{1, 1, 1, 0}}));
    ASSERT_EQ(sum.GetSize(), 2);
    EXPECT_EQ(sum.GetTerm(0).Key(), 257u);
    EXPECT_EQ(sum.GetTerm(0).coefficient, 2.0f);
    EXPECT_EQ(sum.GetTerm(1).Key(), 65536u);
}

TEST(CPolynomialTest, DerivativesNameTheirSourceTermsAndMatchFiniteDifferences)
{
    std::vector<int> sources;
    // 7 z has no y and drops out, so sources lists only index 0, the term that 15 x y^2 came from.
    const CPolynomial dy = Make({{5, 1, 3, 0}, {7, 0, 0, 1}}).DifferentiateY(sources);
    ASSERT_EQ(dy.GetSize(), 1);
    EXPECT_EQ(dy.GetTerm(0).coefficient, 15.0f);
    EXPECT_EQ(dy.GetTerm(0).Key(), 1u + 256u * 2);
    EXPECT_EQ(sources, std::vector<int>{0});
    // sources still holds an entry from the call above, which this call must clear.
    EXPECT_TRUE(Make({{4, 0, 0, 0}}).DifferentiateX(sources).IsEmpty());
    EXPECT_TRUE(sources.empty());

    CPolynomial p;
    p.SetCoefficients({0.3f, -1, 2, 0.5f, 1.5f, -0.7f, 0.2f, 0.9f, -1.1f, 0.4f}, 2, 0);
    const float at[3] = {0.7f, -0.4f, 1.3f};
    const double h = 1e-3;
    for (int axis = 0; axis < 3; ++axis)
    {
        const CPolynomial d = axis == 0 ? p.DifferentiateX(sources)
                                        : (axis == 1 ? p.DifferentiateY(sources) : p.DifferentiateZ(sources));
        float plus[3] = {at[0], at[1], at[2]}, minus[3] = {at[0], at[1], at[2]};
        plus[axis] += static_cast<float>(h);
        minus[axis] -= static_cast<float>(h);
        // Divided by the step left after rounding to float rather than by 2h; for a quadratic the
        // central difference has no error but rounding.
        const double difference =
            (p.Evaluate(plus[0], plus[1], plus[2]) - p.Evaluate(minus[0], minus[1], minus[2])) /
            (plus[axis] - minus[axis]);
        EXPECT_NEAR(d.Evaluate(at[0], at[1], at[2]), difference, 2e-3) << "axis " << axis;
    }
}

TEST(CPolynomialTest, TermSetsHaveEveryMonomialUpToTheDegreeInOneOrder)
{
    CPolynomial one, two;
    one.SetDegree(1);
    two.SetDegree(2);
    ASSERT_EQ(one.GetSize(), 4);
    ASSERT_EQ(two.GetSize(), 10);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(one.GetTerm(i).Key(), two.GetTerm(i).Key());
    for (int i = 0; i < 10; ++i)
    {
        const auto& t = two.GetTerm(i);
        EXPECT_LE(t.ex + t.ey + t.ez, 2);
        EXPECT_EQ(t.coefficient, 0.0f);
        // Ten distinct keys of total degree at most 2 are all the monomials there are.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(two.GetTerm(j).Key(), t.Key());
    }
    CPolynomial p;
    p.SetCoefficients({1, 2, 3}, 1, 1); // drops the constant: x, y, z
    EXPECT_EQ(p.GetSize(), 3);
    EXPECT_EQ(p.Evaluate(1, 10, 100), 1 + 20 + 300.0f);
    p.RemoveFirstTerms(10);
    EXPECT_TRUE(p.IsEmpty());
    p.AppendTerms(two);
    // Appending p to itself must not double its ten terms.
    p.AppendTerms(p);
    EXPECT_EQ(p.GetSize(), 10);
}
