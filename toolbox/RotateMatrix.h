#pragma once

class CMatrix4x4;

// Turn a 4x4 matrix (OpenGL's column order) about one axis: matrix := matrix * R, where R is the rotation
// about that axis by minus the angle (right-hand rule), the identity elsewhere.
// In:  angle - radians.
// In/Out: matrix - multiplied on the right by R.
// RotateMatrixX: R has cos at (1,1) and (2,2), sin at (1,2), -sin at (2,1).
void RotateMatrixX(double angle, CMatrix4x4& matrix);
// RotateMatrixY: R has cos at (0,0) and (2,2), -sin at (0,2), sin at (2,0).
void RotateMatrixY(double angle, CMatrix4x4& matrix);
// RotateMatrixZ: R has cos at (0,0) and (1,1), sin at (0,1), -sin at (1,0).
void RotateMatrixZ(double angle, CMatrix4x4& matrix);
