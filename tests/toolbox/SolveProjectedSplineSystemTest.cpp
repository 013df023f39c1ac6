// The projected Cholesky solve of the spline system against GSL's LU of the whole system, and the fits that
// use it (on all cores when large) against that LU.
#include "toolbox/SolveProjectedSplineSystem.h"

#include "toolbox/CSimplePointSet.h"
#include "toolbox/CThinPlateSpline.h"
#include "toolbox/blas/BlasThreads.h"

#include <gsl/gsl_linalg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace
{

using Point = Toolbox::CPoint<float>;

// Agreement of two double-precision solves of a well-conditioned system, relative to the largest value.
constexpr double kRelativeTolerance = 1e-9;

std::vector<Point> RandomPoints(int count, unsigned seed, bool flat)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::vector<Point> points;
    for (int i = 0; i < count; ++i)
    {
        // z is drawn even for flat points, so a seed gives the same x and y in both cases.
        const float x = coordinate(random), y = coordinate(random), z = coordinate(random);
        points.emplace_back(x, y, flat ? 0.0f : z);
    }
    return points;
}

// The square and the sine make this map non-affine; an affine one would be fitted by the affine
// rows alone and leave the kernel coefficients at zero.
std::vector<Point> Bent(const std::vector<Point>& points)
{
    std::vector<Point> bent;
    for (const Point& p : points)
        bent.emplace_back(p.x + 0.2f * p.y * p.y, p.y + 0.1f * std::sin(3 * p.x), p.z + 0.1f * p.x);
    return bent;
}

// The system of the spline's kind (m = dimensions + 1 affine rows) and its right-hand sides.
void FillSystem(const std::vector<Point>& control, const std::vector<Point>& targets, int dimensions,
                gsl_matrix& system, gsl_matrix& rhs)
{
    const int n = int(control.size());
    // The zeros left in the lower right m x m block and in the last m rows of the right-hand side
    // are part of the system: they state the side conditions on the kernel coefficients.
    gsl_matrix_set_zero(&system);
    gsl_matrix_set_zero(&rhs);
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            // Converted to double before subtracting, so that the difference is not rounded to
            // float.
            const double dx = double(control[i].x) - control[j].x, dy = double(control[i].y) - control[j].y,
                         dz = double(control[i].z) - control[j].z;
            const double s = dx * dx + dy * dy + dz * dz;
            // The kernel is r in 3-D and r² log r in 2-D, written with s = r² to save the root:
            // for r = 2, 0.5 * 4 * log 4 = 4 log 2, about 2.77. At s = 0 the logarithm is
            // infinite, so the limit 0 is set directly.
            gsl_matrix_set(&system, i, j,
                           dimensions == 3 ? std::sqrt(s) : (s > 0 ? 0.5 * s * std::log(s) : 0));
        }
        gsl_matrix_set(&system, i, n, 1);
        gsl_matrix_set(&system, n, i, 1);
        for (int k = 0; k < dimensions; ++k)
        {
            gsl_matrix_set(&system, i, n + 1 + k, control[i][k]);
            gsl_matrix_set(&system, n + 1 + k, i, control[i][k]);
            gsl_matrix_set(&rhs, i, k, targets[i][k]);
        }
    }
}

// A filled system of n random control points and its blocks as the projected solve takes them.
struct SplineSystem
{
    // The views are taken from matrices that are still unfilled. This works because a view shares
    // the matrix's storage, so what FillSystem writes in the body shows through them.
    SplineSystem(int n, unsigned seed, int dimensions)
        : control(RandomPoints(n, seed, dimensions == 2)),
          system(MakeGslMatrix(n + dimensions + 1, n + dimensions + 1)),
          rhs(MakeGslMatrix(n + dimensions + 1, dimensions)),
          kernel(gsl_matrix_submatrix(system.get(), 0, 0, n, n)),
          affine(gsl_matrix_const_submatrix(system.get(), 0, n, n, dimensions + 1)),
          targets(gsl_matrix_const_submatrix(rhs.get(), 0, 0, n, dimensions))
    {
        FillSystem(control, Bent(control), dimensions, *system, *rhs);
    }

    std::vector<Point> control;
    // Must stay declared before the views: members are initialised in order of declaration, and
    // the views point into these two matrices.
    GslMatrixPtr system, rhs;
    gsl_matrix_view kernel;
    gsl_matrix_const_view affine, targets;
};

// Overwrites the system with its LU factors, so a caller that still needs the matrix has to pass a
// copy.
GslMatrixPtr SolveByLu(gsl_matrix& system, const gsl_matrix& rhs)
{
    GslPermutationPtr permutation = MakeGslPermutation(system.size1);
    GslMatrixPtr solution = MakeGslMatrix(rhs.size1, rhs.size2);
    int signum = 0;
    EXPECT_EQ(gsl_linalg_LU_decomp(&system, permutation.get(), &signum), GSL_SUCCESS);
    for (std::size_t k = 0; k < rhs.size2; ++k)
    {
        gsl_vector_const_view column = gsl_matrix_const_column(&rhs, k);
        gsl_vector_view result = gsl_matrix_column(solution.get(), k);
        EXPECT_EQ(gsl_linalg_LU_solve(&system, permutation.get(), &column.vector, &result.vector),
                  GSL_SUCCESS);
    }
    return solution;
}

// The second matrix is the reference: its largest magnitude sets the scale of the allowed
// difference, so small entries are not held to a relative error of their own.
void ExpectClose(const gsl_matrix& a, const gsl_matrix& b)
{
    ASSERT_EQ(a.size1, b.size1);
    ASSERT_EQ(a.size2, b.size2);
    double largest = 0, difference = 0;
    for (std::size_t r = 0; r < a.size1; ++r)
        for (std::size_t c = 0; c < a.size2; ++c)
        {
            largest = std::max(largest, std::fabs(gsl_matrix_get(&b, r, c)));
            difference = std::max(difference, std::fabs(gsl_matrix_get(&a, r, c) - gsl_matrix_get(&b, r, c)));
        }
    EXPECT_LE(difference, kRelativeTolerance * largest);
}

TEST(SolveProjectedSplineSystemTest, EqualsTheLuOfTheWholeSystemForBothKernels)
{
    for (const int dimensions : {3, 2})
    {
        SCOPED_TRACE(dimensions);
        SplineSystem spline(300, 11, dimensions);
        // Copied before the lower triangle is spoiled below, as the LU needs the whole matrix and
        // destroys what it is given.
        GslMatrixPtr copy = MakeGslMatrix(spline.system->size1, spline.system->size2);
        gsl_matrix_memcpy(copy.get(), spline.system.get());
        const GslMatrixPtr expected = SolveByLu(*copy, *spline.rhs);
        // Only each row from the diagonal on is read: the fit fills no more of the kernel.
        for (std::size_t i = 0; i < spline.kernel.matrix.size1; ++i)
            for (std::size_t j = 0; j < i; ++j)
                gsl_matrix_set(&spline.kernel.matrix, i, j, std::nan(""));
        // The last argument is the sign that makes the projected kernel block positive definite,
        // as a Cholesky factorisation requires: -1 for r, +1 for r² log r.
        const GslMatrixPtr projected = SolveProjectedSplineSystem(
            spline.kernel.matrix, spline.affine.matrix, spline.targets.matrix, dimensions == 3 ? -1.0 : 1.0);
        ASSERT_TRUE(projected);
        ExpectClose(*projected, *expected);
    }
}

TEST(SolveProjectedSplineSystemTest, BendingMatrixIsTheTopLeftBlockOfTheInverse)
{
    const int n = 200;
    SplineSystem spline(n, 14, 3);
    // The LU works on its own copy because the views in spline still have to supply the original
    // blocks to ProjectedBendingMatrix.
    GslMatrixPtr lu = MakeGslMatrix(n + 4, n + 4), inverse = MakeGslMatrix(n + 4, n + 4);
    gsl_matrix_memcpy(lu.get(), spline.system.get());
    GslPermutationPtr permutation = MakeGslPermutation(n + 4);
    int signum = 0;
    ASSERT_EQ(gsl_linalg_LU_decomp(lu.get(), permutation.get(), &signum), GSL_SUCCESS);
    ASSERT_EQ(gsl_linalg_LU_invert(lu.get(), permutation.get(), inverse.get()), GSL_SUCCESS);
    GslMatrixPtr expected = MakeGslMatrix(n, n);
    gsl_matrix_const_view block = gsl_matrix_const_submatrix(inverse.get(), 0, 0, n, n);
    gsl_matrix_memcpy(expected.get(), &block.matrix);

    const GslMatrixPtr bending = ProjectedBendingMatrix(spline.kernel.matrix, spline.affine.matrix, -1.0);
    ASSERT_TRUE(bending);
    ExpectClose(*bending, *expected);
}

TEST(SolveProjectedSplineSystemTest, IndefiniteBlockIsRefusedForTheFallback)
{
    // The 3-D kernel's projected block is negative definite: asked for a positive definite one, both fail.
    SplineSystem spline(50, 12, 3);
    EXPECT_FALSE(
        SolveProjectedSplineSystem(spline.kernel.matrix, spline.affine.matrix, spline.targets.matrix, 1.0));
    // The kernel is handed over as a writable matrix, so the system is filled again rather than
    // relying on its contents after the refused solve.
    FillSystem(spline.control, Bent(spline.control), 3, *spline.system, *spline.rhs);
    EXPECT_FALSE(ProjectedBendingMatrix(spline.kernel.matrix, spline.affine.matrix, 1.0));
}

TEST(SolveProjectedSplineSystemTest, LargeFitOnAllCoresEqualsTheLuOfTheWholeSystem)
{
    // 1,200 points: the fit takes all cores when nothing else holds the BLAS.
    const int n = 1200;
    const std::vector<Point> control = RandomPoints(n, 13, false), targets = Bent(control);
    {
        // The braces end the probe before the fit starts, so the fit does not find the BLAS held
        // by this test.
        const CBlasUse probe(true);
        EXPECT_EQ(probe.IsWide(), std::thread::hardware_concurrency() > 1);
    }
    CThinPlateSpline spline;
    ASSERT_TRUE(spline.Fit(control, targets));
    GslMatrixPtr system = MakeGslMatrix(n + 4, n + 4), rhs = MakeGslMatrix(n + 4, 3);
    FillSystem(control, targets, 3, *system, *rhs);
    const GslMatrixPtr expected = SolveByLu(*system, *rhs);
    // The comparison also fixes the layout of the coefficients: n kernel rows, then the constant,
    // then x, y and z, with one column for each target coordinate.
    ExpectClose(*spline.GetCoefficients(), *expected);
}

TEST(SolveProjectedSplineSystemTest, NarrowUseWaitsForAWideOne)
{
    // Held in an optional so that it can be ended in the middle of the test, while the other
    // thread is waiting.
    std::optional<CBlasUse> wide(std::in_place, true);
    if (!wide->IsWide())
        GTEST_SKIP() << "one core";
    std::atomic<bool> started = false;
    std::thread other(
        [&]
        {
            const CBlasUse narrow(false);
            started = true;
        });
    // Gives the other thread time to get past its constructor if nothing holds it back. A slow
    // start of the thread cannot make this check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(started);
    // Has to come before the join: the other thread waits for this use to end, so joining first
    // would never return.
    wide.reset();
    other.join();
    EXPECT_TRUE(started);
    // A wide use asked for beside a narrow one stays on its calling thread.
    const CBlasUse narrow(false);
    // The wide request comes from another thread while this one holds its narrow use. It must
    // return at once without being wide, since waiting for the narrow use would block the join.
    std::thread([] { EXPECT_FALSE(CBlasUse(true).IsWide()); }).join();
}

} // namespace
