#pragma once

#include "toolbox/GslHandles.h"

// Solves the symmetric spline system [K P; P' 0] [W; A] = [Y; 0] by projecting out the affine part: with
// P = Q R (Householder QR, Q = [Q1 Q2]), W = Q2 (Q2' K Q2)^-1 Q2' Y and R1 A = Q1' (Y - K W). The block
// Q2' K Q2 is definite for a conditionally definite kernel and is solved by Cholesky, half the work of
// the LU of the whole system.
// In:  kernel - the n x n symmetric kernel block K, any row stride; only the triangle of its column-major
//      reading at or below the diagonal is read (the upper triangle of row-major storage: row i from
//      column i on), and only that triangle is overwritten (by Q' K Q and the factor).
//      affine - the n x m affine block P (n > m), of full column rank.
//      targets - the n x d right-hand sides Y.
//      sign - -1 when Q2' K Q2 is negative definite (U(r) = r), +1 when positive definite.
// Returns the (n + m) x d coefficients [W; A], or null when sign * Q2' K Q2 is not numerically definite
// (e.g. coincident points), the result is not finite, or memory runs out; the caller then solves the
// whole system another way. Cost: n^3 / 3 for the factorisation, O(n^2 (m + d)) besides.
GslMatrixPtr SolveProjectedSplineSystem(gsl_matrix& kernel, const gsl_matrix& affine,
                                        const gsl_matrix& targets, double sign);

// The bending energy matrix of the same system, the top-left n x n block of its inverse:
// Q2 (Q2' K Q2)^-1 Q2', through the Cholesky factor of sign * Q2' K Q2 (n^3 in all, against 2 n^3 for the
// LU and inverse of the whole system). Arguments and failures as SolveProjectedSplineSystem.
GslMatrixPtr ProjectedBendingMatrix(gsl_matrix& kernel, const gsl_matrix& affine, double sign);
