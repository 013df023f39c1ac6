#pragma once

class CMatrix3x3;
class CVector3d;

// Decomposes a 3 x 3 matrix as A = U diag(s) V, the rows of V being the right singular vectors (DenseSVD).
// A value whose left and right vectors point against each other (column k of U dotted with row k of V
// below zero) is negated together with row k of V, so a symmetric A gets its signed eigenvalues with U as
// the eigenvectors. The values are then ordered from largest to smallest (equal values keep their order).
// Out: u, s, v - unchanged on failure.
// Returns false when DenseSVD fails.
bool SVD3x3(const CMatrix3x3& a, CMatrix3x3& u, CVector3d& s, CMatrix3x3& v);
