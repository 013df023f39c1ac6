// Retrodeformation of a real, once symmetric specimen against its known true shape: the bunny atlas joined
// to its mirror image, distorted by a known volume-keeping stretch or squash, retrodeformed as the program
// does it (the dimensions chosen in a pane, the request made, the method run, pane C's result built), and
// every result measured against the intact skull.
#include "common/SymmetricSkull.h"

#include "editor/BuildRetrodeformedResult.h"
#include "editor/RetrodeformationWords.h"
#include "morphometrics/RunRetrodeformation.h"
#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace SymmetricSkull;

namespace
{

const Vector kAxis(1, 0.6f, 0.8f);
constexpr std::array<std::int32_t, 10> kDefaultLimits = {0, 180, -90, 90, 0, 0, 121, 121, 100, 100};

// A request for the method over the skull's dimensions (every one, or the first count), as pane A offers
// them.
CRetrodeformationRequest Request(const CSkull& skull, int method, const std::array<std::int32_t, 10>& limits,
                                 int count = -1)
{
    CRetrodeformationRequest request;
    std::string error;
    EXPECT_TRUE(MakeRetrodeformationRequest(PaneOf(skull, count), CRetrodeformationPane(), method, limits,
                                            request, error))
        << error;
    return request;
}

Point CentreOf(const CRetrodeformationRequest& request)
{
    return Point(request.centreVertex[0], request.centreVertex[1], request.centreVertex[2]);
}

class RetrodeformSymmetricSkullTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_skull = new CSkull(MakeSkull()); }
    static void TearDownTestSuite() { delete s_skull; }

    static const CSkull& Skull() { return *s_skull; }
    static CSimplePointSet Truth() { return VerticesOf(Skull().mesh); }

private:
    static inline CSkull* s_skull = nullptr;
};

} // namespace

// A stretch along an axis and a stretch along its mirror image both make the pairs symmetric again, and so
// does every axis between them in the stretch plane with its own factor: the method says that it shows one
// of many, the mildest stretch (a squash undone), which is the true one for a squashed skull; for a
// stretched skull the mildest shrink is, and the words offer it.
TEST_F(RetrodeformSymmetricSkullTest, SingleAxisFindsBothAnswersAndSaysWhichItShows)
{
    ASSERT_GT(Skull().dimensions.size(), 50u);
    ASSERT_LT(MirrorAsymmetry(Truth()), 1e-5);
    struct Case
    {
        const char* name;
        double factor;
        bool shownIsTrue;
        const char* shown;
        const char* other;
    };
    const Case cases[] = {
        {"stretched 1.6 times", 1.6, false, "the stretch by 1.60 along (0.71, -0.42, -0.57)",
         "the shrink to 0.63 (1/1.60) along (0.71, 0.42, 0.57)"},
        {"squashed to 1/1.6", 1 / 1.6, true, "the stretch by 1.60 along (0.71, 0.42, 0.57)",
         "the shrink to 0.63 (1/1.60) along (0.71, -0.42, -0.57)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CSkull crushed = Deformed(Skull(), VolumeKeepingStretch(kAxis, c.factor));
        const double uncorrected = ShapeDistance(VerticesOf(crushed.mesh), Truth());
        ASSERT_GT(uncorrected, 0.1);
        const CRetrodeformationRequest request = Request(crushed, kRetroSingleAxis, kDefaultLimits);
        const CRetrodeformationOutcome outcome = RunRetrodeformation(request);
        ASSERT_FALSE(outcome.failed) << outcome.message;
        ASSERT_TRUE(outcome.otherAnswer.has_value()) << "both answers are found";

        const CSimplePointSet shown = Corrected(crushed.mesh, outcome.matrix, CentreOf(request));
        const CSimplePointSet other = Corrected(crushed.mesh, *outcome.otherAnswer, CentreOf(request));
        EXPECT_LT(MirrorAsymmetry(shown), 1e-4) << "either answer restores the symmetry";
        EXPECT_LT(MirrorAsymmetry(other), 1e-4);
        const double trueOne = ShapeDistance(c.shownIsTrue ? shown : other, Truth());
        const double wrongOne = ShapeDistance(c.shownIsTrue ? other : shown, Truth());
        EXPECT_LT(trueOne, 1e-4) << "one answer is the intact skull";
        EXPECT_GT(wrongOne, 0.5 * uncorrected) << "the other is as far off as the crush";

        EXPECT_EQ(c.shown, outcome.shownAnswer);
        EXPECT_EQ(c.other, outcome.otherAnswerName);
        EXPECT_TRUE(outcome.oneOfMany);
        EXPECT_EQ(0u, outcome.answers.find("Many single-axis corrections make the chosen pairs equally "
                                           "symmetric"))
            << outcome.answers;
        EXPECT_NE(std::string::npos,
                  outcome.answers.find("Pane C shows one of many, " + std::string(c.shown) +
                                       ": the mildest stretch among them, as the program "
                                       "takes the distortion for a squash"))
            << outcome.answers;
        EXPECT_NE(std::string::npos, outcome.answers.find("Show " + std::string(c.other) + " instead?"));
        // Stored from pane C, each answer is named after the factor the words give it: two names apart.
        EXPECT_EQ("crushed retrodeformed (single axis, stretch by 1.60)",
                  FormatRetrodeformedName("crushed", kRetroSingleAxis, outcome.matrix));
        EXPECT_EQ("crushed retrodeformed (single axis, shrink to 0.63)",
                  FormatRetrodeformedName("crushed", kRetroSingleAxis, *outcome.otherAnswer));
    }

    // The intact skull needs no correction: one answer, the identity, nothing offered.
    const CRetrodeformationOutcome intact =
        RunRetrodeformation(Request(Skull(), kRetroSingleAxis, kDefaultLimits));
    ASSERT_FALSE(intact.failed) << intact.message;
    EXPECT_FALSE(intact.otherAnswer.has_value());
    EXPECT_TRUE(intact.answers.empty());
}

// The intact skull, its pairs chosen in a pane as a user does: every method says it needs no correction
// and shows it as it is, Motani with its default limits (A held at 121%) included. (The scan's pairs lie
// nearly in one plane: that warning stays.)
TEST_F(RetrodeformSymmetricSkullTest, IntactSkullNeedsNoCorrectionByAnyMethod)
{
    for (const int method : {kRetroSingleAxis, kRetroClosedForm, kRetroSimplexSearch})
    {
        SCOPED_TRACE(testing::Message() << "method " << method);
        const CRetrodeformationRequest request = Request(Skull(), method, kDefaultLimits);
        const CRetrodeformationOutcome outcome = RunRetrodeformation(request);
        ASSERT_FALSE(outcome.failed) << outcome.message;
        EXPECT_TRUE(outcome.noCorrection);
        EXPECT_FALSE(outcome.otherAnswer.has_value());
        EXPECT_LT(ShapeDistance(Corrected(Skull().mesh, outcome.matrix, CentreOf(request)), Truth()), 1e-6);
    }
}

// With every Motani variable free, pairs made symmetric leave the proportions within the mirror plane
// and the size across it open: many corrections reach error 0. None of them is reported as the answer.
// With the limits holding what is not known from the pairs, the search finds the true skull.
TEST_F(RetrodeformSymmetricSkullTest, MotaniSaysWhenThePairsDoNotFixTheAnswer)
{
    const CSkull crushed = Deformed(Skull(), VolumeKeepingStretch(kAxis, 1.6));
    const CRetrodeformationRequest wide =
        Request(crushed, kRetroSimplexSearch, {-180, 180, -180, 180, -180, 180, 100, 300, 100, 300}, 24);
    const CRetrodeformationOutcome open = RunRetrodeformation(wide);
    ASSERT_TRUE(open.failed) << "Error " << open.motani[5] << " said as an answer";
    EXPECT_NE(std::string::npos, open.message.find("do not fix the Motani variables")) << open.message;
    EXPECT_NE(std::string::npos, open.message.find("no result is shown")) << open.message;
    EXPECT_EQ(std::string::npos, open.message.find("Error:")) << open.message;

    // What the pairs leave open held by the limits (the stretch across the true axis known, A = B = 160):
    // the search finds the intact skull, up to its size.
    const CRetrodeformationRequest held =
        Request(crushed, kRetroSimplexSearch, {-180, 180, -180, 180, -180, 180, 160, 160, 160, 160}, 24);
    const CRetrodeformationOutcome found = RunRetrodeformation(held);
    ASSERT_FALSE(found.failed) << found.message;
    EXPECT_LT(found.motani[5], 1e-3);
    EXPECT_LT(ShapeDistance(Corrected(crushed.mesh, found.matrix, CentreOf(held)), Truth()), 1e-3);
}

// Mirror-image pairs fix the closed form's correction only up to a change of proportions that keeps the
// skull symmetric. On a skull crushed or squashed along a slanting axis the symmetric shape it shows is far
// from the true one, so the result says it is one of many and is not said done; a shear across the midline
// comes out near the true skull, said alike. The intact skull needs no correction: done, and exact.
TEST_F(RetrodeformSymmetricSkullTest, ClosedFormSaysItsShapeIsOneOfManyUnlessThePairsAreSymmetric)
{
    struct Case
    {
        const char* name;
        Matrix3 distortion;
        bool oneOfMany;
        double nearest; // the least and the most the shape shown may be off the true skull
        double farthest;
    };
    const Matrix3 shear = {{{1, 0, 0}, {0.35, 1, 0}, {0.2, 0, 1}}};
    const Case cases[] = {
        {"crushed 1.6 times", VolumeKeepingStretch(kAxis, 1.6), true, 0.05, 1},
        {"squashed to 1/1.6", VolumeKeepingStretch(kAxis, 1 / 1.6), true, 0.05, 1},
        {"sheared across the midline", shear, true, 0, 0.02},
        {"intact", VolumeKeepingStretch(kAxis, 1), false, 0, 1e-6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CSkull distorted = Deformed(Skull(), c.distortion);
        const CRetrodeformationRequest request = Request(distorted, kRetroClosedForm, kDefaultLimits);
        const CRetrodeformationOutcome outcome = RunRetrodeformation(request);
        ASSERT_FALSE(outcome.failed) << outcome.message;
        const CSimplePointSet shown = Corrected(distorted.mesh, outcome.matrix, CentreOf(request));
        EXPECT_LT(MirrorAsymmetry(shown), 1e-4) << "the symmetry is restored";
        const double offTruth = ShapeDistance(shown, Truth());
        EXPECT_GE(offTruth, c.nearest);
        EXPECT_LE(offTruth, c.farthest);
        EXPECT_EQ(c.oneOfMany,
                  outcome.warning.find("Pane C shows one of them, the symmetric shape nearest to "
                                       "the specimen as found") != std::string::npos)
            << outcome.warning;
        if (c.oneOfMany)
            EXPECT_NE(std::string::npos, outcome.warning.find("may be farther from the true shape than the "
                                                              "specimen as found"));
    }
}

// The triangle of mesh whose first corner lies nearest to point.
static int NearestTriangle(const CMesh& mesh, const Point& point)
{
    int best = 0;
    const auto distance = [&](int t)
    { return (mesh.GetVertex(mesh.GetTriangle(t).GetVertex(0)) - point).SquaredLength(); };
    for (int t = 1; t < mesh.GetTriangleCount(); ++t)
        if (distance(t) < distance(best))
            best = t;
    return best;
}

// The unit normal of triangle t of mesh, by its corner order.
static Vector FaceNormal(const CMesh& mesh, int t)
{
    const TRI& tri = mesh.GetTriangle(t);
    Vector n;
    n.SetTriangleNormal(mesh.GetVertex(tri.GetVertex(0)), mesh.GetVertex(tri.GetVertex(1)),
                        mesh.GetVertex(tri.GetVertex(2)));
    n.Normalize();
    return n;
}

// Import from C stores pane C's landmark points as they are: after a retrodeformation their normals are
// still square to the corrected surface and of unit length.
TEST_F(RetrodeformSymmetricSkullTest, ARetrodeformedSpecimensLandmarksKeepTrueNormals)
{
    // Each landmark point of the crushed skull on a corner of a triangle, with that triangle's normal.
    CSkull crushed = Deformed(Skull(), VolumeKeepingStretch(kAxis, 1 / 1.6));
    std::vector<int> triangleOf;
    for (int i = 0; i < crushed.landmarks.GetNumberOfPoints(); ++i)
    {
        CLandmarkPoint point = crushed.landmarks.GetPoint(i);
        triangleOf.push_back(NearestTriangle(crushed.mesh, point.position));
        point.position = crushed.mesh.GetVertex(crushed.mesh.GetTriangle(triangleOf.back()).GetVertex(0));
        point.normal = FaceNormal(crushed.mesh, triangleOf.back());
        crushed.landmarks.SetPointRecord(i, point);
    }
    // The true correction: the points moved onto corners no longer pair as mirror images, so a method's
    // answer would be only near it.
    const Matrix3 truth = VolumeKeepingStretch(kAxis, 1.6);
    MathMatrixBase<float> correction(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            correction.SetValue(r, c, static_cast<float>(truth[r][c]));
    CMesh red;
    CMesh blue;
    CMesh combined;
    CLandmarkData moved;
    BuildRetrodeformedResult(correction, crushed.mesh, crushed.landmarks, red, blue, combined, moved);
    ASSERT_EQ(crushed.landmarks.GetNumberOfPoints(), moved.GetNumberOfPoints());
    double worstDegrees = 0;
    double worstLength = 0;
    double worstOffSurface = 0;
    for (int i = 0; i < moved.GetNumberOfPoints(); ++i)
    {
        const CLandmarkPoint& point = moved.GetPoint(i);
        const Vector surface = FaceNormal(blue, triangleOf[i]);
        const double cosine = point.normal.Dot(surface) / point.normal.Length();
        worstDegrees = std::max(worstDegrees, std::acos(std::min(1.0, cosine)) * 180 / M_PI);
        worstLength = std::max(worstLength, std::abs(point.normal.Length() - 1.0));
        const Point corner = blue.GetVertex(blue.GetTriangle(triangleOf[i]).GetVertex(0));
        worstOffSurface = std::max(worstOffSurface, double((corner - point.position).Length()));
    }
    EXPECT_LT(worstDegrees, 0.05);
    EXPECT_LT(worstLength, 1e-5);
    EXPECT_LT(worstOffSurface, 1e-6);
}
