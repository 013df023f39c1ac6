#pragma once

class CMatrix3x3;
class CVector3d;

// The volume-keeping stretch by s along the unit direction d: out = (I + (s - 1) d d^T) / s^(1/3), whose
// determinant is 1. In: s > 0. Returns out.
CMatrix3x3& UniaxialStretch(CMatrix3x3& out, const CVector3d& d, double s);
