// The single axis on pairs as real ones are: the mirrored bunny scan squashed along one axis or strained
// generally (R diag(1.4, 0.8, 1) R^T), exact or with landmark noise of 0.45% of its width, one pair swapped.
// A stretch along one axis that leaves the distortion is refused, not offered as one of many.
#include "common/SymmetricSkull.h"

#include "editor/BuildRetrodeformedResult.h"
#include "morphometrics/RunRetrodeformation.h"

#include <gtest/gtest.h>

#include <string>

using namespace SymmetricSkull;

namespace
{

constexpr std::array<std::int32_t, 10> kDefaultLimits = {0, 180, -90, 90, 0, 0, 121, 121, 100, 100};

CSimplePointSet Shown(const CSkull& input, const MathMatrixBase<float>& m)
{
    CMesh red;
    CMesh blue;
    CMesh combined;
    CLandmarkData moved;
    BuildRetrodeformedResult(m, input.mesh, input.landmarks, red, blue, combined, moved);
    return VerticesOf(blue);
}

} // namespace

// Done where one axis explains the distortion (the result nearer the true skull than the input), with the
// family's words on exact pairs under a general strain; refused, with the asymmetry left against what a
// general linear correction leaves, where noise leaves most of a general strain's distortion.
TEST(SingleAxisOnNoisyPairsTest, RefusedWhereNoSingleAxisRemovesTheDistortion)
{
    const CSkull skull = MakeSkull();
    const CSimplePointSet truth = VerticesOf(skull.mesh);
    const float width = Width(skull);
    const Matrix3 squash = VolumeKeepingStretch(Vector(1, 0.6f, 0.8f), 1 / 1.6);
    const struct
    {
        const char* name;
        Matrix3 strain;
        float noise; // of the skull's width
        bool swapped;
        bool done;
        bool oneOfMany; // said on exact pairs
    } cases[] = {
        {"squash, exact", squash, 0, false, true, true},
        {"squash, noisy", squash, 0.0045f, false, true, false},
        {"general, exact", GeneralCrush(), 0, false, true, true},
        {"general, noisy", GeneralCrush(), 0.0045f, false, false, false},
        {"general, noisy, a pair swapped", GeneralCrush(), 0.0045f, true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSkull input = Deformed(skull, c.strain);
        if (c.swapped)
            input = WithSwappedEnds(input, 3, 20);
        if (c.noise > 0)
            input = WithNoise(input, c.noise, width, 7);
        CRetrodeformationRequest request;
        std::string error;
        ASSERT_TRUE(MakeRetrodeformationRequest(PaneOf(input), CRetrodeformationPane(), kRetroSingleAxis,
                                                kDefaultLimits, request, error))
            << error;
        const CRetrodeformationOutcome outcome = RunRetrodeformation(request);
        const double uncorrected = ShapeDistance(VerticesOf(input.mesh), truth);
        ASSERT_EQ(!c.done, outcome.failed) << outcome.message;
        if (!c.done)
        {
            EXPECT_EQ(0u, outcome.message.find("No single-axis stretch restores the symmetry of the chosen "
                                               "pairs: the one the single axis finds leaves "))
                << outcome.message;
            EXPECT_NE(std::string::npos,
                      outcome.message.find("where a general linear correction (the closed form) leaves "))
                << outcome.message;
            EXPECT_NE(std::string::npos, outcome.message.find("no result is shown")) << outcome.message;
            // What was refused is no nearer the true skull.
            ASSERT_TRUE(outcome.refused.has_value());
            EXPECT_GT(ShapeDistance(Shown(input, *outcome.refused), truth), 0.95 * uncorrected);
            continue;
        }
        if (c.noise == 0)
            EXPECT_EQ(c.oneOfMany, outcome.oneOfMany) << outcome.answers;
        if (c.oneOfMany)
            EXPECT_EQ(0u, outcome.answers.find("Many single-axis corrections make the chosen pairs equally "
                                               "symmetric"))
                << outcome.answers;
        EXPECT_LT(ShapeDistance(Shown(input, outcome.matrix), truth), 0.8 * uncorrected);
    }
}
