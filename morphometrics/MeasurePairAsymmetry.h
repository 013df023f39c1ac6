#pragma once

#include <vector>

class CSimplePointSet;
template <typename T> class MathMatrixBase;

// How far point pairs (points 2k and 2k + 1, both present) are from mirror images of each other after the
// linear map m (3 x 3): with n the dominant direction of the mapped pairs' differences (their mirror
// normal), the root of the summed squares of the differences' parts across n and of the midpoints' spread
// along n, over the summed squared distances of the pair points from their centre. 0 for pairs that are
// mirror images about some plane; unchanged by a turn or a uniform scale of the pairs.
// Returns -1 when no pair is complete or the points coincide. Cost: linear in the point count.
double MeasurePairAsymmetry(const CSimplePointSet& points, const MathMatrixBase<float>& m);

// Each complete pair's part of that measure after m, in pair order: the root of its squared departure
// from a mirror image about the pairs' common plane, over the pair's own RMS distance from the pairs'
// centre or all pair points' RMS distance, whichever is more (a distortion left undone moves a far pair in
// proportion to its reach; noise moves a near one as much as any). Empty where MeasurePairAsymmetry
// answers -1.
std::vector<double> MeasureEachPairsAsymmetry(const CSimplePointSet& points, const MathMatrixBase<float>& m);

// Pairs at most this asymmetric (MeasurePairAsymmetry) count as mirror images: what single-precision
// landmarks of a symmetric specimen carry, far below what a distortion of a per mille leaves.
constexpr double kMirrorPairsAsymmetry = 1e-4;

// Two answers count as equally good when the worse one's misfit exceeds the better one's by at most this
// share of the better one's: what landmark noise leaves that no answer removes also blurs the difference
// between answers. The floor (kMirrorPairsAsymmetry for the pair asymmetry) holds for exact pairs.
constexpr double kNoiseExplainedShare = 0.5;

// Whether an answer of the given pair asymmetry is as good as the best one (kNoiseExplainedShare).
inline bool AsSymmetricAs(double asymmetry, double best)
{
    const double share = kNoiseExplainedShare * best;
    return asymmetry <= best + (kMirrorPairsAsymmetry > share ? kMirrorPairsAsymmetry : share);
}

// Whether the pairs (points 2k and 2k + 1) are already mirror images: MeasurePairAsymmetry without a map
// at most kMirrorPairsAsymmetry. False when no pair is complete.
bool ArePairsMirrorImages(const CSimplePointSet& points);

// How many times longer m makes its most stretched direction than its least (the ratio of its largest
// to its smallest singular value): 1 for a turn with a uniform scale; infinity when m is singular or not
// finite.
double MeasureAnisotropy(const MathMatrixBase<float>& m);
