#pragma once

struct CRetrodeformationOutcome;
struct CRetrodeformationRequest;

// Explains the distortion as one volume-keeping stretch: the pairs (points 2k, 2k + 1, both present) are
// centred on the middle vertex, their outer-product sums give the stretch plane, and the result is the
// stretch by the plane's factor along its best direction (determinant 1). Double precision throughout.
// Whenever the pairs are not symmetric already, every axis of that plane with its own factor makes them as
// symmetric (each factor squared is the plane's Ratio at the axis's angle): the stretch shown is the
// mildest of them (the factor at least 1, undoing a squash), and the mildest shrink, at right angles to it
// in the plane (undoing a stretch), is offered. Where the sampled axes as symmetric as these two (within
// the pairs' noise, AsSymmetricAs) are more than a few, the words say that pane C shows one of many and
// why that one (outcome.oneOfMany); otherwise they name the two.
// A stretch that leaves the pairs' distortion where the closed form's general fit removes it
// (MeasureDistortionLeft, CDistortionLeft::Removed: a strain not
// along one axis on noisy pairs, or noise that hides the axis) is refused with words that give how much of
// it remains against what a general linear correction leaves; the family's members must remove it too.
// Pairs that are mirror images already (ArePairsMirrorImages) get the identity marked noCorrection.
// Out: outcome.matrix - the stretch as floats on success; unchanged on failure;
//      outcome.otherAnswer, answers, shownAnswer, otherAnswerName, oneOfMany - the shrink and the words,
//      unless the factor is 1 (one answer).
//      outcome.refused - the stretch refused for leaving the distortion.
// Returns false with outcome's message when the pairs do not determine a deformation
// (CheckRetrodeformationPairs; weak pairs put its words into outcome.warning), the pair sums determine no
// stretch plane, the stretch is not finite, or it leaves the distortion. Cost: two closed-form fits.
bool RetrodeformSingleAxis(const CRetrodeformationRequest& request, CRetrodeformationOutcome& outcome);
