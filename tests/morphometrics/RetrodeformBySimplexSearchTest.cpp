/*
 * Deforms mirror-symmetric point pairs by a known matrix and checks that the simplex search finds
 * the correction that makes them symmetric again. A request carries the points, the bounds and a
 * progress callback; the outcome brings back the matrix, the variables with their error, and the
 * messages. Further tests cover bounds that are too narrow, too free or empty, cancelling, and the
 * diagnostics file. One test drives the simplex directly to check its scoring and clamping.
 */
#include "RetrodeformationFixtures.h"

#include "morphometrics/CMotaniSimplex.h"
#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/MotaniMatrices.h"
#include "morphometrics/RetrodeformBySimplexSearch.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace RetrodeformationFixtures;

namespace
{

constexpr float kDegrees = 3.14159f / 180;

// Records every progress call and answers false from the call numbered cancelAt on (1-based; 0 never).
struct ProgressRecorder
{
    std::vector<std::pair<int, int>> calls;
    int cancelAt = 0;

    // A static function has no object of its own, so the recorder comes in through data and must
    // outlive the search that reports to it.
    static bool OnProgress(int step, int total, void* data)
    {
        auto* self = static_cast<ProgressRecorder*>(data);
        self->calls.emplace_back(step, total);
        // The call is stored before it is counted, so with cancelAt 3 the calls 1 and 2 answer
        // true and the third is the first to answer false.
        return self->cancelAt == 0 || static_cast<int>(self->calls.size()) < self->cancelAt;
    }
};

// Pairs made asymmetric by the inverse of the Motani matrix of (60, 30, 0, 121, 100), inside the default
// bounds.
CSimplePointSet MotaniDeformedPairs(int count, Matrix3& motani)
{
    MathMatrixBase<float> error;
    MathMatrixBase<float> result;
    // Angles go in as radians, stretches as percentages.
    EXPECT_TRUE(BuildMotaniMatrices(60 * kDegrees, 30 * kDegrees, 0, 121, 100, error, result));
    motani = ToMatrix3(result);
    // Deforming by the inverse makes motani itself the correction: applied to the returned pairs,
    // it restores their symmetry. Tests can therefore compare the search result with it directly.
    return Deform(MirrorPairs(count, 17), Inverse(motani));
}

// The request is taken by value, so attaching the recorder leaves the caller's request without a
// callback and fit for another search.
CRetrodeformationOutcome Search(CRetrodeformationRequest request, ProgressRecorder* recorder = nullptr)
{
    if (recorder)
        request.progress.SetProgressCallback(&ProgressRecorder::OnProgress, recorder);
    CRetrodeformationOutcome outcome;
    EXPECT_TRUE(RetrodeformBySimplexSearch(request, outcome)) << outcome.message;
    return outcome;
}

} // namespace

TEST(RetrodeformBySimplexSearchTest, RecoversAMotaniDeformationOnTheDefaultGrid)
{
    Matrix3 motani;
    const CRetrodeformationRequest request =
        MakeRequest(MotaniDeformedPairs(10, motani), kRetroSimplexSearch);
    ProgressRecorder recorder;
    const CRetrodeformationOutcome outcome = Search(request, &recorder);
    EXPECT_FALSE(outcome.cancelled);
    // The variables stand in the order I, J, K, A, B, with the error last at index 5.
    EXPECT_LT(outcome.motani[5], 1e-3);
    EXPECT_LT(MaxDifference(motani, ToMatrix3(outcome.matrix)), 1e-2);
    EXPECT_LT(MirrorAsymmetry(request.points, ToMatrix3(outcome.matrix)), 1e-2);
    // More evaluations than the 25 starts means that the search moved on from its starting points.
    EXPECT_GT(outcome.errorEvaluations, 25);
    // A second direction makes the pairs as equal: it is offered, the true one shown (the lower error).
    ASSERT_TRUE(outcome.otherAnswer.has_value());
    EXPECT_EQ("I 60, J 30, K 0, A 121%, B 100%", outcome.shownAnswer);
    EXPECT_NE(std::string::npos, outcome.answers.find("Pane C shows the first, as it reached the lower error"))
        << outcome.answers;
    EXPECT_EQ(121.0f, outcome.otherMotani[3]);
    EXPECT_LT(MirrorAsymmetry(request.points, ToMatrix3(*outcome.otherAnswer)), 1e-2)
        << "the other answer makes the pairs symmetric too";

    // Default bounds: 5 x 5 x 1 x 1 x 1 starts, one progress step each out of 26, then the end.
    ASSERT_EQ(26u, recorder.calls.size());
    for (int k = 0; k < 25; ++k)
        EXPECT_EQ(std::make_pair(k + 1, 26), recorder.calls[k]);
    EXPECT_EQ(std::make_pair(26, 26), recorder.calls.back());

    // The generator is seeded per request: the same request gives the same answer.
    const CRetrodeformationOutcome again = Search(request);
    // Exact equality is intended: a random sequence that carried over from the first search could
    // end at slightly different values.
    EXPECT_EQ(outcome.motani, again.motani);
    EXPECT_EQ(ToMatrix3(outcome.matrix), ToMatrix3(again.matrix));
}

// A stretch beyond the limits ends at them: the result is only part of the correction, and says so.
TEST(RetrodeformBySimplexSearchTest, AResultStoppedAtItsLimitsSaysSo)
{
    MathMatrixBase<float> error;
    MathMatrixBase<float> result;
    ASSERT_TRUE(BuildMotaniMatrices(60 * kDegrees, 30 * kDegrees, 0, 250, 100, error, result));
    CRetrodeformationRequest request =
        MakeRequest(Deform(MirrorPairs(10, 17), Inverse(ToMatrix3(result))), kRetroSimplexSearch);

    // The correction needs A at 250, but A and B may only reach 150, so asymmetry must remain and
    // the warning must name both.
    request.bounds = {0, 180, -90, 90, -180, 180, 100, 150, 100, 150};
    const CRetrodeformationOutcome narrow = Search(request);
    EXPECT_GT(MirrorAsymmetry(request.points, ToMatrix3(narrow.matrix)), 1e-2);
    EXPECT_NE(std::string::npos, narrow.warning.find("stopped at the limit of A (150) and B (150)"))
        << narrow.warning;

    // Limits wide enough, but K, A and B free too: many corrections make the pairs equal, so none is
    // reported as the answer.
    request.bounds = {0, 180, -90, 90, -180, 180, 100, 300, 100, 300};
    // Called without the Search helper, which expects success; here the search has to return false
    // and set failed.
    CRetrodeformationOutcome wide;
    EXPECT_FALSE(RetrodeformBySimplexSearch(request, wide));
    EXPECT_TRUE(wide.failed);
    EXPECT_NE(std::string::npos, wide.message.find("do not fix the Motani variables")) << wide.message;
}

TEST(RetrodeformBySimplexSearchTest, PairsListedTwiceFindTheSameMatrix)
{
    Matrix3 motani;
    const CSimplePointSet pairs = MotaniDeformedPairs(6, motani);
    CSimplePointSet twice(pairs);
    // The loop counts over pairs, not the growing copy, so it ends after one pass; adding in list
    // order keeps the two points of a pair together.
    for (int i = 0; i < pairs.GetCount(); ++i)
        twice.AddPoint(*pairs.GetPoint(i), false, 0);
    CRetrodeformationRequest request = MakeRequest(pairs, kRetroSimplexSearch);
    request.bounds = {45, 90, 0, 45, 0, 0, 121, 121, 100, 100};
    const CRetrodeformationOutcome once = Search(request);
    request.points = twice;
    const CRetrodeformationOutcome doubled = Search(request);
    EXPECT_LT(MaxDifference(ToMatrix3(once.matrix), ToMatrix3(doubled.matrix)), 1e-3);
    EXPECT_NEAR(once.motani[5], doubled.motani[5], 1e-4);
}

TEST(RetrodeformBySimplexSearchTest, EmptyGridLeavesTheIdentity)
{
    Matrix3 motani;
    CRetrodeformationRequest request = MakeRequest(MotaniDeformedPairs(4, motani), kRetroSimplexSearch);
    // The minimum of I (10) lies above its maximum (0), so there is no start to run. The outcome
    // is not a failure: it keeps the identity, the placeholder -1 for each variable and an error
    // of 100000000.
    request.bounds = {10, 0, 0, 0, 0, 0, 100, 100, 100, 100};
    ProgressRecorder recorder;
    const CRetrodeformationOutcome outcome = Search(request, &recorder);
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(kIdentity, ToMatrix3(outcome.matrix));
    EXPECT_EQ((std::array<float, 6>{-1, -1, -1, -1, -1, 100000000}), outcome.motani);
    // With no starts, the only report is the final one, where step equals total.
    ASSERT_EQ(1u, recorder.calls.size());
    EXPECT_EQ(recorder.calls[0].first, recorder.calls[0].second);
    // Lines are separated by CR LF, but the text ends with a bare LF.
    EXPECT_EQ("Motani:\r\n\tI: -1.000000\r\n\tJ: -1.000000\r\n\tK: -1.000000\r\n\tA: -1.000000\r\n\tB: "
              "-1.000000\r\n\tError: 100000000.000000\n",
              FormatMotaniResult(outcome.motani));
}

TEST(RetrodeformBySimplexSearchTest, CancelKeepsTheBestSoFar)
{
    Matrix3 motani;
    const CRetrodeformationRequest request = MakeRequest(MotaniDeformedPairs(5, motani), kRetroSimplexSearch);
    ProgressRecorder recorder;
    // The third call refuses, and the closing report makes the fourth.
    recorder.cancelAt = 3;
    const CRetrodeformationOutcome outcome = Search(request, &recorder);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_NE(-1.0f, outcome.motani[0]) << "two starts ran before the cancel";
    EXPECT_EQ(4u, recorder.calls.size()) << "the end is still reported";
}

TEST(RetrodeformBySimplexSearchTest, ErrorScalesWithThePairCountAndScoresUndefinedDirections)
{
    // 101 pairs at distances 10 and 1 from the centre, seen through E = I (A = B = 100): each adds 1.
    CSimplePointSet points;
    for (int k = 0; k < 101; ++k)
    {
        // The two points of a pair are added one after the other, which is how the simplex matches
        // them.
        points.AddPoint({10, 0, 0}, false, 0);
        points.AddPoint({0, 0, 1}, false, 0);
    }
    const MathMatrixBase<float> centre(3, 1);
    const std::array<double, 10> bounds = {-180, 180, -180, 180, -180, 180, 100, 300, 100, 300};
    Platform::CRandom15 random(1);
    CMotaniSimplex simplex(points, centre, bounds, random, MotaniPairError);
    MathMatrixBase<float> result;
    // With both stretches at 100 the angles 30 and 10 distort nothing, so they do not affect the
    // distances compared.
    EXPECT_NEAR(100.0, simplex.Evaluate({30, 10, 0, 100, 100}, result), 1e-3);
    EXPECT_EQ(3, result.GetRows());
    // The same points with all angles at 0 get the very large error that an empty grid also
    // reports, so any ordinary result beats it.
    EXPECT_EQ(100000000.0, simplex.Evaluate({0, 0, 0, 100, 100}, result));

    CMotaniSimplex::Vector outside = {-200, 10, 400, 50, 301};
    // Each value moves to its nearest bound and angles do not wrap: 400 becomes 180, not 40. The
    // 10 is inside its range and stays.
    simplex.Clamp(outside);
    EXPECT_EQ((CMotaniSimplex::Vector{-180, 10, 180, 100, 300}), outside);
}

TEST(RetrodeformBySimplexSearchTest, WritesTheOptimumOnlyIntoTheDiagnosticsFolder)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "retro_diagnostics";
    std::filesystem::create_directories(folder);
    // A file left by an earlier run would make the check for its absence fail.
    std::filesystem::remove(folder / "optimum.dat");
    Matrix3 motani;
    CRetrodeformationRequest request = MakeRequest(MotaniDeformedPairs(4, motani), kRetroSimplexSearch);
    // Equal limits for each variable leave a single start, which keeps both searches short.
    request.bounds = {45, 45, 45, 45, 0, 0, 121, 121, 100, 100};
    ::unsetenv("TESSOREL_DIAGNOSTICS");
    Search(request);
    EXPECT_FALSE(std::filesystem::exists(folder / "optimum.dat"));
    ::setenv("TESSOREL_DIAGNOSTICS", folder.c_str(), 1);
    // The variable is set just for this search and removed at once, so later tests in the same
    // process do not write into the folder.
    const CRetrodeformationOutcome outcome = Search(request);
    ::unsetenv("TESSOREL_DIAGNOSTICS");
    std::ifstream in(folder / "optimum.dat");
    std::string line;
    // This also stops the test when the file was not created, before an empty line could reach
    // stof.
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(0u, line.find("optimum, "));
    EXPECT_NEAR(outcome.motani[0], std::stof(line.substr(9)), 1e-4);
}
