#pragma once

struct CRetrodeformationOutcome;
struct CRetrodeformationRequest;

// Explains the distortion as one volume-keeping stretch: the pairs (points 2k, 2k + 1, both present) are
// centred on the middle vertex, their outer-product sums give the stretch plane, and the result is the
// stretch by the plane's factor along its best direction (determinant 1). Double precision throughout.
// Out: outcome.matrix - the stretch as floats on success; unchanged on failure.
// Returns false with outcome's message when the pairs do not determine a deformation
// (CheckRetrodeformationPairs; weak pairs put its words into outcome.warning), the pair sums determine no
// stretch plane, or the stretch is not finite.
bool RetrodeformSingleAxis(const CRetrodeformationRequest& request, CRetrodeformationOutcome& outcome);
