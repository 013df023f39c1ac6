#pragma once

#include "toolbox/COneBasedMatrix.h"
#include "toolbox/MathMatrixBase.h"

#include <vector>

// A matrix with rows firstRow..lastRow and columns firstCol..lastCol, all elements 0.
COneBasedMatrix AllocOneBasedMatrix(int firstRow, int lastRow, int firstCol, int lastCol);

// A copy of matrix with rows 1..GetRows() and columns 1..GetCols(): element (r, c) of the copy is element
// (r - 1, c - 1) of matrix.
COneBasedMatrix CopyToOneBasedMatrix(const MathMatrixBase<float>& matrix);

// Eigen-decomposition of a symmetric n x n matrix by cyclic Jacobi rotations in single precision: at most 50
// sweeps over the upper triangle, with a threshold of 0.2 * S / n^2 (S the sum of the absolute off-diagonal
// elements) in the first three sweeps and 0 after, and tiny elements dropped without rotation from sweep 5.
// In:  a - rows and columns 1..n; only its upper triangle is read, and its elements above the diagonal are
//      destroyed (the diagonal and below are kept).
//      n - the order, >= 0.
// Out: eigenvalues - resized to n + 1; entries 1..n the eigenvalues, unsorted.
//      eigenvectors - rows and columns 1..n at least; column k the unit eigenvector of eigenvalue k.
//      rotationCount - the number of rotations made.
// Returns false when 50 sweeps end without convergence; the outputs then hold the last sweep's state.
bool JacobiEigen(COneBasedMatrix& a, int n, std::vector<float>& eigenvalues, COneBasedMatrix& eigenvectors,
                 int& rotationCount);

// Eigenvalues and eigenvectors of a symmetric float matrix by JacobiEigen, on copies: matrix is not
// changed, and only its upper triangle is read.
// In:  matrix - n x n, symmetric.
// Out: eigenvectors - n x n; column k is the unit eigenvector of eigenvalue k (columns orthonormal).
//      eigenvalues - n x 1; in the order the rotations leave them on the diagonal, not sorted.
//      Both are replaced as by assignment on success (a 0 x 0 input gives 0 x 0 outputs) and unchanged on
//      failure.
// Returns false when matrix is not square or the rotations do not converge within 50 sweeps.
bool SymmetricEigen(const MathMatrixBase<float>& matrix, MathMatrixBase<float>& eigenvectors,
                    MathMatrixBase<float>& eigenvalues);
