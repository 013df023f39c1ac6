// Retrodeformation of a real, once symmetric specimen as a palaeontologist brings it: the bunny atlas
// joined to its mirror image, crushed by a general strain (R diag(1.4, 0.8, 1) R^T), two of its
// mirror-side landmark points swapped (a mislabelling), and landmark noise of 0.45% of its width. Every
// method is run as the program runs it (the dimensions chosen in a pane, the request made, the method run,
// pane C's result built) and measured against the intact skull and the pairs as found.
#include "common/SymmetricSkull.h"

#include "editor/BuildRetrodeformedResult.h"
#include "morphometrics/RunRetrodeformation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace SymmetricSkull;

namespace
{

constexpr std::array<std::int32_t, 10> kDefaultLimits = {0, 180, -90, 90, 0, 0, 121, 121, 100, 100};
constexpr std::array<std::int32_t, 10> kWideLimits = {-180, 180, -180, 180, -180, 180, 100, 300, 100, 300};
// The two dimensions (by their place in the skull's list) whose mirror-side points are swapped.
constexpr int kFirstSlipped = 3;
constexpr int kSecondSlipped = 20;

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

class RetrodeformCrushedSkullTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_skull = new CSkull(MakeSkull());
        s_slipped =
            new CSkull(WithSwappedEnds(Deformed(*s_skull, GeneralCrush()), kFirstSlipped, kSecondSlipped));
        s_noisy = new CSkull(WithNoise(*s_slipped, 0.0045f, Width(*s_skull), 7));
    }
    static void TearDownTestSuite()
    {
        delete s_noisy;
        delete s_slipped;
        delete s_skull;
    }

    static const CSkull& Skull() { return *s_skull; }
    static CSimplePointSet Truth() { return VerticesOf(Skull().mesh); }
    // The vertices of the result as pane C builds it.
    static CSimplePointSet Shown(const CSkull& input, const CRetrodeformationOutcome& outcome)
    {
        CMesh red;
        CMesh blue;
        CMesh combined;
        CLandmarkData moved;
        BuildRetrodeformedResult(outcome.matrix, input.mesh, input.landmarks, red, blue, combined, moved);
        return VerticesOf(blue);
    }

    static inline CSkull* s_skull = nullptr;
    static inline CSkull* s_slipped = nullptr;
    static inline CSkull* s_noisy = nullptr;
};

} // namespace

// The swapped pair stands out after every method's correction and is named as likely mislabelled before
// the result is shown (the warning's first words, so the run is not said done), or in the refusal. The
// closed form on the exact landmarks leaves the pairs less symmetric than it found them: refused with both
// figures (no pair stands out after a correction that fits none).
TEST_F(RetrodeformCrushedSkullTest, ASlippedPairIsNamedByEveryMethodBeforeItsResult)
{
    for (const CSkull* input : {s_slipped, s_noisy})
    {
        for (const int method : {kRetroSingleAxis, kRetroClosedForm, kRetroSimplexSearch})
        {
            SCOPED_TRACE(RetrodeformationMethodName(method) + (input == s_noisy ? ", noisy" : ""));
            const CRetrodeformationOutcome outcome =
                RunRetrodeformation(Request(*input, method, kDefaultLimits));
            const std::string& words = outcome.failed ? outcome.message : outcome.warning;
            if (input == s_slipped && method == kRetroClosedForm)
            {
                ASSERT_TRUE(outcome.failed);
                EXPECT_EQ(0u, words.find("The closed form did not make the chosen pairs more symmetric (the "
                                         "chosen pairs' asymmetry "))
                    << words;
                continue;
            }
            // Both slipped dimensions among those named (a fit the limits hold back may leave another).
            const std::size_t named = words.find(" stay far less symmetric");
            ASSERT_NE(std::string::npos, named) << words;
            const std::size_t start =
                words.rfind("\n", named) == std::string::npos ? 0 : words.rfind("\n", named) + 1;
            std::string list = words.substr(start, named - start);
            for (const char* joint : {", ", " and "})
                for (std::size_t at = list.find(joint); at != std::string::npos; at = list.find(joint))
                    list.replace(at, std::string(joint).size(), "|");
            list = "|" + list + "|";
            for (const int slipped : {kFirstSlipped, kSecondSlipped})
                EXPECT_NE(std::string::npos,
                          list.find("|Dim " + std::to_string(Skull().dimensions[slipped] + 1) + "|"))
                    << words;
            EXPECT_NE(std::string::npos, words.find("likely mislabelled")) << words;
            if (!outcome.failed)
                EXPECT_EQ(0u, start) << "named first";
        }
    }
}

// Every method's result says the pairs' asymmetry as found and after, by one measure; none is shown that
// leaves the pairs no more symmetric. Single axis says its answer is one of many and which one it shows;
// Motani with every variable free finds a flat error surface on the noisy pairs and says so.
TEST_F(RetrodeformCrushedSkullTest, EveryResultSaysHowSymmetricItIsAndAFlatSurfaceIsSaid)
{
    const double uncorrected = ShapeDistance(VerticesOf(s_noisy->mesh), Truth());
    EXPECT_GT(uncorrected, 0.1);
    for (const int method : {kRetroSingleAxis, kRetroClosedForm})
    {
        SCOPED_TRACE(RetrodeformationMethodName(method));
        const CRetrodeformationOutcome outcome =
            RunRetrodeformation(Request(*s_noisy, method, kDefaultLimits));
        ASSERT_FALSE(outcome.failed) << outcome.message;
        EXPECT_GT(outcome.asymmetryBefore, 0.03);
        EXPECT_LT(outcome.asymmetryAfter, outcome.asymmetryBefore);
        if (method == kRetroSingleAxis)
        {
            EXPECT_TRUE(outcome.oneOfMany);
            EXPECT_EQ(0u, outcome.answers.find("Many single-axis corrections make the chosen pairs equally "
                                               "symmetric"))
                << outcome.answers;
            EXPECT_NE(std::string::npos,
                      outcome.answers.find("Pane C shows one of many, " + outcome.shownAnswer +
                                           ": the mildest stretch among them"))
                << outcome.answers;
        }
    }

    const CRetrodeformationOutcome open =
        RunRetrodeformation(Request(*s_noisy, kRetroSimplexSearch, kWideLimits, 24));
    ASSERT_TRUE(open.failed) << "Error " << open.motani[5] << " said as an answer";
    EXPECT_EQ(0u, open.message.find("The error surface is flat: ")) << open.message;
    EXPECT_NE(std::string::npos, open.message.find("by less than the pairs' noise explains")) << open.message;
}

// The result stays where the specimen is: it keeps the specimen's centroid, at its scale of coordinates,
// whatever the midline surface makes of a slipped pair; the moved vertices are as exact as single
// precision carries the specimen's own.
TEST_F(RetrodeformCrushedSkullTest, TheResultKeepsTheSpecimensCentroidAndPrecision)
{
    const CSkull& moved = *s_noisy;
    Point found;
    VerticesOf(moved.mesh).GetCentroid(found);
    const float size = Width(moved);
    for (const int method : {kRetroSingleAxis, kRetroClosedForm})
    {
        SCOPED_TRACE(RetrodeformationMethodName(method));
        const CRetrodeformationOutcome outcome = RunRetrodeformation(Request(moved, method, kDefaultLimits));
        ASSERT_FALSE(outcome.failed) << outcome.message;
        const CSimplePointSet shown = Shown(moved, outcome);
        Point kept;
        shown.GetCentroid(kept);
        EXPECT_LT((kept - found).Length(), 1e-5f * size);
        // Each vertex against the same correction in double precision about the same centroid.
        double worst = 0;
        for (int v = 0; v < shown.GetCount(); ++v)
        {
            const Point& p = moved.mesh.GetVertex(v);
            for (int r = 0; r < 3; ++r)
            {
                double exact = found[r];
                for (int c = 0; c < 3; ++c)
                    exact += double(outcome.matrix.GetValue(r, c)) * (double(p[c]) - found[c]);
                worst = std::max(worst, std::abs(exact - (*shown.GetPoint(v))[r]));
            }
        }
        EXPECT_LT(worst, 1e-6 * size);
    }
}
