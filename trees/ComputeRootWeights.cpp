/*
 * Computes weights for combining leaf values into estimates at the root and at other nodes, by
 * inverting the matrix c through its LU factors. The root weights come first, since
 * ComputeAncestorWeights takes them as input and hands them whatever share its own product leaves
 * over. Both functions write their output only on success, so a false result leaves the caller's
 * weights untouched.
 */
#include "trees/TreeWeights.h"

#include "toolbox/GslHandles.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_linalg.h>

#include <algorithm>
#include <cmath>

namespace
{
// LU factors of a square matrix; false when it is empty or (numerically) singular.
bool Factor(const MathMatrixBase<double>& c, GslMatrixPtr& lu, GslPermutationPtr& permutation)
{
    const int n = c.GetRows();
    if (n == 0 || c.GetCols() != n)
        return false;
    lu = MakeGslMatrix(n, n);
    permutation = GslPermutationPtr(gsl_permutation_alloc(std::size_t(n)));
    if (!lu || !permutation)
        return false;
    double largest = 0;
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            gsl_matrix_set(lu.get(), i, j, c.At(i, j));
            largest = std::max(largest, std::fabs(c.At(i, j)));
        }
    }
    int sign = 0;
    if (largest == 0 || gsl_linalg_LU_decomp(lu.get(), permutation.get(), &sign) != 0)
        return false;
    // The pivot limit grows with the matrix's size and largest entry, so rescaling c does not
    // change the verdict: n = 4 and a largest entry of 100 give 4e-11.
    const double tiny = largest * n * 1e-13;
    for (int i = 0; i < n; ++i)
    {
        // Written as a negation so that a NaN pivot is rejected too.
        if (!(std::fabs(gsl_matrix_get(lu.get(), i, i)) > tiny))
            return false;
    }
    return true;
}

bool Invert(const MathMatrixBase<double>& c, GslMatrixPtr& inverse)
{
    GslMatrixPtr lu;
    GslPermutationPtr permutation;
    if (!Factor(c, lu, permutation))
        return false;
    inverse = MakeGslMatrix(c.GetRows(), c.GetRows());
    return inverse && gsl_linalg_LU_invert(lu.get(), permutation.get(), inverse.get()) == 0;
}
} // namespace

// Sums each column of the inverse and divides by the grand total, so the weights add up to 1. A
// diagonal c of 1 and 3 gives sums 1 and 1/3, hence weights 0.75 and 0.25. Only the number of
// leaves is used; weight j belongs to column j of c.
bool ComputeRootWeights(const std::vector<int>& leaves, const MathMatrixBase<double>& c,
                        std::vector<double>& weights)
{
    const int n = int(leaves.size());
    GslMatrixPtr inverse;
    if (n == 0 || c.GetRows() != n || !Invert(c, inverse))
        return false;
    std::vector<double> a(std::size_t(n), 0.0);
    double s = 0;
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
            a[j] += gsl_matrix_get(inverse.get(), i, j);
    }
    for (const double v : a)
        s += v;
    if (!std::isfinite(s) || s == 0)
        return false;
    for (double& v : a)
        v /= s;
    weights = std::move(a);
    return true;
}

bool ComputeAncestorWeights(const MathMatrixBase<double>& c, const MathMatrixBase<double>& a,
                            const std::vector<double>& rootWeights, MathMatrixBase<double>& weights)
{
    const int n = c.GetRows();
    const int m = a.GetRows();
    GslMatrixPtr inverse;
    if (int(rootWeights.size()) != n || (m > 0 && a.GetCols() != n) || !Invert(c, inverse))
        return false;
    // With no rows in a, the result is empty and the call still succeeds, provided c can be
    // inverted.
    MathMatrixBase<double> result(m, n);
    if (m > 0)
    {
        GslMatrixPtr ga = MakeGslMatrix(m, n);
        GslMatrixPtr product = MakeGslMatrix(m, n);
        if (!ga || !product)
            return false;
        for (int r = 0; r < m; ++r)
            for (int j = 0; j < n; ++j)
                gsl_matrix_set(ga.get(), r, j, a.At(r, j));
        gsl_blas_dgemm(CblasNoTrans, CblasNoTrans, 1.0, ga.get(), inverse.get(), 0.0, product.get());
        for (int r = 0; r < m; ++r)
        {
            double rowSum = 0;
            for (int k = 0; k < n; ++k)
                rowSum += gsl_matrix_get(product.get(), r, k);
            // The root weights fill each row up to a sum of 1, given that they sum to 1
            // themselves: a row adding up to 0.9 receives a tenth of them.
            for (int j = 0; j < n; ++j)
                result.At(r, j) = gsl_matrix_get(product.get(), r, j) + rootWeights[j] * (1.0 - rowSum);
        }
    }
    weights = result;
    return true;
}
