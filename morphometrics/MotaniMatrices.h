#pragma once

class CSimplePointSet;
template <typename T> class MathMatrixBase;

// The strain of the Motani variables: the angles i and j (radians) give the direction
// d = (cos i cos j, sin i cos j, sin j), which the basis G (rows d, u, w) turns onto the x axis; k turns
// that frame about x, R = Rx(k) G; a and b (percent) scale the frame's first and third axes,
// S = diag(a / 100, 1, b / 100).
// Out: error - S R; result - R^-1 S R. Both 3 x 3; neither written on failure.
// Returns false when d lies along the x axis (j = 0 and i a multiple of pi) or R cannot be inverted.
bool BuildMotaniMatrices(float i, float j, float k, float a, float b, MathMatrixBase<float>& error,
                         MathMatrixBase<float>& result);

// The asymmetry of the pairs under the Motani strain: the sum over pairs (point 2n, point 2n + 1) of
// |log10(|E (p - c)| / |E (q - c)|)| in single precision, E the error matrix. A pair whose first point is
// flagged missing is skipped; an odd last point is ignored. The matrices are built once, when the first
// pair is scored.
// In:  points - the pairs; centre - 3 x 1.
// Out: result - the result matrix of the variables once a pair is scored; else unchanged.
// Returns the sum, 0 when no pair is scored, 100000000 when the matrices cannot be built.
float MotaniPairError(float i, float j, float k, float a, float b, const CSimplePointSet& points,
                      MathMatrixBase<float>& result, const MathMatrixBase<float>& centre);
