#include "toolbox/SolveSemidefiniteSystem.h"

#include "toolbox/GslHandles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{

constexpr double kTolerance = 1e-10;

using Matrix3 = std::array<std::array<double, 3>, 3>;
using Vector3 = std::array<double, 3>;

// sum_k c_k v_k v_k' of the given vectors.
Matrix3 SumOfOuterProducts(const std::vector<std::pair<double, Vector3>>& terms)
{
    Matrix3 m{};
    for (const auto& [c, v] : terms)
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                m[r][k] += c * v[r] * v[k];
    return m;
}

// The least-norm solution of (sum_k c_k v_k v_k') x = b for mutually orthogonal v_k:
// sum_k v_k (v_k . b) / (c_k |v_k|^4).
Vector3 LeastNormSolution(const std::vector<std::pair<double, Vector3>>& terms, const Vector3& b)
{
    Vector3 x{};
    for (const auto& [c, v] : terms)
    {
        const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        const double vb = v[0] * b[0] + v[1] * b[1] + v[2] * b[2];
        for (int k = 0; k < 3; ++k)
            x[k] += v[k] * vb / (c * vv * vv);
    }
    return x;
}

TEST(SolveSemidefiniteSystemTest, GivesTheLeastNormSolutionOfDefiniteAndSemidefiniteSystems)
{
    const Vector3 u = {1, 2, 2}, v = {2, -2, 1}, nullDirection = {2, 1, -2};
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, Vector3>> terms;
        Vector3 b;
    };
    // u, v and nullDirection are orthogonal; in the semidefinite cases nullDirection spans the null space,
    // and a b with a part along it has no exact solution.
    const Case cases[] = {
        {"definite", {{1, u}, {2, v}, {3, nullDirection}}, {9, 0, 0}},
        {"semidefinite, b in the range", {{1, u}, {2, v}}, {3, 0, 3}},
        {"semidefinite, b off the range", {{1, u}, {2, v}}, {1, 2, -4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Matrix3 matrix = SumOfOuterProducts(c.terms);
        GslMatrixPtr a = MakeGslMatrix(3, 3);
        GslVectorPtr b = MakeGslVector(3);
        GslVectorPtr x = MakeGslVector(3);
        for (int r = 0; r < 3; ++r)
        {
            gsl_vector_set(b.get(), r, c.b[r]);
            for (int k = 0; k < 3; ++k)
                gsl_matrix_set(a.get(), r, k, matrix[r][k]);
        }
        ASSERT_TRUE(SolveSemidefiniteSystem(*a, *b, *x));
        const Vector3 expected = LeastNormSolution(c.terms, c.b);
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(expected[r], gsl_vector_get(x.get(), r), kTolerance) << "component " << r;
    }
}

} // namespace
