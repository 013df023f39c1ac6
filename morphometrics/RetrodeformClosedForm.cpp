#include "morphometrics/RetrodeformClosedForm.h"

#include "morphometrics/AssessRetrodeformationPairs.h"
#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/ComputeSymmetricEigen.h"
#include "morphometrics/JudgeRetrodeformationResult.h"
#include "morphometrics/MeasurePairAsymmetry.h"
#include "morphometrics/RotationBuilders.h"
#include "morphometrics/SingularValueDecomposition.h"
#include "toolbox/CHornAlignment.h"

#include <cmath>
#include <string>

namespace
{

using Point = Toolbox::CPoint<float>;
using FloatMatrix = MathMatrixBase<float>;
using DoubleMatrix = MathMatrixBase<double>;

constexpr int kRefinementPasses = 10;
// A correction whose most stretched direction is at most this much longer than its least (0.1%) changes
// no proportions: a turn with a uniform scale.
constexpr double kNoProportionChange = 1.001;

// The words of a correction that changes proportions. Mirror-image pairs fix only the map that takes each
// point to its partner; any change of proportions that keeps the corrected specimen symmetric (the width
// across the midline plane against the sizes within it, and the proportions within it) keeps the pairs
// mirror images too. The refinement takes the symmetric shape nearest to the specimen as found.
constexpr const char* kOneOfMany =
    "The pairs fix this correction only up to a change of proportions that keeps the specimen symmetric: "
    "its width across the midline plane against its size within that plane, and its proportions within "
    "that plane. Every such change of the shape in pane C leaves the pairs just as symmetric, so the pairs "
    "cannot tell which of these shapes the specimen had before it was distorted.\n\nPane C shows one of "
    "them, the symmetric shape nearest to the specimen as found. It comes near the true shape where the "
    "distortion was a shear across the midline plane; after a compaction or a stretch along a slanting axis "
    "it may be "
    "farther from the true shape than the specimen as found. Single axis searches instead among the "
    "stretches and compactions along one axis that make the pairs symmetric.";

bool Refuse(std::string& error, const char* text)
{
    error = text;
    return false;
}

bool BothPresent(const CSimplePointSet& s, int k)
{
    return !s.IsMissing(2 * k) && !s.IsMissing(2 * k + 1);
}

// Every present point p of s becomes m p (m 3 x 3 or larger; its upper-left 3 x 3 block is used).
void ApplyLinear(const FloatMatrix& m, CSimplePointSet& s)
{
    for (int i = 0; i < s.GetCount(); ++i)
    {
        if (s.IsMissing(i))
            continue;
        const Point p = *s.GetPoint(i);
        Point q;
        for (int r = 0; r < 3; ++r)
            q[r] = m.GetValue(r, 0) * p.x + m.GetValue(r, 1) * p.y + m.GetValue(r, 2) * p.z;
        s.SetPoint(i, q);
    }
}

// Mean of the pair midpoints and of the pair differences a - b over the pairs with both points present.
int PairMeans(const CSimplePointSet& s, Point& midpoint, Point& difference)
{
    float sum[3] = {0, 0, 0};
    float delta[3] = {0, 0, 0};
    int count = 0;
    for (int k = 0; k < s.GetCount() / 2; ++k)
    {
        if (!BothPresent(s, k))
            continue;
        const Point& a = *s.GetPoint(2 * k);
        const Point& b = *s.GetPoint(2 * k + 1);
        for (int r = 0; r < 3; ++r)
        {
            sum[r] += (a[r] + b[r]) / 2;
            delta[r] += a[r] - b[r];
        }
        ++count;
    }
    for (int r = 0; r < 3 && count > 0; ++r)
    {
        midpoint[r] = sum[r] / count;
        difference[r] = delta[r] / count;
    }
    return count;
}

void SubtractFromPresent(CSimplePointSet& s, const Point& m)
{
    for (int i = 0; i < s.GetCount(); ++i)
        if (!s.IsMissing(i))
            s.SetPoint(i, Point(s.GetPoint(i)->x - m.x, s.GetPoint(i)->y - m.y, s.GetPoint(i)->z - m.z));
}

// Q = sum a a^T + b b^T and P2 = sum a b^T + b a^T over the complete pairs, in double.
void PairSums(const CSimplePointSet& s, DoubleMatrix& q, DoubleMatrix& p2)
{
    q = DoubleMatrix(3, 3);
    p2 = DoubleMatrix(3, 3);
    for (int k = 0; k < s.GetCount() / 2; ++k)
    {
        if (!BothPresent(s, k))
            continue;
        const Point& a = *s.GetPoint(2 * k);
        const Point& b = *s.GetPoint(2 * k + 1);
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                q.At(r, c) += double(a[r]) * a[c] + double(b[r]) * b[c];
                p2.At(r, c) += double(a[r]) * b[c] + double(b[r]) * a[c];
            }
        }
    }
}

double GuardedInverseRoot(double denominator)
{
    return denominator <= 1e-15 ? 100000000.0 : 1 / std::sqrt(denominator);
}

// Stage A on the centred points p.
bool EstimateCorrection(const CSimplePointSet& p, FloatMatrix& x, std::string& error)
{
    DoubleMatrix q;
    DoubleMatrix p2;
    PairSums(p, q, p2);
    DoubleMatrix r;
    if (!InverseSquareRoot(q, r))
        return Refuse(error,
                      "The chosen dimension pairs lie in one plane, so the closed form cannot determine the "
                      "deformation across it. Choose dimension pairs that reach off that plane.");
    DoubleMatrix values;
    DoubleMatrix vectors;
    if (!ComputeSymmetricEigen(r.Multiply(p2).Multiply(r), values, vectors))
        return Refuse(error, "The eigen-decomposition of the chosen dimension pairs failed.");
    const double l0 = values.GetValue(0, 0);
    const double l1 = values.GetValue(1, 0);
    const double l2 = values.GetValue(2, 0);
    DoubleMatrix k(3, 3);
    k.SetValue(0, 0, GuardedInverseRoot(std::abs(1 - l0)));
    k.SetValue(1, 1, GuardedInverseRoot(std::abs(1 - l1)));
    k.SetValue(2, 2, GuardedInverseRoot(std::abs(1 + l2)));
    // The factors are non-negative in exact arithmetic; their magnitudes keep rounding from giving NaN.
    double s = std::pow(std::abs(q.Determinant() * (1 - l0) * (1 - l1) * (1 + l2)), 0.16666666666666666);
    if (std::abs(s / 1e15) >= std::abs(s))
        s = 1e-8;
    DoubleMatrix et(vectors);
    et.Transpose();
    const DoubleMatrix t = k.Multiply(et).Multiply(r);
    DoubleMatrix u;
    DoubleMatrix sv;
    DoubleMatrix vt;
    if (!SingularValueDecomposition(t, u, sv, vt))
        return Refuse(error, "The singular value decomposition of the closed-form estimate failed.");
    u.Transpose();
    const DoubleMatrix estimate = vt.Multiply(u).Multiply(t);
    x = FloatMatrix(3, 3);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            x.SetValue(row, col, static_cast<float>(s * estimate.GetValue(row, col)));
    return true;
}

// One refinement pass; c accumulates its linear part.
bool RefineOnce(CSimplePointSet& s1, const CSimplePointSet& s2, FloatMatrix& c, MirrorStrainFit fit,
                std::string& error)
{
    Point midpoint;
    Point delta;
    if (PairMeans(s1, midpoint, delta) > 0)
        SubtractFromPresent(s1, midpoint);
    FloatMatrix g(4, 4);
    const float direction[3] = {delta.x, delta.y, delta.z};
    if (!RotationFromDirection(direction, g))
        return Refuse(error, "The corrected dimension pairs have no common direction.");
    ApplyLinear(g, s1);

    CSimplePointSet uncorrected;
    CSimplePointSet corrected;
    for (int k = 0; k < s1.GetCount() / 2; ++k)
    {
        if (!BothPresent(s1, k) || !BothPresent(s2, k))
            continue;
        const auto midline = [k](const CSimplePointSet& s)
        {
            const Point& a = *s.GetPoint(2 * k);
            const Point& b = *s.GetPoint(2 * k + 1);
            return Point(0, (a.y + b.y) / 2, (a.z + b.z) / 2);
        };
        uncorrected.AddPoint(midline(s2), false, 0);
        corrected.AddPoint(midline(s1), false, 0);
    }
    // The rigid fit of the uncorrected midline onto the corrected one, applied to the corrected points.
    CHornAlignment horn;
    if (!horn.Compute(uncorrected, corrected))
        return Refuse(error, "The midline of the corrected dimension pairs could not be aligned.");
    horn.Transform(s1, s1);
    FloatMatrix h;
    RotationOfRigidTransform(horn.GetTransform(), h);

    FloatMatrix f;
    if (!fit(s1, s2, f))
        return Refuse(error,
                      "The closed-form least-squares fit is singular: the corrected dimension pairs lie "
                      "in one plane (or on one line), so the stretch across it is not determined. "
                      "Choose dimension pairs that reach off that plane.");
    ApplyLinear(f, s1);

    FloatMatrix g3(3, 3);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            g3.SetValue(row, col, g.GetValue(row, col));
    c = f.Multiply(h).Multiply(g3).Multiply(c);
    return true;
}

bool IsFiniteInvertible(const FloatMatrix& m)
{
    DoubleMatrix d(3, 3);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            if (!std::isfinite(m.GetValue(r, c)))
                return false;
            d.SetValue(r, c, m.GetValue(r, c));
        }
    }
    const double det = d.Determinant();
    return std::isfinite(det) && det != 0;
}

// Refuses a result that leaves the pairs no more symmetric than they were (they were not mirror images);
// words a result that changes the specimen's proportions as one of many. Returns false with outcome
// failed.
bool JudgeResult(const CSimplePointSet& points, const FloatMatrix& result, CRetrodeformationOutcome& outcome)
{
    const double before = MeasurePairAsymmetry(points, CRetrodeformationOutcome::Identity());
    const double after = MeasurePairAsymmetry(points, result);
    if (!(after < before))
    {
        outcome.refused = result;
        return outcome.Fail("The closed form did not make the chosen pairs more symmetric (" +
                            DescribePairAsymmetry(before, after) +
                            "), so it found no correction; no result is shown." + kClosedFormTryOthers);
    }
    if (MeasureAnisotropy(result) > kNoProportionChange)
        outcome.warning += std::string(outcome.warning.empty() ? "" : "\n\n") + kOneOfMany;
    return true;
}

} // namespace

bool RetrodeformClosedForm(const CRetrodeformationRequest& request, CRetrodeformationOutcome& outcome,
                           MirrorStrainFit fit)
{
    outcome.cancelled = false;
    if (!CheckRetrodeformationPairs(request.points, outcome))
        return false;
    // Pairs that are mirror images already need no correction. The refinement would not give it: its frame,
    // the middle vertex's normal, is seldom the exact mirror normal, and it would change the proportions.
    if (ArePairsMirrorImages(request.points))
        return outcome.NeedNoCorrection();
    CSimplePointSet p(request.points);
    Point midpoint;
    Point delta;
    if (PairMeans(p, midpoint, delta) == 0)
        return outcome.Fail("Retrodeformation needs at least one complete dimension pair.");
    SubtractFromPresent(p, midpoint);

    FloatMatrix x;
    std::string error;
    if (!EstimateCorrection(p, x, error))
        return outcome.Fail(error);

    FloatMatrix u0(4, 4);
    const float normal[3] = {request.centreVertex[3], request.centreVertex[4], request.centreVertex[5]};
    if (!RotationFromDirection(normal, u0))
        return outcome.Fail("The middle vertex of the mesh has no normal.");
    CSimplePointSet s1(p);
    CSimplePointSet s2(p);
    ApplyLinear(x, s1);
    ApplyLinear(u0, s2);

    FloatMatrix c = CRetrodeformationOutcome::Identity();
    for (int pass = 0; pass < kRefinementPasses; ++pass)
        if (!RefineOnce(s1, s2, c, fit, error))
            return outcome.Fail(error);

    const FloatMatrix result = c.Multiply(x);
    if (!IsFiniteInvertible(result))
        return outcome.Fail("The closed-form result is not a finite invertible matrix.");
    if (!JudgeResult(request.points, result, outcome))
        return false;
    outcome.matrix = result;
    return true;
}
