/*
 * Judges a retrodeformation by how symmetric it leaves the chosen landmark pairs.
 * MeasureDistortionLeft compares the asymmetry before and after a correction with what a general
 * closed-form fit leaves, and CDistortionLeft turns these figures into verdicts.
 * FindMislabelledPairs builds on that verdict and on FindSlippedPairs to single out pairs that
 * spoil the fit. JudgeRetrodeformationResult runs last, on a finished outcome: it fills in the
 * figures, then either fails the outcome or adds a warning.
 */
#include "morphometrics/JudgeRetrodeformationResult.h"

#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/MeasurePairAsymmetry.h"
#include "morphometrics/RequestWithoutPairs.h"
#include "morphometrics/RetrodeformClosedForm.h"
#include "toolbox/ListedInWords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

double Median(std::vector<double> values)
{
    // Sorts its own copy, so the caller's values keep their pair order. The list must not be
    // empty: n / 2 - 1 would wrap around for n = 0.
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "Dim 4" (numbered from 1, as the pairs dialog lists it), or "pair 4" where the request names no dimension.
std::string PairName(const CRetrodeformationRequest& request, int pair)
{
    // The stored dimension counts from 0: a pair whose dimension is 3 is shown as "Dim 4".
    if (pair < static_cast<int>(request.dimensions.size()))
        return "Dim " + std::to_string(request.dimensions[pair] + 1);
    return "pair " + std::to_string(pair + 1);
}

// The words on the pairs that stand out after the correction m; empty when none does.
std::string DescribeSlippedPairs(const CRetrodeformationRequest& request, const MathMatrixBase<float>& m)
{
    const std::vector<int> slipped = FindMislabelledPairs(request, m);
    if (slipped.empty())
        return {};
    const std::vector<double> each = MeasureEachPairsAsymmetry(request.points, m);
    std::vector<std::string> names;
    std::vector<std::string> figures;
    for (const int k : slipped)
    {
        names.push_back(PairName(request, k));
        figures.push_back(FormatFigure(each[k]));
    }
    const bool one = slipped.size() == 1;
    // What matters comes first, in a sentence of its own that a shortened message keeps whole.
    return ListedInWords(names) + (one ? " is" : " are") +
           " likely mislabelled (a landmark slipped onto another's place, or two swapped), and the "
           "correction leans on " +
           (one ? "it. It stays" : "them. They stay") +
           " far less symmetric than the other chosen pairs after the correction: " + ListedInWords(figures) +
           (one ? " of its" : " of their") + " reach from the pairs' centre, against " +
           FormatFigure(Median(each)) + " for the median pair. Check the labels of " +
           (one ? "that dimension" : "those dimensions") + ", or leave " + (one ? "it" : "them") +
           " out and run again.";
}

} // namespace

std::string FormatFigure(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

CDistortionLeft MeasureDistortionLeft(const CRetrodeformationRequest& request, const MathMatrixBase<float>& m,
                                      bool leaveAsideSlipped)
{
    // The pairs to leave aside are chosen once, from their asymmetry after m, and before, after
    // and general are then all measured on the same remaining pairs; otherwise the figures would
    // not compare.
    const CRetrodeformationRequest rest =
        leaveAsideSlipped
            ? RequestWithoutPairs(request, FindSlippedPairs(MeasureEachPairsAsymmetry(request.points, m)))
            : request;
    CDistortionLeft left;
    left.before = MeasurePairAsymmetry(rest.points, CRetrodeformationOutcome::Identity());
    left.after = MeasurePairAsymmetry(rest.points, m);
    // Written as negations so that NaN is caught as well as a negative figure. The share then
    // keeps its default of 1, which Removed rejects.
    if (!(left.before >= 0) || !(left.after >= 0))
        return left;
    // What a general linear correction leaves: the pairs' noise, which no method removes (m is linear too).
    CRetrodeformationOutcome general;
    left.generalFit = RetrodeformClosedForm(rest, general);
    // The minimum keeps general from exceeding after, so the noise subtracted in ShareLeftBy is no
    // more than after squared. If the fit fails, general stays 0 and the share is simply after^2 /
    // before^2.
    if (left.generalFit)
        left.general = std::min(left.after, MeasurePairAsymmetry(rest.points, general.matrix));
    left.share = left.ShareLeftBy(left.after);
    return left;
}

double CDistortionLeft::ShareLeftBy(double asymmetry) const
{
    // With before 0.5, general 0.3 and asymmetry 0.4 the share is (0.16 - 0.09) / (0.25 - 0.09) =
    // 0.44.
    const double noise = general * general;
    const double shown = before * before - noise;
    if (!(shown > 0) || !(asymmetry >= 0))
        return 1;
    return std::clamp((asymmetry * asymmetry - noise) / shown, 0.0, 1.0);
}

bool CDistortionLeft::Removed() const
{
    // With before 0.2, general 0.02 and after 0.03, the correction removes 0.17 where 0.09 is
    // asked, 0.03 is within 0.25 * 0.2 = 0.05, and the share is about 0.013, so all three
    // conditions hold.
    return before - after >= kCorrectionRemovesAtLeast * (before - general) &&
           after <= std::max(kDistortionRemovedShare * before, (1 + kNoiseExplainedShare) * general) &&
           share <= kDistortionLeftAtMost;
}

bool CDistortionLeft::Symmetric() const
{
    const double noise = generalFit ? (1 + kNoiseExplainedShare) * general : 0;
    return after >= 0 && after <= std::max(kMirrorPairsAsymmetry, noise);
}

bool RemovedTheDistortion(const CRetrodeformationRequest& request, const MathMatrixBase<float>& m)
{
    return MeasureDistortionLeft(request, m).Removed();
}

std::vector<int> FindMislabelledPairs(const CRetrodeformationRequest& request, const MathMatrixBase<float>& m)
{
    const std::vector<double> each = MeasureEachPairsAsymmetry(request.points, m);
    std::vector<int> slipped = FindSlippedPairs(each);
    // The test for standing pairs comes first because it is cheap: without any, the closed-form
    // fit inside RemovedTheDistortion is not run.
    if (slipped.empty() || !RemovedTheDistortion(request, m))
        return {};
    // Left out one by one, the most asymmetric first, until a general fit without those leaves only
    // pairs among them standing out: those are the mislabelled ones.
    std::stable_sort(slipped.begin(), slipped.end(), [&each](int a, int b) { return each[a] > each[b]; });
    // Grows from one round to the next: a pair stays left out even when the fit without it failed
    // or did not settle the matter.
    std::vector<int> left;
    for (const int k : slipped)
    {
        left.push_back(k);
        CRetrodeformationOutcome general;
        if (!RetrodeformClosedForm(RequestWithoutPairs(request, left), general))
            continue;
        // Measured on all the request's pairs, including those the fit did not see, so indices
        // still follow the request and the left-out pairs show how far they are from the others'
        // symmetry.
        const std::vector<double> after = MeasureEachPairsAsymmetry(request.points, general.matrix);
        const std::vector<int> standing = FindSlippedPairs(after);
        // std::includes needs both ranges in ascending order; left is ordered by asymmetry, while
        // FindSlippedPairs already returns rising indices.
        std::vector<int> sorted = left;
        std::sort(sorted.begin(), sorted.end());
        if (standing.empty() ||
            !std::includes(sorted.begin(), sorted.end(), standing.begin(), standing.end()))
            continue;
        // A mislabelling is an exception: the pairs it names stand apart from every other pair, not at
        // the head of a slope of pairs the fit leaves asymmetric (as pairs that reach off a flat set are
        // where some other pair led the fit a little astray).
        double least = INFINITY;
        // The worst asymmetry among the pairs the fit used. A left-out pair that no longer stands
        // out counts neither here nor in least.
        double rest = 0;
        for (std::size_t j = 0; j < after.size(); ++j)
        {
            if (std::find(left.begin(), left.end(), static_cast<int>(j)) == left.end())
                rest = std::max(rest, after[j]);
            else if (std::find(standing.begin(), standing.end(), static_cast<int>(j)) != standing.end())
                least = std::min(least, after[j]);
        }
        // The first fit that passes the test above decides, and no further pair is left out. With
        // least 0.6 a rest of 0.1 names the pairs (0.6 against 0.3), while a rest of 0.25 names
        // none (0.6 against 0.75).
        return least >= kMislabelledApart * rest ? standing : std::vector<int>();
    }
    return {};
}

std::string DescribePairsSingledOut(const CRetrodeformationRequest& request, const std::vector<int>& pairs)
{
    if (pairs.empty())
        return {};
    std::vector<std::string> names;
    for (const int k : pairs)
        names.push_back(PairName(request, k));
    const bool one = pairs.size() == 1;
    return ListedInWords(names) + (one ? " is" : " are") +
           " likely mislabelled (a landmark slipped onto another's place, or two swapped): with " +
           (one ? "it" : "them") + " left out, the " + RetrodeformationMethodName(request.method) +
           " undoes the distortion, and " + (one ? "it stays" : "they stay") +
           " far less symmetric than the other chosen pairs after it. "
           "Check the labels of " +
           (one ? "that dimension" : "those dimensions") + ", or leave " + (one ? "it" : "them") +
           " out and run again.";
}

std::vector<int> FindSlippedPairs(const std::vector<double>& each)
{
    // Also keeps an empty list away from Median.
    if (each.size() < 4)
        return {};
    // Both limits must be passed: at a median of 0.01 a pair needs more than 0.08, but at 0.001
    // the floor of 0.05 decides, not 0.008.
    const double median = Median(each);
    std::vector<int> slipped;
    for (std::size_t k = 0; k < each.size(); ++k)
        if (each[k] > kSlippedPairOverMedian * median && each[k] > kSlippedPairShare)
            slipped.push_back(static_cast<int>(k));
    // The division is in whole numbers: up to 29 pairs allow 2 to stand out, 40 pairs allow 4.
    if (slipped.size() > std::max<std::size_t>(2, each.size() / 10))
        return {};
    return slipped;
}

std::string DescribePairAsymmetry(double before, double after)
{
    return "the chosen pairs' asymmetry " + FormatFigure(before) + " as found, " + FormatFigure(after) +
           " after";
}

void JudgeRetrodeformationResult(const CRetrodeformationRequest& request, CRetrodeformationOutcome& outcome)
{
    // Set before the early return, so that outcomes without a usable correction still carry the
    // figure as found.
    outcome.asymmetryBefore = MeasurePairAsymmetry(request.points, CRetrodeformationOutcome::Identity());
    if (outcome.failed || outcome.cancelled || outcome.noCorrection)
        return;
    outcome.asymmetryAfter = MeasurePairAsymmetry(request.points, outcome.matrix);
    // No pair is left aside here: the verdict covers all the chosen pairs, so one that stands out
    // counts against the symmetry.
    outcome.symmetric = MeasureDistortionLeft(request, outcome.matrix, false).Symmetric();
    if (outcome.otherAnswer)
    {
        outcome.otherAsymmetryAfter = MeasurePairAsymmetry(request.points, *outcome.otherAnswer);
        outcome.otherSymmetric = MeasureDistortionLeft(request, *outcome.otherAnswer, false).Symmetric();
    }
    const std::string slipped = DescribeSlippedPairs(request, outcome.matrix);
    // Negated so that an unchanged asymmetry, or one that is NaN, fails the result too.
    if (!(outcome.asymmetryAfter < outcome.asymmetryBefore))
    {
        std::string text = "The " + RetrodeformationMethodName(request.method) +
                           " did not make the chosen pairs more symmetric (" +
                           DescribePairAsymmetry(outcome.asymmetryBefore, outcome.asymmetryAfter) +
                           "), so it found no correction; no result is shown.";
        if (!slipped.empty())
            text += "\n\n" + slipped;
        outcome.Fail(text);
        return;
    }
    if (!slipped.empty())
        outcome.warning = slipped + (outcome.warning.empty() ? "" : "\n\n" + outcome.warning);
}
