/*
 * Drives a CAToBMorph through its two steps, Align and then Warp at a slider position t, and
 * compares the resulting surfaces with known answers. Cloud makes surface A, Similar derives B
 * from it by a known scale, turn and shift, and Pick takes landmarks at the same indices from
 * both, so that vertex i and landmark k correspond on the two sides. Warp fills a red set from A
 * and a blue set from B. The energies and morph points read afterwards belong to the latest Warp,
 * so they have to be read before the slider position changes.
 */
#include "editor/CAToBMorph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Point = Toolbox::CPoint<float>;

// Sixty fixed points wind around the z axis while z climbs from -1.5 to 1.45. The x radius cycles
// through 1.0 to 1.6 with i % 7, which keeps the cloud irregular. The points do not share a plane,
// which a three-dimensional spline fit needs.
CSimplePointSet Cloud()
{
    CSimplePointSet set;
    for (int i = 0; i < 60; ++i)
    {
        const float a = 0.37f * float(i);
        set.AddPoint(
            Point(std::cos(a) * (1 + 0.1f * float(i % 7)), std::sin(a) * 0.8f, 0.05f * float(i) - 1.5f),
            false, 0);
    }
    return set;
}

// B = 2 R A + (3, -1, 5), R a turn of 0.7 about z.
CSimplePointSet Similar(const CSimplePointSet& a)
{
    CSimplePointSet b;
    const float c = std::cos(0.7f);
    const float s = std::sin(0.7f);
    for (int i = 0; i < a.GetCount(); ++i)
    {
        const Point& p = *a.GetPoint(i);
        // For example (1, 0, 0) becomes (2 cos 0.7 + 3, 2 sin 0.7 - 1, 5), about (4.53, 0.29, 5).
        b.AddPoint(Point(2 * (c * p.x - s * p.y) + 3, 2 * (s * p.x + c * p.y) - 1, 2 * p.z + 5), false, 0);
    }
    return b;
}

// Copies the points in the order of the indices, so the same list applied to two corresponding
// clouds gives landmarks that match by position. Each index must be below the set's count.
CSimplePointSet Pick(const CSimplePointSet& set, const std::vector<int>& indices)
{
    CSimplePointSet picked;
    for (int i : indices)
        picked.AddPoint(*set.GetPoint(i), false, 0);
    return picked;
}

// Compares points by index, not by nearest neighbour, so a surface with the right shape but
// shuffled vertices would fail. Differing counts are reported as a failure, and the loop then
// stops at the shorter set to stay in range.
float MaxDistance(const CSimplePointSet& a, const CSimplePointSet& b)
{
    EXPECT_EQ(a.GetCount(), b.GetCount());
    float worst = 0;
    for (int i = 0; i < std::min(a.GetCount(), b.GetCount()); ++i)
    {
        const Point& p = *a.GetPoint(i);
        const Point& q = *b.GetPoint(i);
        worst = std::max(worst, std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                                          (p.z - q.z) * (p.z - q.z)));
    }
    return worst;
}

// A place in this list differs from the vertex it names: landmark 3 is vertex 26.
const std::vector<int> kLandmarks{0, 9, 17, 26, 33, 41, 50, 58};
} // namespace

// With B a scaled, turned, moved copy of A both ends of the slider show B's surface.
TEST(CAToBMorph, SimilarCopyMorphsOntoItselfAtBothEnds)
{
    const CSimplePointSet a = Cloud();
    const CSimplePointSet b = Similar(a);
    CAToBMorph morph;
    ASSERT_EQ(morph.Align(a, b, Pick(a, kLandmarks), Pick(b, kLandmarks), Point(1, 1, 1), Point(2, 2, 2)),
              CAToBMorph::Status::Ok);
    // A takes the whole factor 2 used by Similar while B keeps its size, so the aligned surfaces
    // lie in B's frame and can be compared with b directly.
    EXPECT_NEAR(morph.GetScaleA(), 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(morph.GetScaleB(), 1.0f);
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        CSimplePointSet red;
        CSimplePointSet blue;
        ASSERT_EQ(morph.Warp(t, false, red, blue), CAToBMorph::Status::Ok);
        // After alignment the landmarks already coincide, so no bending is left at any t: both
        // surfaces stay on B and the red energy stays near zero.
        EXPECT_LT(MaxDistance(red, b), 1e-3f) << t;
        EXPECT_LT(MaxDistance(blue, b), 1e-3f) << t;
        EXPECT_NEAR(morph.GetRedEnergy(), 0.0f, 1e-3f);
    }
}

// A real shape change: at 0 red is aligned A vertex for vertex, at 1 blue is B and red passes through
// B's landmarks; the energies grow from the end that does not move.
TEST(CAToBMorph, EndsOfTheSliderAndEnergies)
{
    const CSimplePointSet a = Cloud();
    CSimplePointSet b = Similar(a);
    // Vertices 9 and 33 are both in kLandmarks and are moved before Pick reads b, so the splines
    // see the change. Moving a vertex that is not a landmark would leave the landmark fit
    // unchanged.
    for (int i : {9, 33})
        b.GetPoint(i)->z += 1.5f;
    CAToBMorph morph;
    ASSERT_EQ(morph.Align(a, b, Pick(a, kLandmarks), Pick(b, kLandmarks), Point(), Point()),
              CAToBMorph::Status::Ok);
    CSimplePointSet red;
    CSimplePointSet blue;
    ASSERT_EQ(morph.Warp(0, false, red, blue), CAToBMorph::Status::Ok);
    EXPECT_LT(MaxDistance(red, morph.GetAlignedVerticesA()), 1e-3f);
    EXPECT_NEAR(morph.GetRedEnergy(), 0.0f, 1e-3f);
    EXPECT_GT(morph.GetBlueEnergy(), 0.01f);

    ASSERT_EQ(morph.Warp(1, false, red, blue), CAToBMorph::Status::Ok);
    EXPECT_LT(MaxDistance(blue, b), 1e-3f);
    // At t = 1 the red spline has to meet B at the landmarks, but between them it is interpolated,
    // so the comparison is limited to the picked points.
    EXPECT_LT(MaxDistance(Pick(red, kLandmarks), Pick(b, kLandmarks)), 1e-3f);
    EXPECT_GT(morph.GetRedEnergy(), 0.01f);
    EXPECT_NEAR(morph.GetBlueEnergy(), 0.0f, 1e-3f);
}

TEST(CAToBMorph, RefusesUnusableLandmarkSets)
{
    const CSimplePointSet a = Cloud();
    const CSimplePointSet b = Similar(a);
    struct Case
    {
        std::vector<int> fromA, fromB;
        CAToBMorph::Status status;
    };
    // The first case has matching counts of three, below the minimum of four. The second has four
    // against three and must report the mismatch, although B's set is also too small.
    const std::vector<Case> cases{{{0, 9, 17}, {0, 9, 17}, CAToBMorph::Status::TooFewPoints},
                                  {{0, 9, 17, 26}, {0, 9, 17}, CAToBMorph::Status::CountsDiffer}};
    for (const Case& c : cases)
    {
        CAToBMorph morph;
        EXPECT_EQ(morph.Align(a, b, Pick(a, c.fromA), Pick(b, c.fromB), Point(), Point()), c.status);
        EXPECT_STRNE(CAToBMorph::GetMessage(c.status), "");
    }
    EXPECT_STREQ(CAToBMorph::GetMessage(CAToBMorph::Status::TooFewPoints),
                 "You need at least four landmarks points");
    EXPECT_STREQ(CAToBMorph::GetMessage(CAToBMorph::Status::CountsDiffer),
                 "Landmarks points for A and B do not match");
}

// Coplanar landmarks cannot carry a spline, and coincident ones have no spread: both report the failed
// fit and show the aligned surfaces unwarped, with finite positions.
TEST(CAToBMorph, FailedFitsShowTheSurfacesUnwarped)
{
    const CSimplePointSet a = Cloud();
    const CSimplePointSet b = Similar(a);
    CSimplePointSet flat;
    for (Point p : {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(1, 1, 0), Point(2, 3, 0)})
        flat.AddPoint(p, false, 0);
    CSimplePointSet same;
    for (int i = 0; i < 5; ++i)
        same.AddPoint(Point(1, 2, 3), false, 0);
    for (const CSimplePointSet* landmarksA : {&flat, &same})
    {
        CAToBMorph morph;
        // Align still succeeds with these landmarks, five on each side; the failure shows up when
        // Warp fits the spline.
        ASSERT_EQ(morph.Align(a, b, *landmarksA, Pick(b, {0, 9, 17, 26, 33}), Point(), Point()),
                  CAToBMorph::Status::Ok);
        CSimplePointSet red;
        CSimplePointSet blue;
        EXPECT_EQ(morph.Warp(0.5f, false, red, blue), CAToBMorph::Status::FitFailed);
        EXPECT_LT(MaxDistance(red, morph.GetAlignedVerticesA()), 1e-6f);
        EXPECT_LT(MaxDistance(blue, morph.GetAlignedVerticesB()), 1e-6f);
        // A NaN loses the comparison inside std::max, so MaxDistance would skip over it and could
        // still return 0. Finiteness therefore needs its own check.
        for (int i = 0; i < red.GetCount(); ++i)
            EXPECT_TRUE(std::isfinite(red.GetPoint(i)->x));
        EXPECT_EQ(morph.GetRedEnergy(), 0.0f);
    }
}

// Without landmarks both surfaces move so that their half-size vectors meet, unwarped.
TEST(CAToBMorph, WithoutLandmarksTheHalfSizesMeet)
{
    CSimplePointSet a;
    a.AddPoint(Point(2, 4, 6), false, 0);
    CSimplePointSet b;
    b.AddPoint(Point(0, 0, 0), false, 0);
    CAToBMorph morph;
    ASSERT_EQ(morph.Align(a, b, CSimplePointSet(), CSimplePointSet(), Point(2, 4, 6), Point(4, 0, 2)),
              CAToBMorph::Status::Ok);
    CSimplePointSet red;
    CSimplePointSet blue;
    EXPECT_EQ(morph.Warp(0.3f, false, red, blue), CAToBMorph::Status::Ok);
    // The common half size is the mean of (2, 4, 6) and (4, 0, 2), which is (3, 2, 4). A moves by
    // (3, 2, 4) - (2, 4, 6) = (1, -2, -2), taking its point to (3, 2, 4). B moves by (3, 2, 4) -
    // (4, 0, 2) = (-1, 2, 2), taking the origin there.
    EXPECT_FLOAT_EQ(red.GetPoint(0)->x, 3);
    EXPECT_FLOAT_EQ(red.GetPoint(0)->y, 2);
    EXPECT_FLOAT_EQ(red.GetPoint(0)->z, 4);
    EXPECT_FLOAT_EQ(blue.GetPoint(0)->x, -1);
    EXPECT_FLOAT_EQ(blue.GetPoint(0)->y, 2);
    EXPECT_FLOAT_EQ(blue.GetPoint(0)->z, 2);
}

// Every slider position blends the two end warps; it must equal a spline fitted at that position onto
// the blended landmarks, in surface and energy, also with a landmark missing on one side.
TEST(CAToBMorph, BlendedEndWarpsEqualTheWarpFittedAtEachPosition)
{
    const CSimplePointSet a = Cloud();
    CSimplePointSet b = Similar(a);
    for (int i : {9, 33, 50})
        b.GetPoint(i)->z += 1.2f;
    CSimplePointSet landmarksA = Pick(a, kLandmarks);
    const CSimplePointSet landmarksB = Pick(b, kLandmarks);
    // Only A's copy of this landmark is flagged; B's stays present, so the pair is incomplete on
    // one side.
    landmarksA.SetMissing(3, true);
    CAToBMorph morph;
    ASSERT_EQ(morph.Align(a, b, landmarksA, landmarksB, Point(), Point()), CAToBMorph::Status::Ok);
    for (const float t : {0.1f, 0.3f, 0.5f, 0.85f})
    {
        SCOPED_TRACE(t);
        CSimplePointSet red;
        CSimplePointSet blue;
        ASSERT_EQ(morph.Warp(t, false, red, blue), CAToBMorph::Status::Ok);
        CThinPlateSpline splineA;
        CThinPlateSpline splineB;
        // The reference splines are fitted afresh onto the morph points of this t, so they must be
        // computed after the Warp above.
        ASSERT_TRUE(splineA.Compute(morph.GetAlignedLandmarksA(), morph.GetMorphPoints()));
        ASSERT_TRUE(splineB.Compute(morph.GetLandmarksB(), morph.GetMorphPoints()));
        CSimplePointSet expectedRed;
        CSimplePointSet expectedBlue;
        splineA.Transform(morph.GetAlignedVerticesA(), expectedRed);
        splineB.Transform(morph.GetAlignedVerticesB(), expectedBlue);
        EXPECT_LT(MaxDistance(red, expectedRed), 2e-3f);
        EXPECT_LT(MaxDistance(blue, expectedBlue), 2e-3f);
        // The tolerance has a fixed and a relative part: an energy of 2 may differ by 0.001 +
        // 0.002 = 0.003, while one near zero still has 0.001.
        EXPECT_NEAR(morph.GetRedEnergy(), splineA.GetBendingEnergy(),
                    1e-3f + 1e-3f * splineA.GetBendingEnergy());
        EXPECT_NEAR(morph.GetBlueEnergy(), splineB.GetBendingEnergy(),
                    1e-3f + 1e-3f * splineB.GetBendingEnergy());
    }
}
