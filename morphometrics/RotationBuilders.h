#pragma once

template <typename T> class MathMatrixBase;
class CRigidTransform;

// Small single-precision rotation and basis matrices of the retrodeformation methods. Builders that write
// into existing storage need it: 3 x 3 for RotationAboutX and the basis builders, 4 x 4 for
// RotationFromDirection.

// out = [[1, 0, 0], [0, cos a, sin a], [0, -sin a, cos a]], a in radians.
void RotationAboutX(float angle, MathMatrixBase<float>& out);

// The 4 x 4 rotation that carries the direction v onto the +x axis: Ry(pi/2 - theta) Rz(-phi) with theta
// the angle of v from +z and phi its azimuth, computed in double and rounded to float; the fourth row and
// column are those of the identity.
// Returns false, leaving out unchanged, when v is zero or not finite.
bool RotationFromDirection(const float v[3], MathMatrixBase<float>& out);

// out becomes the 3 x 3 rotation of t (row by row).
void RotationOfRigidTransform(const CRigidTransform& t, MathMatrixBase<float>& out);

// With d = (x, y, z): column 0 = d as given (written first, in every case), column 1 = the unit vector of
// (x cross d) cross d, column 2 = the unit vector of x cross d, x the unit x axis.
// Returns false when d lies along the x axis (or is zero); columns 1 and 2 are then left as they were.
bool BasisFromDirection(float x, float y, float z, MathMatrixBase<float>& out);

// BasisFromDirection, then on success the transpose: its rows d, u, w turn a unit d onto the x axis.
bool BasisFromDirectionTransposed(float x, float y, float z, MathMatrixBase<float>& out);
