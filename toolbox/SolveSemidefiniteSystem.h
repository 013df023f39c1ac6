#pragma once

#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>

// Solves A x = b for a symmetric positive semidefinite A in double precision through GSL: by Cholesky
// decomposition when A is positive definite and well conditioned (reciprocal condition number above
// 10^-12), otherwise by the pseudo-inverse from the eigen-decomposition of A (eigenvalues at most 10^-10
// of the largest count as zero), which gives the least-norm least-squares solution.
// In:  a - n x n, symmetric; destroyed. b - n.
// Out: x - n; unchanged on failure.
// Returns false when GSL fails or the result is not finite. Cost: O(n^3); the eigen path is several times
// slower than the Cholesky path.
bool SolveSemidefiniteSystem(gsl_matrix& a, const gsl_vector& b, gsl_vector& x);
