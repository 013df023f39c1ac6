#include "morphometrics/RetrodeformSingleAxis.h"

#include "morphometrics/AssessRetrodeformationPairs.h"
#include "morphometrics/CMatrix3x3.h"
#include "morphometrics/CPointPairList.h"
#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/CStretchPlane.h"
#include "morphometrics/JudgeRetrodeformationResult.h"
#include "morphometrics/MeasurePairAsymmetry.h"
#include "morphometrics/UniaxialStretch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

// Below this departure of the stretch factor from 1 (0.1%) the two answers are one: no stretch at all.
constexpr double kNoStretch = 1e-3;
constexpr double kPi = 3.14159265358979323846;

// The direction with its largest component made positive, as "(0.71, 0.43, 0.57)".
std::string FormatAxis(CVector3d d)
{
    const double largest = std::abs(d.x) >= std::abs(d.y) && std::abs(d.x) >= std::abs(d.z) ? d.x
                           : std::abs(d.y) >= std::abs(d.z)                                 ? d.y
                                                                                            : d.z;
    if (largest < 0)
        d.ScaleInPlace(-1);
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", d.x + 0.0, d.y + 0.0, d.z + 0.0);
    return text;
}

// "the stretch by 1.60 along (...)" or "the shrink to 0.63 (1/1.60) along (...)".
std::string NameStretch(double factor, const CVector3d& d)
{
    char text[96];
    if (factor >= 1)
        std::snprintf(text, sizeof text, "the stretch by %.2f along ", factor);
    else
        std::snprintf(text, sizeof text, "the shrink to %.2f (1/%.2f) along ", factor, 1 / factor);
    return text + FormatAxis(d);
}

// The volume-keeping stretch of the plane at angle x, as floats; false when it is not finite.
bool StretchAt(const CStretchPlane& plane, double x, MathMatrixBase<float>& result, double& factor,
               CVector3d& direction)
{
    factor = plane.StretchFactor(x);
    plane.Direction(direction, x);
    CMatrix3x3 stretch;
    UniaxialStretch(stretch, direction, factor);
    if (!(factor > 0) || !stretch.IsFinite())
        return false;
    result = MathMatrixBase<float>(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.SetValue(r, c, static_cast<float>(stretch.At(r, c)));
    return true;
}

// The single-axis answers the plane admits besides the best: every axis of the plane at an angle x whose
// squared factor Ratio(x) is positive makes the pairs symmetric (in exact arithmetic), each with its own
// factor, from the mildest stretch (the best angle) and the mildest shrink (at right angles) to ever
// stronger ones. Sampled every degree, up to kStrongestFactor either way, keeping the answers as symmetric
// as the best (AsSymmetricAs).
struct CSingleAxisFamily
{
    int members = 0;
    double spreadDegrees = 0; // the arc of axes (of 180 degrees) the members span
    double mostStretch = 1;
    double mostShrink = 1;
};

// A sampled axis belongs to the family when it makes the pairs as symmetric as the best answer
// (AsSymmetricAs) and, where the general fit shows the pairs' noise, removes their distortion as the best
// does (at most kDistortionLeftAtMost of it left):
// on noisy pairs, within half the best's asymmetry lies an axis that leaves most of the distortion.
bool IsFamilyMember(double asymmetry, double best, const CDistortionLeft& figures)
{
    return AsSymmetricAs(asymmetry, best) &&
           (!figures.generalFit || figures.ShareLeftBy(asymmetry) <= kDistortionLeftAtMost);
}

constexpr double kStrongestFactor = 3;
constexpr int kFamilySamples = 180;
// More members than the two answers and their sampled neighbours make a family.
constexpr int kFamilyMembers = 5;

CSingleAxisFamily SampleFamily(const CStretchPlane& plane, const CSimplePointSet& points, double best,
                               const CDistortionLeft& figures)
{
    CSingleAxisFamily family;
    std::vector<int> angles;
    for (int i = 0; i < kFamilySamples; ++i)
    {
        MathMatrixBase<float> m;
        double factor = 1;
        CVector3d direction;
        if (!StretchAt(plane, plane.BestAngle() + kPi * i / kFamilySamples, m, factor, direction) ||
            factor > kStrongestFactor || factor < 1 / kStrongestFactor ||
            !IsFamilyMember(MeasurePairAsymmetry(points, m), best, figures))
            continue;
        ++family.members;
        angles.push_back(i);
        family.mostStretch = std::max(family.mostStretch, factor);
        family.mostShrink = std::min(family.mostShrink, factor);
    }
    // The arc is the half turn less the widest gap between neighbouring members (the axes wrap round).
    int widestGap = 0;
    for (std::size_t k = 0; k < angles.size(); ++k)
    {
        const int next = k + 1 < angles.size() ? angles[k + 1] : angles.front() + kFamilySamples;
        widestGap = std::max(widestGap, next - angles[k]);
    }
    if (!angles.empty())
        family.spreadDegrees = 180.0 * (kFamilySamples - widestGap) / kFamilySamples;
    return family;
}

// The other answer (the mildest shrink, at right angles to the mildest stretch shown) and the words on
// the answers: two where the pairs admit only these two, one of many where they admit a family.
void OfferTheOtherAnswer(const CStretchPlane& plane, double factor, const CVector3d& direction,
                         const CSimplePointSet& points, const CDistortionLeft& figures,
                         CRetrodeformationOutcome& outcome)
{
    const double other = plane.OtherAngle();
    MathMatrixBase<float> answer;
    double otherFactor = 1;
    CVector3d otherDirection;
    if (std::abs(std::log(factor)) < kNoStretch ||
        !StretchAt(plane, other, answer, otherFactor, otherDirection))
        return;
    outcome.otherAnswer = answer;
    outcome.shownAnswer = NameStretch(factor, direction);
    outcome.otherAnswerName = NameStretch(otherFactor, otherDirection);
    const auto undoes = [](double f) { return f >= 1 ? "a squash" : "a stretch"; };
    const double best =
        std::min(MeasurePairAsymmetry(points, outcome.matrix), MeasurePairAsymmetry(points, answer));
    const CSingleAxisFamily family = SampleFamily(plane, points, best, figures);
    if (family.members > kFamilyMembers)
    {
        outcome.oneOfMany = true;
        char reach[240];
        std::snprintf(
            reach, sizeof reach,
            "stretches by %.2f to %.2f and shrinks to %.2f down to %.2f (of those within a factor "
            "of %.0f), along axes spread over %.0f degrees of one plane, each axis with its own factor",
            std::max(factor, otherFactor), family.mostStretch, std::min(factor, otherFactor),
            family.mostShrink, kStrongestFactor, family.spreadDegrees);
        outcome.answers =
            "Many single-axis corrections make the chosen pairs equally symmetric: " + std::string(reach) +
            ". The pairs cannot tell which of them undoes the distortion.\n\nPane C shows one of many, " +
            outcome.shownAnswer +
            ": the mildest stretch among them, as the program takes the distortion for "
            "a squash (as burial compacts a fossil) and changes the specimen no more than it must. The "
            "mildest shrink among them is " +
            outcome.otherAnswerName +
            "; where the specimen was stretched instead (as by shearing in the rock), it may be the nearer "
            "one.\n\nShow " +
            outcome.otherAnswerName + " instead?";
        return;
    }
    // Pairs left asymmetric (a mislabelled pair) are not said to be made symmetric.
    outcome.answers =
        std::string("Two single-axis corrections ") +
        (figures.Symmetric() ? "make the chosen pairs symmetric: " : "fit the chosen pairs equally well: ") +
        outcome.shownAnswer + ", which undoes " + undoes(factor) + " along that axis, and " +
        outcome.otherAnswerName + ", which undoes " + undoes(otherFactor) +
        " along that axis. The pairs cannot tell them apart: they differ by a change of "
        "proportions that keeps the specimen symmetric.\n\nPane C shows " +
        outcome.shownAnswer +
        ": the program takes the distortion for a squash, as burial "
        "compacts a fossil. Where the specimen was stretched instead (as by shearing in the "
        "rock), the other answer is the true one.\n\nShow " +
        outcome.otherAnswerName + " instead?";
}

// Refuses the stretch m that leaves the pairs' distortion (figures, of every pair): the words give how much
// of it remains against what a general linear correction leaves. Returns false.
bool RefuseAsNoCorrection(const MathMatrixBase<float>& m, const CDistortionLeft& figures,
                          CRetrodeformationOutcome& outcome)
{
    outcome.refused = m;
    char left[32];
    std::snprintf(left, sizeof left, "%.0f%%", 100 * std::sqrt(figures.share));
    return outcome.Fail(
        "No single-axis stretch restores the symmetry of the chosen pairs: the one the single axis finds leaves " +
        std::string(left) + " of their distortion (" + DescribePairAsymmetry(figures.before, figures.after) +
        "), where a general linear correction (the closed form) leaves " + FormatFigure(figures.general) +
        ", what the pairs' noise explains. The distortion is not a stretch along one axis, or the pairs' noise "
        "hides its axis; no result is shown. Try the closed form.");
}

CVector3d ToDouble(const Toolbox::CPoint<float>& p)
{
    return CVector3d(p.x, p.y, p.z);
}

} // namespace

bool RetrodeformSingleAxis(const CRetrodeformationRequest& request, CRetrodeformationOutcome& outcome)
{
    const CSimplePointSet& points = request.points;
    if (!CheckRetrodeformationPairs(points, outcome))
        return false;
    // Mirror-image pairs: the plane's best angle is whatever rounding makes of a factor of 1, and it may
    // stand on either of the two readings.
    if (ArePairsMirrorImages(points))
        return outcome.NeedNoCorrection();
    CPointPairList pairs;
    for (int k = 0; k + 1 < points.GetCount(); k += 2)
        if (!points.IsMissing(k) && !points.IsMissing(k + 1))
            pairs.Add(CPointPair(ToDouble(*points.GetPoint(k)), ToDouble(*points.GetPoint(k + 1))));
    if (pairs.Count() == 0)
        return outcome.Fail("Retrodeformation needs at least one complete dimension pair.");
    pairs.Translate(CVector3d(request.centreVertex[0], request.centreVertex[1], request.centreVertex[2]));

    CMatrix3x3 selfSum;
    CMatrix3x3 crossSum;
    pairs.SumOfSelfOuterProducts(selfSum);
    pairs.SumOfCrossOuterProducts(crossSum);
    CStretchPlane plane;
    if (!plane.Compute(selfSum, crossSum))
        return outcome.Fail("The chosen dimensions do not determine a stretch plane: choose dimensions that "
                            "are not all alike in direction and length.");
    const double angle = plane.BestAngle();
    MathMatrixBase<float> result;
    double factor = 1;
    CVector3d direction;
    if (!StretchAt(plane, angle, result, factor, direction))
        return outcome.Fail("The single-axis stretch of the chosen dimensions is not finite.");
    // A stretch that leaves the distortion (the pairs strained other than along one axis, or too noisy to
    // show its axis) is no correction, however much more symmetric it makes the pairs.
    // Pairs that stand out after it (a slipped pair) are left aside for the judgement, not for the words.
    const CDistortionLeft figures = MeasureDistortionLeft(request, result, false);
    const CDistortionLeft verdict = MeasureDistortionLeft(request, result);
    if (verdict.generalFit && !verdict.Removed())
        return RefuseAsNoCorrection(result, figures, outcome);
    outcome.matrix = result;
    OfferTheOtherAnswer(plane, factor, direction, points, figures, outcome);
    return true;
}
