/*
 * Judges whether paired points spread far enough in all three directions to determine a
 * deformation, and words the refusal or the warning. The scatter of the points about their centre
 * yields a thickness from its eigenvalues; the number of distinct pairs is tested first, then the
 * thickness against two limits. CheckRetrodeformationPairs carries the verdict into the outcome as
 * a failure or a warning. A pair with a missing point is left out of both the scatter and the
 * count.
 */
#include "morphometrics/AssessRetrodeformationPairs.h"

#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/ComputeSymmetricEigen.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/MathMatrixBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{

// Has no full stop, because the two messages that use it end the sentence differently.
constexpr const char* kWhatToDo = "Choose dimension pairs that reach well off that plane (at different "
                                  "heights across it)";

// Takes a fraction and keeps two significant digits: 0.034 becomes 3.4%.
std::string Percent(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2g%%", 100 * value);
    return text;
}

// Scatter of the points of the complete pairs about their centre; the pair count in pairs.
MathMatrixBase<double> PairScatter(const CSimplePointSet& points, int& pairs)
{
    // Two passes are needed, as the deviations can be summed only once the centre is known. Both
    // must skip the same pairs, or the centre would not belong to the points summed.
    double centre[3] = {0, 0, 0};
    pairs = 0;
    // The bound drops a last point without a partner: 7 points give k = 0 to 2, and point 6 is
    // ignored.
    for (int k = 0; 2 * k + 1 < points.GetCount(); ++k)
    {
        if (points.IsMissing(2 * k) || points.IsMissing(2 * k + 1))
            continue;
        for (int i : {2 * k, 2 * k + 1})
            for (int r = 0; r < 3; ++r)
                centre[r] += (*points.GetPoint(i))[r];
        ++pairs;
    }
    MathMatrixBase<double> scatter(3, 3);
    if (pairs == 0)
        return scatter;
    // Each pair adds two points to the sum, hence the factor 2.
    for (double& c : centre)
        c /= 2.0 * pairs;
    for (int k = 0; 2 * k + 1 < points.GetCount(); ++k)
    {
        if (points.IsMissing(2 * k) || points.IsMissing(2 * k + 1))
            continue;
        for (int i : {2 * k, 2 * k + 1})
        {
            double d[3];
            for (int r = 0; r < 3; ++r)
                d[r] = (*points.GetPoint(i))[r] - centre[r];
            // The sums are not divided by the point count: the thickness is a ratio of
            // eigenvalues, in which such a factor cancels.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    scatter.At(r, c) += d[r] * d[c];
        }
    }
    return scatter;
}

// The complete pairs that join two points no pair before them joins (in either order).
int DistinctPairs(const CSimplePointSet& points)
{
    // With points A, B and C, the pairs (A, B), (B, A) and (A, C) count as 2.
    std::vector<std::pair<Toolbox::CPoint<float>, Toolbox::CPoint<float>>> seen;
    for (int k = 0; 2 * k + 1 < points.GetCount(); ++k)
    {
        if (points.IsMissing(2 * k) || points.IsMissing(2 * k + 1))
            continue;
        const Toolbox::CPoint<float>& a = *points.GetPoint(2 * k);
        const Toolbox::CPoint<float>& b = *points.GetPoint(2 * k + 1);
        if (std::none_of(seen.begin(), seen.end(),
                         [&](const auto& p)
                         { return (p.first == a && p.second == b) || (p.first == b && p.second == a); }))
            seen.push_back({a, b});
    }
    return static_cast<int>(seen.size());
}

} // namespace

CRetrodeformationPairsVerdict AssessRetrodeformationPairs(const CSimplePointSet& points)
{
    CRetrodeformationPairsVerdict verdict;
    int complete = 0;
    const MathMatrixBase<double> scatter = PairScatter(points, complete);
    // Repeated pairs still weigh in the scatter; only the count held against the minimum leaves
    // them out.
    verdict.pairs = DistinctPairs(points);
    MathMatrixBase<double> values;
    MathMatrixBase<double> vectors;
    // Row 0 holds the largest eigenvalue and row 2 the smallest. Rounding can push the smallest
    // just below zero, so it is clamped before the root; the test for a positive largest avoids a
    // division by zero when all points coincide. Eigenvalues 100 and 0.09 give sqrt(0.0009) =
    // 0.03, a weak verdict.
    if (complete > 0 && ComputeSymmetricEigen(scatter, values, vectors) && values.GetValue(0, 0) > 0)
        verdict.thickness = std::sqrt(std::max(0.0, values.GetValue(2, 0)) / values.GetValue(0, 0));
    // A NaN would fail both comparisons below and end as kDetermined; as 0 it counts as flat.
    if (!std::isfinite(verdict.thickness))
        verdict.thickness = 0;

    // This refusal and the flat one leave kind at its default, kUndetermined.
    if (verdict.pairs < kMinimumRetrodeformationPairs)
    {
        verdict.words = "Retrodeformation needs at least " + std::to_string(kMinimumRetrodeformationPairs) +
                        " complete dimension pairs to determine the deformation; " +
                        std::to_string(verdict.pairs) + (verdict.pairs == 1 ? " was" : " were") + " given" +
                        (complete > verdict.pairs ? " (a pair repeated counts once)" : "") +
                        ". Choose more dimensions.";
        return verdict;
    }
    const std::string spread = "The chosen dimension pairs spread across their flattest direction only " +
                               Percent(verdict.thickness) + " as far as along their widest";
    if (verdict.thickness <= kFlatPairsThickness)
    {
        verdict.words = spread +
                        ": they lie in one plane, so the deformation across that plane is not "
                        "determined and no result is shown. " +
                        std::string(kWhatToDo) + ".";
        return verdict;
    }
    if (verdict.thickness < kThinPairsThickness)
    {
        verdict.kind = CRetrodeformationPairsVerdict::kWeak;
        verdict.words = spread +
                        ": they lie nearly in one plane, so the correction across that plane rests "
                        "on small differences and may be far off. " +
                        std::string(kWhatToDo) + ", or use this result only as a guess.";
        return verdict;
    }
    verdict.kind = CRetrodeformationPairsVerdict::kDetermined;
    return verdict;
}

bool CheckRetrodeformationPairs(const CSimplePointSet& points, CRetrodeformationOutcome& outcome)
{
    const CRetrodeformationPairsVerdict verdict = AssessRetrodeformationPairs(points);
    if (verdict.kind == CRetrodeformationPairsVerdict::kUndetermined)
        return outcome.Fail(verdict.words);
    // The words are empty for a determined verdict, so this also clears a warning already in the
    // outcome.
    outcome.warning = verdict.words;
    return true;
}
