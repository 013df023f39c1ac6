#pragma once

class CDenseMatrix;

// Singular value decomposition A = U diag(S) Vt by the Golub-Kahan-Reinsch method: Householder
// bidiagonalisation, then implicit-shift QR sweeps (Wilkinson shift) with zero chasing, at most 30 sweeps
// per singular value. Singular values are non-negative and in decreasing order (equal values keep their
// order).
// In:  a - m x n, any shape (a matrix wider than tall is decomposed through its transpose).
// Out: u - m x k, s - k x 1, vt - k x n with k = min(m, n); columns of u and rows of vt orthonormal. All
//      three are replaced on success and unchanged on failure.
// Returns false when a singular value has not converged after 30 sweeps or a value is not finite.
// Cost: about 4 m n^2 + 8 n^3 for m >= n. Throws Platform::CComError when memory runs out.
bool DenseSVD(const CDenseMatrix& a, CDenseMatrix& u, CDenseMatrix& s, CDenseMatrix& vt);
