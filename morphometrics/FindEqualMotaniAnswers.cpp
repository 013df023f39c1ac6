/*
 * Decides whether a Motani search has one answer or several that its pairs cannot tell apart, and
 * words the result for the user. Answers are first filtered by error, then reduced to those whose
 * size-normalised matrices differ. The texts for two and for more equal answers read that list and
 * count on its first entry having the lowest error.
 */
#include "morphometrics/FindEqualMotaniAnswers.h"

#include "morphometrics/MeasurePairAsymmetry.h"
#include "morphometrics/RetroLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// The matrix scaled to determinant 1 (as doubles, row by row); empty when it is singular.
std::vector<double> Shape(const MathMatrixBase<float>& m)
{
    // An answer without a full 3 x 3 matrix is treated like a singular one.
    if (m.GetRows() < 3 || m.GetCols() < 3)
        return {};
    MathMatrixBase<double> copy(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            copy.SetValue(r, c, m.GetValue(r, c));
    const double determinant = copy.Determinant();
    // Written as a negated comparison so that a NaN determinant is refused as well as zero.
    if (!(std::abs(determinant) > 0) || !std::isfinite(determinant))
        return {};
    // Scaling by s multiplies a 3 x 3 determinant by s cubed, hence the cube root: a determinant
    // of 8 gives s = 0.5. cbrt keeps the sign, so -8 gives -0.5 and the result still has
    // determinant 1.
    const double scale = 1 / std::cbrt(determinant);
    std::vector<double> shape;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            shape.push_back(m.GetValue(r, c) * scale);
    return shape;
}

// Compares element by element; an empty shape never equals a full one, as their sizes differ.
bool SameShape(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > kDistinctMotaniShapes)
            return false;
    return true;
}

std::string FormatError(float error)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", error);
    return text;
}

} // namespace

// Takes the whole values array of an answer, but the error in v[5] is left out of the text.
std::string FormatMotaniVariables(const std::array<float, 6>& v)
{
    char text[160];
    std::snprintf(text, sizeof text, "I %.0f, J %.0f, K %.0f, A %.0f%%, B %.0f%%", v[0], v[1], v[2], v[3],
                  v[4]);
    return text;
}

// With a noiseError of 0 the bound is kEqualMotaniErrors, so exact pairs still get a small
// allowance.
bool ReachesNoiseLevel(float error, float noiseError)
{
    return error <= std::max(kEqualMotaniErrors, (1 + float(kNoiseExplainedShare)) * noiseError);
}

std::vector<CMotaniAnswer> FindEqualMotaniAnswers(const std::vector<CMotaniAnswer>& answers, float noiseError)
{
    if (answers.empty())
        return {};
    // min_element returns the first of several equal minima, so a tie goes to the earlier start.
    const auto lowest = std::min_element(answers.begin(), answers.end(),
                                         [](const CMotaniAnswer& a, const CMotaniAnswer& b)
                                         { return a.values[5] < b.values[5]; });
    // Errors apart by less than a share of what the pairs' noise leaves are not told apart by the pairs,
    // where the lowest reaches what the noise leaves.
    const float tolerance = ReachesNoiseLevel(lowest->values[5], noiseError)
                                ? std::max(kEqualMotaniErrors, float(kNoiseExplainedShare) * noiseError)
                                : kEqualMotaniErrors;
    std::vector<CMotaniAnswer> equal = {*lowest};
    std::vector<std::vector<double>> shapes = {Shape(lowest->matrix)};
    for (const CMotaniAnswer& answer : answers)
    {
        // The negated test also skips an answer whose error is NaN. With noiseError 0 and a lowest
        // error of 0.5, 0.5005 passes and 0.502 does not.
        if (!(answer.values[5] <= lowest->values[5] + tolerance))
            continue;
        const std::vector<double> shape = Shape(answer.matrix);
        // Each candidate is compared with every shape kept so far, which also stops the lowest
        // answer from being added twice. The outcome depends on order: if one element reads 1.00,
        // 1.015 and 1.03, the second is dropped as equal to the first, while the third is kept.
        if (shape.empty() ||
            std::any_of(shapes.begin(), shapes.end(), [&](const auto& s) { return SameShape(s, shape); }))
            continue;
        equal.push_back(answer);
        shapes.push_back(shape);
    }
    return equal;
}

std::string DescribeOpenMotaniAnswer(const std::vector<CMotaniAnswer>& equal, bool withinNoise,
                                     const std::array<std::int32_t, 10>& limits)
{
    // With fewer than two answers nothing is open, and the empty string says so.
    if (equal.size() < 2)
        return {};
    const std::string free = DescribeFreeRetroStretchVariables(limits);
    return "The error surface is flat: " + std::to_string(equal.size()) +
           " corrections that shape the specimen differently reach the lowest error (" +
           FormatError(equal[0].values[5]) + ")" +
           (withinNoise ? " or one above it by less than the pairs' noise explains" : "") + ", among them " +
           FormatMotaniVariables(equal[0].values) + " and " + FormatMotaniVariables(equal[1].values) +
           ". The chosen pairs do not tell them apart, so none of them is the answer, and no result is "
           "shown: within these limits the pairs do not fix the Motani variables. Narrow the limits under "
           "Advanced to what is known of the distortion" +
           (free.empty() ? std::string() : " (hold " + free + " where it is known)") +
           ", or use Single axis or Closed form solution.";
}

std::string DescribeTwoMotaniAnswers(const std::vector<CMotaniAnswer>& equal, float noiseError)
{
    if (equal.size() != 2)
        return {};
    // The first entry has the lowest error, so false here means a tie, which search order decided.
    const bool lower = equal[0].values[5] < equal[1].values[5];
    // Testing the larger error makes sure that both reach the noise level.
    const bool reached = ReachesNoiseLevel(std::max(equal[0].values[5], equal[1].values[5]), noiseError);
    return std::string("Two corrections ") +
           (reached ? "make every pair equally far from the centre" : "fit the chosen pairs equally well") +
           " and shape the specimen differently: " + FormatMotaniVariables(equal[0].values) + " (error " +
           FormatError(equal[0].values[5]) + ") and " + FormatMotaniVariables(equal[1].values) + " (error " +
           FormatError(equal[1].values[5]) +
           "). The chosen pairs cannot tell them apart.\n\nPane C shows the first, as it " +
           (lower ? "reached the lower error" : "came first in the search") +
           ". Where what is known of the specimen says otherwise, the second is the true one.\n\nShow " +
           FormatMotaniVariables(equal[1].values) + " instead?";
}
