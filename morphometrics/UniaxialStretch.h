#pragma once

class CMatrix3x3;
class CVector3d;
template <typename T> class MathMatrixBase;

// The volume-keeping stretch by s along the unit direction d: out = (I + (s - 1) d d^T) / s^(1/3), whose
// determinant is 1. In: s > 0. Returns out.
CMatrix3x3& UniaxialStretch(CMatrix3x3& out, const CVector3d& d, double s);

// The factor s of such a stretch read back from m (3 x 3): of m's singular values, the one apart from the
// other two over them (more than 1 for a stretch, less than 1 for a shrink). 1 for a turn with a uniform
// scale; for any other m, the ratio of the singular value farther from the middle one to it. 0 when the
// decomposition fails or m is singular.
double UniaxialStretchFactor(const MathMatrixBase<float>& m);
