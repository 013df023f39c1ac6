#pragma once

template <typename T> class MathMatrixBase;

// Eigen-decomposition of a symmetric matrix through GSL (gsl_eigen_symmv), sorted by SortEigenDescending.
// In:  a - n x n, symmetric (its lower triangle and diagonal are read); not changed.
// Out: eigenvalues - n x 1, largest first; eigenvectors - n x n, column k the unit eigenvector of
//      eigenvalue k. Both unchanged on failure.
// Returns false when a is not square or empty, memory runs out or GSL reports an error. Cost: about 9 n^3.
bool ComputeSymmetricEigen(const MathMatrixBase<double>& a, MathMatrixBase<double>& eigenvalues,
                           MathMatrixBase<double>& eigenvectors);

// Reorders eigenvalues (n x 1) from largest to smallest and moves each column of eigenvectors (n x n) with
// its value; equal values keep their order.
void SortEigenDescending(MathMatrixBase<double>& eigenvalues, MathMatrixBase<double>& eigenvectors);
