#pragma once

class CSimplePointSet;
template <typename T> class MathMatrixBase;

// The least-squares strain F = [[g0, 0, 0], [0, g1, g2], [0, g2, g3]], symmetric and keeping the x axis
// apart (so mirror symmetry about the plane x = 0 survives it), that best carries source onto target. Per
// point index present in both sets (p of source, q of target) four rows of T g = o are formed:
// (px^2, 0, 0, 0 | px qx), (0, py^2, py pz, 0 | py qy), (0, py pz, py^2 + pz^2, py pz | pz qy + py qz) and
// (0, 0, py pz, pz^2 | pz qz); g = (T^T T)^-1 T^T o in single precision, the normal equations summed row by
// row.
// Out: f - 3 x 3; unchanged on failure.
// Returns false when T^T T cannot be inverted (too few or degenerate points).
bool FitMirrorStrain(const CSimplePointSet& source, const CSimplePointSet& target, MathMatrixBase<float>& f);
