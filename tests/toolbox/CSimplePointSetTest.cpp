/*
 * Checks a set of points in which each point carries a missing flag and a second small flag. The
 * statistics, distances, averages and principal axes are computed from hand-sized sets whose
 * results can be worked out on paper, usually with one missing point placed far off so that
 * counting it would spoil the result. Many tests fill their output variables with odd values
 * first, which shows whether a call writes them or leaves them alone. MakeSet builds nearly all
 * the inputs.
 */
#include "toolbox/CSimplePointSet.h"

#include "toolbox/ScalePointsAbout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

namespace
{

using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

constexpr float kTolerance = 1e-5f;

// A set of the given points; indices in missing are flagged missing, and every point's second flag is its
// index + 10.
CSimplePointSet MakeSet(const std::vector<Point>& points, const std::vector<int>& missing = {})
{
    CSimplePointSet set;
    // The second flag differs from point to point and is never 0 here, so a flag that was lost,
    // reset or moved to another point can be told from a kept one.
    for (std::size_t i = 0; i < points.size(); ++i)
        set.AddPoint(points[i], false, static_cast<std::uint8_t>(i + 10));
    for (int i : missing)
        set.SetMissing(i, true);
    return set;
}

void ExpectPointNear(const Point& expected, const Point& actual, float tolerance = kTolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(CSimplePointSetTest, EmptySetGivesZeroCentroidSpreadBoundsAndDistance)
{
    const CSimplePointSet empty;
    // The 7s here and the 5s below must be overwritten: an empty set still writes zeros to all its
    // outputs.
    Point centroid(7, 7, 7);
    float spread = 7;
    empty.GetCentroidAndSpread(spread, centroid);
    ExpectPointNear(Point(), centroid);
    EXPECT_EQ(0.0f, spread);
    std::array<float, 6> bounds;
    bounds.fill(5.0f);
    empty.GetBounds(bounds);
    for (float b : bounds)
        EXPECT_EQ(0.0f, b);
    EXPECT_EQ(0.0f, empty.GetSumOfDistances(empty));
}

TEST(CSimplePointSetTest, AllMissingGivesZeroCentroidAndLeavesCallersBox)
{
    const CSimplePointSet set = MakeSet({{1, 2, 3}, {4, 5, 6}}, {0, 1});
    Point centroid(7, 7, 7);
    float spread = 7;
    set.GetCentroidAndSpread(spread, centroid);
    ExpectPointNear(Point(), centroid);
    EXPECT_EQ(0.0f, spread);
    // Unlike the empty set, a set with only missing points does not write the box, so callers must
    // give it a meaningful value beforehand. Centroid and spread are set to zero in both cases.
    std::array<float, 6> bounds = {-1, 1, -2, 2, -3, 3};
    set.GetBounds(bounds);
    EXPECT_EQ((std::array<float, 6>{-1, 1, -2, 2, -3, 3}), bounds);
}

TEST(CSimplePointSetTest, CentroidSpreadAndBoundsSkipMissingPoints)
{
    // The far point is missing and must not pull the centroid or widen the box.
    const CSimplePointSet set = MakeSet({{0, 0, 0}, {2, 0, 0}, {100, 100, 100}, {0, 4, -2}}, {2});
    Point centroid;
    float spread = 0;
    set.GetCentroidAndSpread(spread, centroid);
    ExpectPointNear(Point(2.0f / 3, 4.0f / 3, -2.0f / 3), centroid);
    // Mean squared distance from the centroid of the three present points.
    const float expected =
        ((Point(0, 0, 0) - centroid).SquaredLength() + (Point(2, 0, 0) - centroid).SquaredLength() +
         (Point(0, 4, -2) - centroid).SquaredLength()) /
        3;
    EXPECT_NEAR(expected, spread, kTolerance);
    std::array<float, 6> bounds{};
    set.GetBounds(bounds);
    // The box is min and max per axis in turn. It touches the present points exactly, so no
    // tolerance is needed.
    EXPECT_EQ((std::array<float, 6>{0, 2, 0, 4, -2, 0}), bounds);
}

TEST(CSimplePointSetTest, ExtentsInFrameAreMeasuredInUnitsOfTheAxisLength)
{
    const CSimplePointSet set = MakeSet({{1, 1, 0}, {3, 1, 0}, {1, 5, 2}});
    std::array<float, 6> extents{};
    // Axis 1 of length 2 along x: the point at x = 3 lies 1 axis length from the origin (1, 1, 0).
    set.GetExtentsInFrame(Point(1, 1, 0), Vector(2, 0, 0), Vector(0, 1, 0), Vector(0, 0, 0.5f), extents);
    // Each coordinate is the offset's dot product with the axis divided by the axis' squared
    // length. The third point is (0, 4, 2) from the origin of the frame: along axis 3, of length
    // 0.5, that is 2 * 0.5 / 0.25 = 4. Leaving out the division would give 1 there and 4 instead
    // of 1 along axis 1.
    const std::array<float, 6> expected = {0, 1, 0, 4, 0, 4};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(expected[k], extents[k], kTolerance) << "extent " << k;
}

TEST(CSimplePointSetTest, ResizeAppendsClearOriginPointsAndShrinkKeepsTheFirst)
{
    CSimplePointSet set = MakeSet({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {1});
    // Growing from 3 to 5 adds points 3 and 4 at the origin, not missing and with flag 0, rather
    // than continuing the index + 10 pattern of MakeSet.
    set.Resize(5);
    ASSERT_EQ(5, set.GetCount());
    for (int i = 3; i < 5; ++i)
    {
        ExpectPointNear(Point(), *set.GetPoint(i));
        EXPECT_FALSE(set.IsMissing(i));
        EXPECT_EQ(0, set.GetFlag(i));
    }
    // Point 1 was missing with flag 11 before both resizes and must still be so: position and
    // flags stay together.
    set.Resize(2);
    ASSERT_EQ(2, set.GetCount());
    ExpectPointNear(Point(2, 2, 2), *set.GetPoint(1));
    EXPECT_TRUE(set.IsMissing(1));
    EXPECT_EQ(11, set.GetFlag(1));
}

TEST(CSimplePointSetTest, IndexChecksThrowOrYieldNull)
{
    CSimplePointSet set = MakeSet({{1, 1, 1}, {2, 2, 2}});
    // GetPoint is the exception among the accessors: an index past the end yields null, while a
    // negative one throws like the others. as_const picks the const overload, which must behave
    // the same.
    EXPECT_EQ(nullptr, set.GetPoint(2));
    EXPECT_EQ(nullptr, std::as_const(set).GetPoint(2));
    // The calls are wrapped in lambdas so that they run inside EXPECT_THROW and not while the
    // table is built.
    const std::pair<const char*, std::function<void()>> throwing[] = {
        {"GetPoint(-1)", [&] { set.GetPoint(-1); }},
        {"IsMissing(count)", [&] { set.IsMissing(2); }},
        {"IsMissing(-1)", [&] { set.IsMissing(-1); }},
        {"SetMissing(count)", [&] { set.SetMissing(2, true); }},
        {"GetFlag(count)", [&] { set.GetFlag(2); }},
        {"SetFlag(count)", [&] { set.SetFlag(2, 1); }},
        {"SetPoint(count)", [&] { set.SetPoint(2, Point()); }},
    };
    for (const auto& [name, call] : throwing)
        EXPECT_THROW(call(), std::out_of_range) << name;
}

TEST(CSimplePointSetTest, CopyAndAssignmentKeepBothFlagsOfEveryPoint)
{
    const CSimplePointSet source = MakeSet({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {1});
    CSimplePointSet copy(source);
    // The target begins with more points and with other points missing, so leftovers of its old
    // content would show up as a wrong count or flag.
    CSimplePointSet assigned = MakeSet({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 3});
    assigned = source;
    for (const CSimplePointSet* set : {&copy, &assigned})
    {
        ASSERT_EQ(3, set->GetCount());
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(source.IsMissing(i), set->IsMissing(i)) << "point " << i;
            EXPECT_EQ(source.GetFlag(i), set->GetFlag(i)) << "point " << i;
            ExpectPointNear(*source.GetPoint(i), *set->GetPoint(i));
        }
    }
    // Assigning a set to itself must not clear the points before they are copied.
    CSimplePointSet& alias = assigned;
    assigned = alias;
    EXPECT_EQ(3, assigned.GetCount());
}

TEST(CSimplePointSetTest, ScaleAboutMovesPresentPointsOnly)
{
    CSimplePointSet set = MakeSet({{1, 0, 0}, {3, 2, 0}, {5, 5, 5}}, {2});
    // Each coordinate becomes c + f * (p - c): for (3, 2, 0) about (1, 1, 1) with factor 2 that is
    // 1 + 2 * 2 = 5, 1 + 2 * 1 = 3 and 1 + 2 * -1 = -1. The missing point keeps its position.
    set.ScaleAbout(2.0f, Point(1, 1, 1));
    ExpectPointNear(Point(1, -1, -1), *set.GetPoint(0));
    ExpectPointNear(Point(5, 3, -1), *set.GetPoint(1));
    ExpectPointNear(Point(5, 5, 5), *set.GetPoint(2));

    // The free function applies the same formula to a bare vector, which has no missing flags to
    // respect.
    std::vector<Point> plain = {{1, 0, 0}, {3, 2, 0}};
    ScalePointsAbout(plain, 2.0f, Point(1, 1, 1));
    ExpectPointNear(Point(1, -1, -1), plain[0]);
    ExpectPointNear(Point(5, 3, -1), plain[1]);
}

TEST(CSimplePointSetTest, SumOfDistancesCountsPairsPresentInBoth)
{
    const CSimplePointSet a = MakeSet({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {2});
    const CSimplePointSet b = MakeSet({{3, 4, 0}, {1, 0, 2}, {9, 9, 9}});
    // Pair 0 is (3, 4, 0) apart, which is 5, and pair 1 is 2 apart; pair 2 is left out because it
    // is missing in a. These are plain distances, not squares.
    EXPECT_NEAR(7.0f, a.GetSumOfDistances(b), kTolerance);
    const CSimplePointSet shorter = MakeSet({{3, 4, 0}});
    // Sets of different counts give 0, not the sum over the points they have in common, which
    // would be 5 here.
    EXPECT_EQ(0.0f, a.GetSumOfDistances(shorter));
}

TEST(CSimplePointSetTest, WeightedAverageFlagsPointsWithoutWeight)
{
    // Point 2 is missing in both sets; at point 1 the weights cancel.
    const CSimplePointSet a = MakeSet({{0, 0, 0}, {2, 2, 2}, {1, 1, 1}}, {2});
    const CSimplePointSet b = MakeSet({{4, 0, 0}, {6, 6, 6}, {1, 1, 1}}, {2});
    CSimplePointSet average;
    ASSERT_TRUE(average.SetWeightedAverage({&a, &b}, {1.0f, 3.0f}));
    ASSERT_EQ(3, average.GetCount());
    // The sum is divided by the total weight: (1 * 0 + 3 * 4) / (1 + 3) = 3.
    ExpectPointNear(Point(3, 0, 0), *average.GetPoint(0));
    EXPECT_FALSE(average.IsMissing(0));
    EXPECT_TRUE(average.IsMissing(2));

    CSimplePointSet cancelled;
    // The weights 1 and -1 add up to 0, so there is nothing to divide by; the point is flagged
    // missing and the call still succeeds. This variant takes the sets themselves instead of
    // pointers.
    ASSERT_TRUE(cancelled.SetWeightedAverageOf({a, b}, {1.0f, -1.0f}));
    EXPECT_TRUE(cancelled.IsMissing(1));
}

TEST(CSimplePointSetTest, WeightedAverageKeepsMissingFlagsOfASetOfTheSameCount)
{
    const CSimplePointSet a = MakeSet({{0, 0, 0}, {2, 2, 2}});
    CSimplePointSet average = MakeSet({{9, 9, 9}, {9, 9, 9}}, {1});
    ASSERT_TRUE(average.SetWeightedAverage({&a}, {1.0f}));
    // A target that already has the right count keeps its missing flags, even though the point
    // gets a new position. A caller who reuses a set must clear old flags itself.
    EXPECT_TRUE(average.IsMissing(1));
    ExpectPointNear(Point(2, 2, 2), *average.GetPoint(1));
}

TEST(CSimplePointSetTest, WeightedAverageMayIncludeTheTargetItself)
{
    CSimplePointSet a = MakeSet({{0, 0, 0}, {2, 4, 6}});
    const CSimplePointSet b = MakeSet({{2, 2, 2}, {0, 0, 0}});
    // The target is also an input, so its old points must be read before they are overwritten. If
    // it were zeroed first, point 1 would come out as (0, 0, 0) and not as (2, 4, 6) / 2.
    ASSERT_TRUE(a.SetWeightedAverage({&a, &b}, {1.0f, 1.0f}));
    ExpectPointNear(Point(1, 1, 1), *a.GetPoint(0));
    ExpectPointNear(Point(1, 2, 3), *a.GetPoint(1));
}

TEST(CSimplePointSetTest, WeightedAverageRefusesUnusableInputAndChangesNothing)
{
    const CSimplePointSet three = MakeSet({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    const CSimplePointSet two = MakeSet({{0, 0, 0}, {1, 1, 1}});
    struct Case
    {
        const char* name;
        std::vector<const CSimplePointSet*> sets;
        std::vector<float> weights;
    };
    const Case cases[] = {{"no sets", {}, {}},
                          {"different counts", {&three, &two}, {1, 1}},
                          {"null set", {&three, nullptr}, {1, 1}},
                          {"too few weights", {&three, &three}, {1}}};
    for (const Case& c : cases)
    {
        // The single missing point differs from every input in count, position and flag, so any
        // partial change before the refusal would be seen.
        CSimplePointSet target = MakeSet({{5, 5, 5}}, {0});
        EXPECT_FALSE(target.SetWeightedAverage(c.sets, c.weights)) << c.name;
        ASSERT_EQ(1, target.GetCount()) << c.name;
        EXPECT_TRUE(target.IsMissing(0)) << c.name;
        ExpectPointNear(Point(5, 5, 5), *target.GetPoint(0));
    }
}

TEST(CSimplePointSetTest, PrincipalAxesOfPointsOnTheDiagonalLine)
{
    const CSimplePointSet set = MakeSet({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {5, 5, 0}, {50, 50, 50}}, {4});
    Point centre;
    Vector axis1, axis2, axis3;
    std::array<float, 6> extents{};
    set.ComputePrincipalAxes(centre, axis1, axis2, axis3, extents);
    // The mean of 0, 1, 2 and 5 is 2 in x and in y; the missing fifth point would have pulled it
    // away.
    ExpectPointNear(Point(2, 2, 0), centre);
    // An axis may come out pointing either way, hence the absolute value. A unit vector along the
    // line has the dot product sqrt 2 with (1, 1, 0), so the quotient is 1.
    EXPECT_NEAR(1.0f, std::abs(axis1.Dot(Vector(1, 1, 0))) / std::sqrt(2.0f), kTolerance);
    // Points on a line leave the other two axes free to turn about it, so only right angles are
    // required of them, not directions.
    EXPECT_NEAR(0.0f, axis1.Dot(axis2), kTolerance);
    EXPECT_NEAR(0.0f, axis2.Dot(axis3), kTolerance);
    // Along the line the points run from -2 sqrt 2 to 3 sqrt 2 around the centre (either sign).
    EXPECT_NEAR(5.0f * std::sqrt(2.0f), extents[1] - extents[0], 1e-4f);
    // The points have no width across the line, whichever way axes 2 and 3 lie.
    EXPECT_NEAR(0.0f, extents[3] - extents[2], 1e-4f);
    EXPECT_NEAR(0.0f, extents[5] - extents[4], 1e-4f);
}

TEST(CSimplePointSetTest, PrincipalAxesOfFewerThanTwoPresentPointsAreTheWorldFrame)
{
    const CSimplePointSet set = MakeSet({{3, 4, 5}, {6, 7, 8}}, {1});
    Point centre(1, 1, 1);
    Vector axis1, axis2, axis3;
    std::array<float, 6> extents;
    extents.fill(9.0f);
    set.ComputePrincipalAxes(centre, axis1, axis2, axis3, extents);
    // With a single present point the centre is set to the origin, not to that point at (3, 4, 5),
    // so callers cannot take the centre as a position in this case.
    ExpectPointNear(Point(), centre);
    EXPECT_EQ(Vector(1, 0, 0), axis1);
    EXPECT_EQ(Vector(0, 1, 0), axis2);
    EXPECT_EQ(Vector(0, 0, 1), axis3);
    for (float e : extents)
        EXPECT_EQ(0.0f, e);
}

} // namespace
