#pragma once

#include "morphometrics/FitMirrorStrain.h"

struct CRetrodeformationOutcome;
struct CRetrodeformationRequest;

// The least-squares fit of the refinement passes; FitMirrorStrain unless a caller compares another.
using MirrorStrainFit = bool (*)(const CSimplePointSet& source, const CSimplePointSet& target,
                                 MathMatrixBase<float>& f);

// Corrects the distortion without iteration, then refines. Stage A: the pairs (both points present) are
// centred on the mean of their midpoints; with Q and P2 the sums of a a^T + b b^T and a b^T + b a^T,
// R = Q^(-1/2), the eigen-decomposition of R P2 R (values l0 >= l1 >= l2, vectors E) gives
// K = diag(1/sqrt|1 - l0|, 1/sqrt|1 - l1|, 1/sqrt|1 + l2|) (100000000 where a denominator is at most
// 1e-15), T = K E^T R = U S Vt and the estimate X = s Vt U^T T with
// s = (det Q (1 - l0)(1 - l1)(1 + l2))^(1/6) (1e-8 for 0). Stage B: ten passes turn the corrected pairs'
// mean direction onto +x, align their midline rotation with the uncorrected points seen with the middle
// vertex's normal along +x, and fit the mirror-keeping strain (fit) from the corrected to those points;
// the result is the product of the passes' linear parts times X. Pairs that are mirror images already
// (ArePairsMirrorImages) get the identity marked noCorrection without these stages. A result that changes the
// specimen's proportions puts into outcome.warning that the pairs fix it only up to a change of
// proportions that keeps the specimen symmetric, and that it is the symmetric shape nearest to the
// specimen as found, one of many. Cannot be cancelled; reports no progress.
// Out: outcome.matrix on success, unchanged on failure; outcome.cancelled cleared.
// Returns false with outcome's message when the pairs do not determine a deformation
// (CheckRetrodeformationPairs; weak pairs put its words into outcome.warning), the sums are singular, the
// middle vertex has no normal, a pass finds no pair direction or a singular fit, the result is not a finite
// invertible matrix, or it leaves the pairs no more symmetric than they were.
bool RetrodeformClosedForm(const CRetrodeformationRequest& request, CRetrodeformationOutcome& outcome,
                           MirrorStrainFit fit = FitMirrorStrain);

// The advice that ends the closed form's refusal of a result no more symmetric than the input; a caller
// that finds the cause (a slipped pair) gives that advice instead.
inline constexpr char kClosedFormTryOthers[] = " Try single axis or the Motani method.";
