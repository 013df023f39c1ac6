#pragma once

#include <string>
#include <vector>

struct CRetrodeformationOutcome;
struct CRetrodeformationRequest;
template <typename T> class MathMatrixBase;

// A pair stands out after a correction when its asymmetry (MeasureEachPairsAsymmetry) is above this many
// times the median pair's ...
constexpr double kSlippedPairOverMedian = 8;
// ... and above this share of the pair's reach from the centre, so that pairs made symmetric to rounding
// never do.
constexpr double kSlippedPairShare = 0.05;

// A correction removed the distortion when it leaves at most this share of the distortion the pairs show
// (CDistortionLeft::share). Measured on the mirrored bunny scan with landmark noise of 0.45% of its width:
// the single axis for a general strain (R diag(1.4, 0.8, 1) R^T) leaves 0.21-0.34 and is no nearer the true
// skull; for a squash along one axis it leaves 0 and lands 0.03 from the truth against 0.13; with noise of
// 0.1% the general strain's family leaves 0.01-0.06.
constexpr double kDistortionLeftAtMost = 0.1;

// ... and at most this share of their asymmetry as found, or within what their noise explains
// (kNoiseExplainedShare) of what the closed form's general fit leaves ...
constexpr double kDistortionRemovedShare = 0.25;

// The least share of what the closed form's general fit removes from the pairs' asymmetry that a correction
// must remove to count as one: a result that changed them little (a search that held the distorting
// variables fixed) removed nothing, however close the pairs' noise brings the general fit to it.
constexpr double kCorrectionRemovesAtLeast = 0.5;

// How much of the pairs' distortion a correction leaves. The asymmetry of noisy pairs (MeasurePairAsymmetry)
// is their noise and their distortion added in squares; the closed form's general linear fit removes the
// distortion and leaves the noise, which no linear correction removes.
struct CDistortionLeft
{
    double before = -1;  // the pairs' asymmetry as found
    double after = -1;   // after the correction
    // The least a linear correction is known to leave, the pairs' noise: after the closed form's general
    // fit, or the correction itself where it leaves less; 0 where that fit fails or refuses (generalFit
    // false: on noisy pairs where the noise hides the distortion).
    double general = 0;
    bool generalFit = false;
    // (after^2 - general^2) / (before^2 - general^2), clamped to [0, 1]: the share of the distortion's
    // part of the asymmetry (in squares) that the correction leaves. 1 where the pairs show no distortion
    // beyond their noise, or a figure is missing.
    double share = 1;

    // The share of the distortion that a correction leaving the pairs' asymmetry at after leaves, by the
    // same rule as share.
    double ShareLeftBy(double after) const;
    // Whether the correction removed the distortion: it leaves at most kDistortionLeftAtMost of it, the
    // asymmetry within kDistortionRemovedShare, and removes at least kCorrectionRemovesAtLeast of what the
    // general fit removes.
    bool Removed() const;
    // Whether the correction leaves the pairs symmetric: their asymmetry after it at most what exact
    // mirror images keep (kMirrorPairsAsymmetry), or, where the general fit succeeded, within
    // kNoiseExplainedShare above what it leaves (the pairs' noise). A general fit refused (a mislabelled
    // pair spoils it) shows no noise level, so only the first holds then.
    bool Symmetric() const;
};

// The figures of CDistortionLeft for the correction m on the request's pairs, the pairs that stand out after
// m (FindSlippedPairs) left aside with leaveAsideSlipped. Cost: one closed-form fit.
CDistortionLeft MeasureDistortionLeft(const CRetrodeformationRequest& request, const MathMatrixBase<float>& m,
                                      bool leaveAsideSlipped = true);

// Whether the correction m removed the distortion of the request's pairs, the pairs that stand out after
// it (FindSlippedPairs) left aside: it leaves at most kDistortionLeftAtMost of their distortion
// (MeasureDistortionLeft), their asymmetry within kDistortionRemovedShare, and removes at least kCorrectionRemovesAtLeast of what the closed form's general
// fit removes. Only then can a pair that stays asymmetric be told from a distortion left undone (by limits
// that held variables fixed, or a single axis for a general strain): after such a correction the pairs that
// reach farthest stand out for that alone. Cost: one closed-form fit.
bool RemovedTheDistortion(const CRetrodeformationRequest& request, const MathMatrixBase<float>& m);

// The pairs (indices into each) whose asymmetry stands out from the rest: above kSlippedPairOverMedian
// times the median and above kSlippedPairShare. A mislabelling is an exception: where more than a tenth
// of the pairs (two at least) stand out, the correction fits them all badly and none is named. None with
// fewer than four pairs.
std::vector<int> FindSlippedPairs(const std::vector<double>& each);

// Pairs are named as mislabelled only where, after the general fit made without them, each is at least
// this many times as asymmetric (MeasureEachPairsAsymmetry) as any pair of that fit.
constexpr double kMislabelledApart = 3;

// The pairs that a correction m singles out as likely mislabelled. Where m removed the distortion
// (RemovedTheDistortion), the pairs that stand out after it (FindSlippedPairs) are left out one by one, the
// most asymmetric first, until the closed form's general fit without those left out leaves only pairs
// among them standing out: those pairs, where they stand apart from every pair of that fit
// (kMislabelledApart). A correct pair that a mislabelled one led m astray on (the pairs that reach
// farthest off the others' plane take most of such an error) falls back among the rest once the fit is
// made without the mislabelled ones. Empty where no such fit is found. Cost: a closed-form fit per pair
// standing out, and one more.
std::vector<int> FindMislabelledPairs(const CRetrodeformationRequest& request,
                                      const MathMatrixBase<float>& m);

// An asymmetry figure as the words give it: three significant digits ("0.00412").
std::string FormatFigure(double value);

// "the chosen pairs' asymmetry 0.213 as found, 0.00412 after": one measure (MeasurePairAsymmetry) for
// every method, so that their results compare.
std::string DescribePairAsymmetry(double before, double after);

// Measures a finished method's result against the pairs as found, for the closing words of every method:
// fills outcome.asymmetryBefore, asymmetryAfter and symmetric (CDistortionLeft::Symmetric; the same for
// otherAnswer); fails a result that leaves the pairs no more symmetric
// than they were (the words give both figures and name any pair that stands out); puts first into the
// warning the pairs that the correction singles out (FindMislabelledPairs), named by their dimensions
// ("Dim 4", from request.dimensions; "pair 4" without them), as likely mislabelled. Pairs are named only
// after a correction that removed the distortion (RemovedTheDistortion): after one that left it, the pairs
// that reach farthest stand out for that alone. A failed or cancelled outcome gets only asymmetryBefore; a
// result that needed no correction is left as it is.
void JudgeRetrodeformationResult(const CRetrodeformationRequest& request, CRetrodeformationOutcome& outcome);

// The words that name pairs (indices into the request's pairs) singled out after a refused fit
// (FindPairsSingledOut): with them left out the method undid the distortion, and these stayed far less
// symmetric than the rest, so their end points are likely mislabelled. Empty for no pair.
std::string DescribePairsSingledOut(const CRetrodeformationRequest& request, const std::vector<int>& pairs);
