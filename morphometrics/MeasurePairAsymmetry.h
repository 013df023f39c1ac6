#pragma once

class CSimplePointSet;
template <typename T> class MathMatrixBase;

// How far point pairs (points 2k and 2k + 1, both present) are from mirror images of each other after the
// linear map m (3 x 3): with n the dominant direction of the mapped pairs' differences (their mirror
// normal), the root of the summed squares of the differences' parts across n and of the midpoints' spread
// along n, over the summed squared distances of the pair points from their centre. 0 for pairs that are
// mirror images about some plane; unchanged by a turn or a uniform scale of the pairs.
// Returns -1 when no pair is complete or the points coincide. Cost: linear in the point count.
double MeasurePairAsymmetry(const CSimplePointSet& points, const MathMatrixBase<float>& m);

// Pairs at most this asymmetric (MeasurePairAsymmetry) count as mirror images: what single-precision
// landmarks of a symmetric specimen carry, far below what a distortion of a per mille leaves.
constexpr double kMirrorPairsAsymmetry = 1e-4;

// Whether the pairs (points 2k and 2k + 1) are already mirror images: MeasurePairAsymmetry without a map
// at most kMirrorPairsAsymmetry. False when no pair is complete.
bool ArePairsMirrorImages(const CSimplePointSet& points);

// How many times longer m makes its most stretched direction than its least (the ratio of its largest
// to its smallest singular value): 1 for a turn with a uniform scale; infinity when m is singular or not
// finite.
double MeasureAnisotropy(const MathMatrixBase<float>& m);
