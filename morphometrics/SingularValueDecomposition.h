#pragma once

template <typename T> class MathMatrixBase;

// A = U S Vt through GSL's one-sided Golub-Reinsch decomposition (gsl_linalg_SV_decomp).
// In:  a - m x n with m >= n >= 1.
// Out: u - m x n with orthonormal columns; s - n x n, the singular values in decreasing order on its
//      diagonal and zeros elsewhere; vt - n x n, the transpose of V. All unchanged on failure.
// Returns false when a has fewer rows than columns or no elements, memory runs out or GSL reports an error.
// Cost: about 4 m n^2 + 8 n^3.
bool SingularValueDecomposition(const MathMatrixBase<double>& a, MathMatrixBase<double>& u,
                                MathMatrixBase<double>& s, MathMatrixBase<double>& vt);

// out = U S^(-1/2) Vt from the decomposition of a: for a symmetric positive definite a this is a^(-1/2).
// In:  a - n x n.
// Out: out - n x n; unchanged on failure.
// Returns false when the decomposition fails, a is numerically singular (a singular value at most
// n * epsilon times the largest) or the result is not finite.
bool InverseSquareRoot(const MathMatrixBase<double>& a, MathMatrixBase<double>& out);

// The singular values of a 3 x 3 matrix of floats, in decreasing order, computed in double precision.
// Returns false, values unchanged, when the decomposition fails.
bool SingularValues3x3(const MathMatrixBase<float>& m, double values[3]);
