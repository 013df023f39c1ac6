#include "RetrodeformationFixtures.h"

#include "morphometrics/CMatrix3x3.h"
#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/ComputeSymmetricEigen.h"
#include "morphometrics/JudgeRetrodeformationResult.h"
#include "morphometrics/MeasurePairAsymmetry.h"
#include "morphometrics/RetrodeformClosedForm.h"
#include "morphometrics/RetrodeformSingleAxis.h"
#include "morphometrics/RunRetrodeformation.h"
#include "morphometrics/UniaxialStretch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace RetrodeformationFixtures;

namespace
{

constexpr double kSymmetric = 1e-4;

Matrix3 Stretch(CVector3d direction, double factor)
{
    direction.DivideInPlace(std::sqrt(CVector3d::Dot(direction, direction)));
    CMatrix3x3 m;
    UniaxialStretch(m, direction, factor);
    Matrix3 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = m.At(r, c);
    return out;
}

double Determinant(const Matrix3& m)
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// A general symmetric strain (not volume keeping).
constexpr Matrix3 kSymmetricStrain = {{{1.2, 0.15, -0.1}, {0.15, 0.8, 0.2}, {-0.1, 0.2, 1.05}}};

} // namespace

TEST(RetrodeformationMethodsTest, SingleAxisRecoversACompression)
{
    const CSimplePointSet symmetric = MirrorPairs(12, 3);
    // At 45 degrees to the mirror normal the compression is the one the method's best angle describes: the
    // correction is the stretch by 1 / 0.6 along the same direction.
    const Matrix3 compression = Stretch(CVector3d(1, 0.6, 0.8), 0.6);
    const CRetrodeformationRequest request = MakeRequest(Deform(symmetric, compression), kRetroSingleAxis);
    CRetrodeformationOutcome outcome;
    ASSERT_TRUE(RetrodeformSingleAxis(request, outcome)) << outcome.message;
    EXPECT_LT(MaxDifference(Inverse(compression), ToMatrix3(outcome.matrix)), 1e-5);

    // Any other oblique compression or stretch is explained by a stretch that makes the pairs symmetric.
    for (const Matrix3& f : {Stretch(CVector3d(1, 2, 0.5), 0.6), Stretch(CVector3d(0.3, -1, 2), 1.7),
                             Stretch(CVector3d(1, 1, 0), 1.4)})
    {
        const CRetrodeformationRequest deformed = MakeRequest(Deform(symmetric, f), kRetroSingleAxis);
        ASSERT_TRUE(RetrodeformSingleAxis(deformed, outcome)) << outcome.message;
        EXPECT_LT(MirrorAsymmetry(deformed.points, ToMatrix3(outcome.matrix)), kSymmetric);
        EXPECT_NEAR(1.0, Determinant(ToMatrix3(outcome.matrix)), 1e-5);
    }
}

// Pairs that are mirror images already (about any plane, at any size) need no correction by any method:
// the identity, said, with nothing offered; Motani with its default limits holds A at 121% and would
// otherwise find only distorting answers. Pairs a per mille off symmetric are corrected as usual, and
// mirror pairs in one plane are refused, as they cannot show a distortion across it.
TEST(RetrodeformationMethodsTest, MirrorPairsNeedNoCorrectionByAnyMethod)
{
    const double c = std::cos(0.9);
    const double s = std::sin(0.9);
    const Matrix3 turnedAndScaled = {{{2.5 * c, 0, 2.5 * s}, {0, 2.5, 0}, {-2.5 * s, 0, 2.5 * c}}};
    CSimplePointSet flat = MirrorPairs(8, 4);
    for (int i = 0; i < flat.GetCount(); ++i)
        flat.SetPoint(i, {flat.GetPoint(i)->x, flat.GetPoint(i)->y, 0});
    struct Case
    {
        const char* name;
        CSimplePointSet points;
        bool noCorrection;
        bool refused;
    };
    const Case cases[] = {
        {"mirror pairs", MirrorPairs(6, 8), true, false},
        {"mirror pairs turned and scaled", Deform(MirrorPairs(9, 2), turnedAndScaled), true, false},
        {"a per mille stretched", Deform(MirrorPairs(6, 8), Stretch(CVector3d(1, 0.6, 0.8), 1.001)), false,
         false},
        {"mirror pairs in one plane", flat, false, true},
    };
    for (const Case& test : cases)
        for (const int method : {kRetroSingleAxis, kRetroClosedForm, kRetroSimplexSearch})
        {
            SCOPED_TRACE(testing::Message() << test.name << ", method " << method);
            const CRetrodeformationOutcome outcome = RunRetrodeformation(MakeRequest(test.points, method));
            EXPECT_EQ(test.noCorrection, outcome.noCorrection);
            if (test.refused)
            {
                EXPECT_TRUE(outcome.failed);
                EXPECT_NE(std::string::npos, outcome.message.find("one plane")) << outcome.message;
                continue;
            }
            if (!test.noCorrection)
            {
                EXPECT_GT(MaxDifference(kIdentity, ToMatrix3(outcome.matrix)), 1e-4) << outcome.message;
                continue;
            }
            ASSERT_FALSE(outcome.failed) << outcome.message;
            EXPECT_EQ(0.0, MaxDifference(kIdentity, ToMatrix3(outcome.matrix)));
            EXPECT_FALSE(outcome.otherAnswer.has_value());
            EXPECT_TRUE(outcome.answers.empty()) << outcome.answers;
            EXPECT_TRUE(outcome.warning.empty()) << outcome.warning;
            EXPECT_FALSE(outcome.cancelled);
        }
}

TEST(RetrodeformationMethodsTest, ClosedFormMakesDeformedPairsSymmetric)
{
    const CSimplePointSet symmetric = MirrorPairs(15, 5);
    const Matrix3 deformations[] = {Stretch(CVector3d(1, 2, 0.5), 0.6), Stretch(CVector3d(0.3, -1, 2), 1.7),
                                    kSymmetricStrain, kIdentity};
    for (const Matrix3& f : deformations)
    {
        SCOPED_TRACE(testing::Message() << "f[0] = " << f[0][0] << ", " << f[0][1] << ", " << f[0][2]);
        // The deformed middle vertex normal is the image of the plane's normal under F^-T.
        const Matrix3 inverse = Inverse(f);
        const std::array<float, 3> normal = {float(inverse[0][0]), float(inverse[1][0]),
                                             float(inverse[2][0])};
        const CRetrodeformationRequest request = MakeRequest(Deform(symmetric, f), kRetroClosedForm, normal);
        CRetrodeformationOutcome outcome;
        ASSERT_TRUE(RetrodeformClosedForm(request, outcome)) << outcome.message;
        EXPECT_LT(MirrorAsymmetry(request.points, ToMatrix3(outcome.matrix)), kSymmetric);
        // Pairs that were mirror images need no change of proportions: done without words. Any other
        // correction is one of the many the pairs allow, and says so.
        EXPECT_EQ(f == kIdentity, outcome.warning.empty()) << outcome.warning;
    }
}

namespace
{
// A refinement fit that skews the corrected points instead of keeping their mirror symmetry.
bool SkewingFit(const CSimplePointSet&, const CSimplePointSet&, MathMatrixBase<float>& f)
{
    const float values[9] = {1, 0, 0, 0.5f, 1, 0, 0.3f, 0, 1};
    f = MathMatrixBase<float>(3, 3, values);
    return true;
}
} // namespace

// A result that leaves the pairs no more symmetric than they came is refused, never shown as a correction.
TEST(RetrodeformationMethodsTest, ClosedFormRefusesAResultNoMoreSymmetricThanTheSpecimen)
{
    const CRetrodeformationRequest request =
        MakeRequest(Deform(MirrorPairs(15, 5), Stretch(CVector3d(1, 2, 0.5), 0.8)), kRetroClosedForm);
    const double before = MirrorAsymmetry(request.points, kIdentity);
    CRetrodeformationOutcome outcome;
    EXPECT_FALSE(RetrodeformClosedForm(request, outcome, SkewingFit));
    EXPECT_TRUE(outcome.failed);
    EXPECT_NE(std::string::npos, outcome.message.find("did not make the chosen pairs more symmetric"))
        << outcome.message;
    EXPECT_NE(std::string::npos, outcome.message.find("no result is shown")) << outcome.message;
    EXPECT_EQ(0.0, MaxDifference(kIdentity, ToMatrix3(outcome.matrix)));
    EXPECT_GT(before, 0.01);
}

// The pairs' asymmetry: 0 for mirror images whatever their turn and size, grown by a skew, none without
// a complete pair.
TEST(RetrodeformationMethodsTest, PairAsymmetryMeasuresOnlyTheLossOfMirrorSymmetry)
{
    const CSimplePointSet symmetric = MirrorPairs(9, 3);
    const auto matrix = [](const Matrix3& m)
    {
        MathMatrixBase<float> out(3, 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.SetValue(r, c, static_cast<float>(m[r][c]));
        return out;
    };
    const double c = std::cos(0.7);
    const double s = std::sin(0.7);
    const Matrix3 turnedAndScaled = {{{2 * c, -2 * s, 0}, {2 * s, 2 * c, 0}, {0, 0, 2}}};
    EXPECT_LT(MeasurePairAsymmetry(symmetric, matrix(kIdentity)), 1e-6);
    EXPECT_LT(MeasurePairAsymmetry(symmetric, matrix(turnedAndScaled)), 1e-6);
    const Matrix3 skew = {{{1, 0, 0}, {0.3, 1, 0}, {0, 0, 1}}};
    EXPECT_NEAR(MirrorAsymmetry(symmetric, skew), MeasurePairAsymmetry(symmetric, matrix(skew)), 0.02);
    EXPECT_GT(MeasurePairAsymmetry(symmetric, matrix(skew)), 0.01);
    CSimplePointSet incomplete(symmetric);
    for (int k = 0; k < symmetric.GetCount(); k += 2)
    {
        incomplete.AddPoint({9, 9, 9}, false, 0);
        incomplete.AddPoint(*symmetric.GetPoint(k), true, 0);
    }
    EXPECT_NEAR(MeasurePairAsymmetry(symmetric, matrix(skew)), MeasurePairAsymmetry(incomplete, matrix(skew)),
                1e-9);
    EXPECT_EQ(-1, MeasurePairAsymmetry(CSimplePointSet(), matrix(kIdentity)));
}

TEST(RetrodeformationMethodsTest, PairsListedTwiceChangeNothing)
{
    const CSimplePointSet deformed = Deform(MirrorPairs(9, 12), kSymmetricStrain);
    CSimplePointSet twice(deformed);
    for (int i = 0; i < deformed.GetCount(); ++i)
        twice.AddPoint(*deformed.GetPoint(i), false, 0);
    for (int method : {kRetroSingleAxis, kRetroClosedForm})
    {
        SCOPED_TRACE(method);
        const CRetrodeformationOutcome once = RunRetrodeformation(MakeRequest(deformed, method));
        const CRetrodeformationOutcome doubled = RunRetrodeformation(MakeRequest(twice, method));
        ASSERT_FALSE(once.failed) << once.message;
        ASSERT_FALSE(doubled.failed) << doubled.message;
        EXPECT_LT(MaxDifference(ToMatrix3(once.matrix), ToMatrix3(doubled.matrix)), 1e-4);
    }
}

TEST(RetrodeformationMethodsTest, DegenerateInputFailsWithAMessageAndNoMatrix)
{
    CSimplePointSet flat;
    for (int k = 0; k < 5; ++k)
    {
        flat.AddPoint({-1.0f - k, float(k * k), 0}, false, 0);
        flat.AddPoint({1.0f + k, float(k * k), 0}, false, 0);
    }
    CSimplePointSet isotropic;
    for (int axis = 0; axis < 6; ++axis)
    {
        Toolbox::CPoint<float> p;
        p[axis % 3] = axis < 3 ? 1 : 2;
        isotropic.AddPoint(p, false, 0);
        p[axis % 3] = -p[axis % 3];
        isotropic.AddPoint(p, false, 0);
    }
    struct Case
    {
        const char* name;
        CRetrodeformationRequest request;
        const char* why;
    };
    // Four pairs, one of them the first again with its ends exchanged: three distinct pairs.
    CSimplePointSet repeated = MirrorPairs(3, 4);
    repeated.AddPoint(*repeated.GetPoint(1), false, 0);
    repeated.AddPoint(*repeated.GetPoint(0), false, 0);
    const Case cases[] = {
        {"NoPairsSingleAxis", MakeRequest(CSimplePointSet(), kRetroSingleAxis), "at least 4"},
        {"RepeatedPairClosedForm", MakeRequest(repeated, kRetroClosedForm),
         "3 were given (a pair repeated counts once)"},
        {"NoPairsClosedForm", MakeRequest(CSimplePointSet(), kRetroClosedForm), "at least 4"},
        {"NoPairsSimplex", MakeRequest(CSimplePointSet(), kRetroSimplexSearch), "at least 4"},
        {"FlatSingleAxis", MakeRequest(flat, kRetroSingleAxis), "lie in one plane"},
        {"FlatClosedForm", MakeRequest(flat, kRetroClosedForm), "lie in one plane"},
        {"IsotropicSingleAxis", MakeRequest(isotropic, kRetroSingleAxis), "stretch plane"},
        {"NoNormalClosedForm",
         MakeRequest(Deform(MirrorPairs(5, 1), Stretch(CVector3d(1, 2, 0.5), 0.7)), kRetroClosedForm,
                     {0, 0, 0}),
         "normal"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CRetrodeformationOutcome outcome = RunRetrodeformation(c.request);
        EXPECT_TRUE(outcome.failed);
        EXPECT_NE(std::string::npos, outcome.message.find(c.why)) << outcome.message;
        EXPECT_EQ(0.0, MaxDifference(kIdentity, ToMatrix3(outcome.matrix)));
    }
}

TEST(RetrodeformationMethodsTest, MethodCodesChooseTheMethod)
{
    const CSimplePointSet deformed = Deform(MirrorPairs(7, 21), Stretch(CVector3d(1, 1, 0), 0.7));
    CRetrodeformationOutcome closedForm;
    ASSERT_TRUE(RetrodeformClosedForm(MakeRequest(deformed, kRetroClosedForm), closedForm));
    CRetrodeformationOutcome singleAxis;
    ASSERT_TRUE(RetrodeformSingleAxis(MakeRequest(deformed, kRetroSingleAxis), singleAxis));
    for (int code : {1, 7, -3})
        EXPECT_EQ(ToMatrix3(closedForm.matrix),
                  ToMatrix3(RunRetrodeformation(MakeRequest(deformed, code)).matrix))
            << code;
    EXPECT_EQ(ToMatrix3(singleAxis.matrix), ToMatrix3(RunRetrodeformation(MakeRequest(deformed, 2)).matrix));
}

namespace
{

// The shear that distorted the box.
constexpr Matrix3 kBoxShear = {{{1, 0, 0}, {0.35, 1, 0}, {0.2, 0, 1}}};

// count pairs mirrored across x = 0 on a box 6 long and 2 depth deep, turned 30 degrees about x: depth 0
// puts every pair in one plane through the x axis, as the landmarks of a flattened fossil.
CSimplePointSet BoxPairs(int count, double depth)
{
    const double c = std::cos(0.5236);
    const double s = std::sin(0.5236);
    CSimplePointSet points;
    for (int k = 0; k < count; ++k)
    {
        const double x = 0.6 + 0.4 * (k % 3);
        const double y = -3 + 6.0 * k / std::max(count - 1, 1);
        const double z = depth * (k % 2 ? 1 : -1) * (0.5 + 0.5 * ((k / 2) % 2));
        const auto at = [&](double side)
        { return Toolbox::CPoint<float>(float(side * x), float(c * y - s * z), float(s * y + c * z)); };
        points.AddPoint(at(-1), false, 0);
        points.AddPoint(at(1), false, 0);
    }
    return points;
}

// How many times longer the correction makes its most stretched direction than its least.
double Anisotropy(const Matrix3& m)
{
    MathMatrixBase<double> mtm(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                mtm.At(r, c) += m[k][r] * m[k][c];
    MathMatrixBase<double> values;
    MathMatrixBase<double> vectors;
    if (!ComputeSymmetricEigen(mtm, values, vectors) || !(values.GetValue(2, 0) > 0))
        return 1e9;
    return std::sqrt(values.GetValue(0, 0) / values.GetValue(2, 0));
}

} // namespace

TEST(RetrodeformationMethodsTest, AKnownShearIsUndoneOnlyWhereThePairsDetermineIt)
{
    enum EExpect
    {
        kRefused,
        kWarned,
        kRecovered,
    };
    struct Case
    {
        const char* name;
        CSimplePointSet pairs;
        EExpect expect;
        const char* why;
    };
    const Case cases[] = {
        {"InOnePlane", BoxPairs(8, 0), kRefused, "lie in one plane"},
        {"TooFew", BoxPairs(3, 1), kRefused, "at least 4"},
        {"AlmostInOnePlane", BoxPairs(8, 0.02), kRefused, "lie in one plane"},
        {"NearlyInOnePlane", BoxPairs(8, 0.08), kWarned, "nearly in one plane"},
        {"OffThePlane", BoxPairs(8, 1), kRecovered, ""},
    };
    for (const int method : {kRetroSingleAxis, kRetroClosedForm, kRetroSimplexSearch})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " method " + std::to_string(method));
            CRetrodeformationRequest request = MakeRequest(Deform(c.pairs, kBoxShear), method);
            request.bounds = {0, 180, -90, 90, -180, 180, 100, 300, 100, 300};
            const CRetrodeformationOutcome outcome = RunRetrodeformation(request);
            const Matrix3 result = ToMatrix3(outcome.matrix);
            // Whatever the pairs, no result said done stretches the specimen far beyond the shear's own
            // 1.5 (the Motani limits allow 3): the undetermined plane gave 365,000.
            if (!outcome.failed && outcome.warning.empty())
                EXPECT_LT(Anisotropy(result), 3.01);
            if (c.expect == kRefused)
            {
                EXPECT_TRUE(outcome.failed);
                EXPECT_NE(std::string::npos, outcome.message.find(c.why)) << outcome.message;
                EXPECT_EQ(0.0, MaxDifference(kIdentity, result));
                // A refusal shows no result, so its words offer none to use.
                EXPECT_EQ(std::string::npos, outcome.message.find("only as a guess")) << outcome.message;
            }
            else if (method == kRetroSimplexSearch)
            {
                // K, A and B free as well: many corrections make the pairs equal, and none is the answer.
                EXPECT_TRUE(outcome.failed);
                EXPECT_NE(std::string::npos, outcome.message.find("do not fix the Motani variables"))
                    << outcome.message;
            }
            else if (c.expect == kWarned)
            {
                ASSERT_FALSE(outcome.failed) << outcome.message;
                EXPECT_NE(std::string::npos, outcome.warning.find(c.why)) << outcome.warning;
                EXPECT_NE(std::string::npos, outcome.warning.find("use this result only as a guess"))
                    << outcome.warning;
            }
            else
            {
                ASSERT_FALSE(outcome.failed) << outcome.message;
                // The closed form's shape is one of many that make the pairs symmetric, and says so.
                EXPECT_EQ(method == kRetroClosedForm, !outcome.warning.empty()) << outcome.warning;
                EXPECT_LT(MirrorAsymmetry(request.points, result), 1e-3);
            }
        }
    }
}

// Two mirror-side points swapped between pairs (a mislabelling) on pairs crushed by a known squash that
// every method can undo (the inverse of the Motani stretch by 121% at I 60, J 30): every method measures
// its result against the pairs as found, and names the two pairs, whose asymmetry stands out after the
// correction, before any result is said done (in its warning, first, or in its refusal). Without the
// swap nothing is named and each result says how symmetric it made the pairs.
TEST(RetrodeformationMethodsTest, ASlippedPairIsNamedBeforeAnyResultIsSaidDone)
{
    const CSimplePointSet symmetric = MirrorPairs(16, 21);
    const Matrix3 crush = Stretch(CVector3d(0.433, 0.75, 0.5), 1 / 1.21);
    CSimplePointSet slipped = Deform(symmetric, crush);
    const Toolbox::CPoint<float> second = *slipped.GetPoint(2 * 2 + 1);
    slipped.SetPoint(2 * 2 + 1, *slipped.GetPoint(2 * 9 + 1));
    slipped.SetPoint(2 * 9 + 1, second);
    std::vector<int> dimensions;
    for (int k = 0; k < 16; ++k)
        dimensions.push_back(20 + k);
    for (const int method : {kRetroSingleAxis, kRetroClosedForm, kRetroSimplexSearch})
    {
        SCOPED_TRACE(RetrodeformationMethodName(method));
        CRetrodeformationRequest clean = MakeRequest(Deform(symmetric, crush), method);
        clean.dimensions = dimensions;
        const CRetrodeformationOutcome done = RunRetrodeformation(clean);
        ASSERT_FALSE(done.failed) << done.message;
        EXPECT_EQ(std::string::npos, done.warning.find("likely mislabelled")) << done.warning;
        EXPECT_EQ(MeasurePairAsymmetry(clean.points, CRetrodeformationOutcome::Identity()),
                  done.asymmetryBefore);
        EXPECT_EQ(MeasurePairAsymmetry(clean.points, done.matrix), done.asymmetryAfter);
        EXPECT_LT(done.asymmetryAfter, 0.1 * done.asymmetryBefore);

        CRetrodeformationRequest request = MakeRequest(slipped, method);
        request.dimensions = dimensions;
        const CRetrodeformationOutcome outcome = RunRetrodeformation(request);
        const std::string& words = outcome.failed ? outcome.message : outcome.warning;
        // The closed form's fit comes out singular on these pairs: refused, so nothing is said done.
        if (method == kRetroClosedForm && outcome.failed)
            continue;
        const std::size_t named = words.find("Dim 23 and Dim 30 are likely mislabelled");
        EXPECT_NE(std::string::npos, named) << words;
        EXPECT_NE(std::string::npos, words.find("likely mislabelled")) << words;
        if (!outcome.failed)
        {
            EXPECT_EQ(0u, named) << "the slipped pairs come first in the words";
            EXPECT_LT(outcome.asymmetryAfter, outcome.asymmetryBefore);
        }
    }
}

// A result that leaves the pairs no more symmetric than they came is refused by every method, with both
// figures; the nearest result that does better is shown.
TEST(RetrodeformationMethodsTest, EveryMethodRefusesAResultNoMoreSymmetricThanTheInput)
{
    const CSimplePointSet pairs = Deform(MirrorPairs(12, 6), Stretch(CVector3d(0.3, -1, 2), 1.5));
    CRetrodeformationRequest request = MakeRequest(pairs, kRetroSingleAxis);
    CRetrodeformationOutcome outcome;
    outcome.matrix = MathMatrixBase<float>(3, 3, std::array<float, 9>{1, 0.4f, 0, 0, 1, 0, 0, 0, 1}.data());
    JudgeRetrodeformationResult(request, outcome);
    ASSERT_TRUE(outcome.failed);
    EXPECT_NE(std::string::npos, outcome.message.find("The single axis did not make the chosen pairs more "
                                                      "symmetric (the chosen pairs' asymmetry "))
        << outcome.message;
    EXPECT_NE(std::string::npos, outcome.message.find("no result is shown")) << outcome.message;

    CRetrodeformationOutcome better;
    ASSERT_TRUE(RetrodeformSingleAxis(request, better));
    JudgeRetrodeformationResult(request, better);
    EXPECT_FALSE(better.failed) << better.message;
    EXPECT_LT(better.asymmetryAfter, 1e-4);
}
