/*
 * Solves a symmetric system by trying the fast Cholesky route first and falling back on
 * eigenvectors when that is refused. Both routes destroy the matrix they are given, so the
 * fallback works on a copy taken beforehand. Each writes to a temporary vector, which reaches x
 * only after one of them has succeeded.
 */
#include "toolbox/SolveSemidefiniteSystem.h"

#include "toolbox/GslHandles.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_eigen.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

constexpr double kMinimumReciprocalCondition = 1e-12;
constexpr double kRelativeEigenvalueCutoff = 1e-10;

bool IsFinite(const gsl_vector& v)
{
    for (std::size_t i = 0; i < v.size; ++i)
        if (!std::isfinite(gsl_vector_get(&v, i)))
            return false;
    return true;
}

// Cholesky solve of a (destroyed); false when a is not positive definite or badly conditioned.
bool SolveByCholesky(gsl_matrix& a, const gsl_vector& b, gsl_vector& x)
{
    const std::size_t n = a.size1;
    // The condition estimate needs 3n values of workspace.
    GslVectorPtr work = MakeGslVector(3 * n);
    if (!work || gsl_linalg_cholesky_decomp1(&a) != GSL_SUCCESS)
        return false;
    double rcond = 0;
    // Written as a negated comparison so that a NaN estimate is refused too.
    if (gsl_linalg_cholesky_rcond(&a, &rcond, work.get()) != GSL_SUCCESS ||
        !(rcond > kMinimumReciprocalCondition))
        return false;
    return gsl_linalg_cholesky_solve(&a, &b, &x) == GSL_SUCCESS && IsFinite(x);
}

// x = sum over the eigenpairs (l, e) of a with l above the cutoff of (e . b / l) e; a is destroyed.
bool SolveByEigenvectors(gsl_matrix& a, const gsl_vector& b, gsl_vector& x)
{
    const std::size_t n = a.size1;
    GslVectorPtr values = MakeGslVector(n);
    GslMatrixPtr vectors = MakeGslMatrix(n, n);
    std::unique_ptr<gsl_eigen_symmv_workspace, void (*)(gsl_eigen_symmv_workspace*)> workspace(
        gsl_eigen_symmv_alloc(n), gsl_eigen_symmv_free);
    if (!values || !vectors || !workspace)
        return false;
    if (gsl_eigen_symmv(&a, values.get(), vectors.get(), workspace.get()) != GSL_SUCCESS)
        return false;
    // The eigenvalues come unsorted, so the largest is searched for. Starting from 0 keeps the
    // cutoff from going negative.
    double largest = 0;
    for (std::size_t k = 0; k < n; ++k)
        largest = std::max(largest, gsl_vector_get(values.get(), k));
    // The sum below accumulates into x, which may still hold the result of a refused Cholesky
    // solve.
    gsl_vector_set_zero(&x);
    for (std::size_t k = 0; k < n; ++k)
    {
        const double value = gsl_vector_get(values.get(), k);
        // Dividing by a tiny eigenvalue would magnify rounding noise: with a largest of 4, those
        // up to 4e-10 are skipped. A zero matrix skips all of them and gives x = 0.
        if (!(value > kRelativeEigenvalueCutoff * largest))
            continue;
        gsl_vector_const_view e = gsl_matrix_const_column(vectors.get(), k);
        double projection = 0;
        if (gsl_blas_ddot(&e.vector, &b, &projection) != GSL_SUCCESS)
            return false;
        if (gsl_blas_daxpy(projection / value, &e.vector, &x) != GSL_SUCCESS)
            return false;
    }
    return IsFinite(x);
}

} // namespace

bool SolveSemidefiniteSystem(gsl_matrix& a, const gsl_vector& b, gsl_vector& x)
{
    const std::size_t n = a.size1;
    // Must be filled before the Cholesky attempt overwrites a.
    GslMatrixPtr copy = MakeGslMatrix(n, n);
    GslVectorPtr result = MakeGslVector(n);
    if (!copy || !result || gsl_matrix_memcpy(copy.get(), &a) != GSL_SUCCESS)
        return false;
    if (!SolveByCholesky(a, b, *result) && !SolveByEigenvectors(*copy, b, *result))
        return false;
    return gsl_vector_memcpy(&x, result.get()) == GSL_SUCCESS;
}
