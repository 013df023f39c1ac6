/*
 * Solves a symmetric matrix by handing a GSL copy of it to the library, then carries values and
 * vectors back through locals that are sorted before they reach the caller.
 */
#include "morphometrics/ComputeSymmetricEigen.h"

#include "morphometrics/GslMatrixBridge.h"

#include <gsl/gsl_eigen.h>
#include <gsl/gsl_errno.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace
{

// Lets a unique_ptr free the GSL workspace on every return path, early failures included.
struct GslSymmvWorkspaceDeleter
{
    void operator()(gsl_eigen_symmv_workspace* w) const { gsl_eigen_symmv_free(w); }
};

} // namespace

bool ComputeSymmetricEigen(const MathMatrixBase<double>& a, MathMatrixBase<double>& eigenvalues,
                           MathMatrixBase<double>& eigenvectors)
{
    const int n = a.GetRows();
    if (n < 1 || a.GetCols() != n)
        return false;
    // gsl_eigen_symmv destroys parts of its input while it works, so it gets a copy.
    GslMatrixPtr work = ToGslMatrix(a);
    GslMatrixPtr vectors = MakeGslMatrix(n, n);
    GslVectorPtr values = MakeGslVector(n);
    std::unique_ptr<gsl_eigen_symmv_workspace, GslSymmvWorkspaceDeleter> workspace(gsl_eigen_symmv_alloc(n));
    if (!work || !vectors || !values || !workspace)
        return false;
    if (gsl_eigen_symmv(work.get(), values.get(), vectors.get(), workspace.get()) != GSL_SUCCESS)
        return false;
    MathMatrixBase<double> valuesOut(n, 1);
    for (int i = 0; i < n; ++i)
        valuesOut.SetValue(i, 0, gsl_vector_get(values.get(), i));
    MathMatrixBase<double> vectorsOut;
    FromGslMatrix(*vectors, vectorsOut);
    // GSL leaves the eigenvalues unordered, with each vector in the column of its value.
    SortEigenDescending(valuesOut, vectorsOut);
    eigenvalues = valuesOut;
    eigenvectors = vectorsOut;
    return true;
}

void SortEigenDescending(MathMatrixBase<double>& eigenvalues, MathMatrixBase<double>& eigenvectors)
{
    const int n = eigenvalues.GetRows();
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices, not values: 2, 5, 3 gives order 1, 2, 0, so new column 0 comes from old
    // column 1.
    std::stable_sort(order.begin(), order.end(),
                     [&](int i, int j) { return eigenvalues.GetValue(i, 0) > eigenvalues.GetValue(j, 0); });
    // The loop reads from these because it overwrites entries that later steps still need.
    const MathMatrixBase<double> values(eigenvalues);
    const MathMatrixBase<double> vectors(eigenvectors);
    for (int k = 0; k < n; ++k)
    {
        eigenvalues.SetValue(k, 0, values.GetValue(order[k], 0));
        for (int r = 0; r < vectors.GetRows(); ++r)
            eigenvectors.SetValue(r, k, vectors.GetValue(r, order[k]));
    }
}
