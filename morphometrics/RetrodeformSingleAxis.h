#pragma once

struct CRetrodeformationOutcome;
struct CRetrodeformationRequest;

// Explains the distortion as one volume-keeping stretch: the pairs (points 2k, 2k + 1, both present) are
// centred on the middle vertex, their outer-product sums give the stretch plane, and the result is the
// stretch by the plane's factor along its best direction (determinant 1). Double precision throughout.
// The pairs admit two such answers whenever they are not symmetric already: that stretch (the factor at
// least 1, undoing a squash) and the shrink by the reciprocal factor at right angles to it in the plane
// (undoing a stretch). Both make the pairs symmetric; the first is shown, by the stated rule that a fossil
// was squashed, and the second offered.
// Pairs that are mirror images already (ArePairsMirrorImages) get the identity marked noCorrection.
// Out: outcome.matrix - the stretch as floats on success; unchanged on failure;
//      outcome.otherAnswer, answers, shownAnswer, otherAnswerName - the shrink and the words naming both,
//      unless the factor is 1 (one answer).
// Returns false with outcome's message when the pairs do not determine a deformation
// (CheckRetrodeformationPairs; weak pairs put its words into outcome.warning), the pair sums determine no
// stretch plane, or the stretch is not finite.
bool RetrodeformSingleAxis(const CRetrodeformationRequest& request, CRetrodeformationOutcome& outcome);
