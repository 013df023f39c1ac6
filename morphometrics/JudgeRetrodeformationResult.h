#pragma once

#include <string>
#include <vector>

struct CRetrodeformationOutcome;
struct CRetrodeformationRequest;

// A pair stands out after a correction when its asymmetry (MeasureEachPairsAsymmetry) is above this many
// times the median pair's ...
constexpr double kSlippedPairOverMedian = 8;
// ... and above this share of the pair's reach from the centre, so that pairs made symmetric to rounding
// never do.
constexpr double kSlippedPairShare = 0.05;

// The pairs (indices into each) whose asymmetry stands out from the rest: above kSlippedPairOverMedian
// times the median and above kSlippedPairShare. A mislabelling is an exception: where more than a tenth
// of the pairs (two at least) stand out, the correction fits them all badly and none is named. None with
// fewer than four pairs.
std::vector<int> FindSlippedPairs(const std::vector<double>& each);

// "the chosen pairs' asymmetry 0.213 as found, 0.00412 after": one measure (MeasurePairAsymmetry) for
// every method, so that their results compare.
std::string DescribePairAsymmetry(double before, double after);

// Measures a finished method's result against the pairs as found, for the closing words of every method:
// fills outcome.asymmetryBefore and asymmetryAfter; fails a result that leaves the pairs no more symmetric
// than they were (the words give both figures and name any pair that stands out); puts first into the
// warning the pairs whose asymmetry stands out after the correction (FindSlippedPairs), named by their
// dimensions ("Dim 4", from request.dimensions; "pair 4" without them), as likely mislabelled. A failed
// or cancelled outcome gets only asymmetryBefore, and a refusal (outcome.refused) the words on the pairs
// that stand out after the correction it refused; a result that needed no correction is left as it is.
void JudgeRetrodeformationResult(const CRetrodeformationRequest& request, CRetrodeformationOutcome& outcome);
