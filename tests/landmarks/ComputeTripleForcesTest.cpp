/*
 * Checks the forces that three neighbouring surface points exert on one another, first for single
 * triples and then for windows of rays. The triple tests walk two tables of cases and pass each
 * case's points and placed flags to ComputeTripleForces. The window tests fill a grid of rays and
 * a matching grid of flags, then inspect what ComputeWindowForces returns. One window test takes
 * its expected values from ComputeTripleForces itself, so it relies on the triple tests holding.
 */
#include "landmarks/ComputeTripleForces.h"
#include "landmarks/ComputeWindowForces.h"

#include <gtest/gtest.h>

#include <cmath>

using Point = Toolbox::CPoint<float>;
using Vec = Toolbox::CVector<float>;
using Ray = Toolbox::CRay<float>;

namespace
{
constexpr float kTolerance = 1e-5f;
const Vec kUp(0, 0, 1);

void ExpectNear(const Vec& expected, const Vec& actual, const char* what)
{
    EXPECT_NEAR(0.0f, (expected - actual).Length(), kTolerance)
        << what << ": expected (" << expected.x << ", " << expected.y << ", " << expected.z << "), got ("
        << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

bool IsFinite(const Vec& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The flags in placed follow the order p, m, q. The tests give all three rays the normal kUp,
// which makes the xy plane the tangent plane.
struct TripleCase
{
    const char* name;
    Point p, m, q;
    bool placed[3];
    Vec previous, middle, next; // expected forces
};

// A bend in the tangent plane: G = (-1, 1, 0) and L = (1, 1, 0) meet at a right angle, so w = 0.125 and
// the bend direction scaled to the chord is (0, 2, 0).
const Point kBendP(-1, 1, 0), kBendQ(1, 1, 0);

// A free middle receives 0.2 (p + q - 2m) plus w times the scaled bend: off centre that is 0.2 *
// -1 = -0.2 along x, and bent it is 0.4 + 0.125 * 2 = 0.65 along y. A placed middle passes the
// bend part to its ends as +0.25 and -0.25, but with one end placed too, even the free end expects
// nothing.
const TripleCase kTriples[] = {
    {"StraightMidpoint",
     Point(-1, 0, 0),
     Point(0, 0, 0),
     Point(1, 0, 0),
     {false, false, false},
     Vec(),
     Vec(),
     Vec()},
    {"StraightOffCentre",
     Point(-1, 0, 0),
     Point(0.5f, 0, 0),
     Point(1, 0, 0),
     {false, false, false},
     Vec(),
     Vec(-0.2f, 0, 0),
     Vec()},
    {"BentMiddleFree", kBendP, Point(0, 0, 0), kBendQ, {false, false, false}, Vec(), Vec(0, 0.65f, 0), Vec()},
    {"BentMiddlePlaced",
     kBendP,
     Point(0, 0, 0),
     kBendQ,
     {false, true, false},
     Vec(0, 0.25f, 0),
     Vec(),
     Vec(0, -0.25f, 0)},
    {"BentMiddleAndOneEndPlaced", kBendP, Point(0, 0, 0), kBendQ, {true, true, false}, Vec(), Vec(), Vec()},
    {"BentMiddleFreeEndsPlaced",
     kBendP,
     Point(0, 0, 0),
     kBendQ,
     {true, false, true},
     Vec(),
     Vec(0, 0.65f, 0),
     Vec()},
};

// Degenerate triples: no forces, and never a NaN.
const TripleCase kDegenerate[] = {
    {"CoincidentNeighbours",
     Point(1, 1, 0),
     Point(0, 0, 0),
     Point(1, 1, 0),
     {false, false, false},
     Vec(),
     Vec(),
     Vec()},
    {"ChordAlongTheNormal",
     Point(0, 0, -1),
     Point(0, 0, 0),
     Point(0, 0, 1),
     {false, false, false},
     Vec(),
     Vec(),
     Vec()},
    {"AllThreeCoincident",
     Point(2, 2, 2),
     Point(2, 2, 2),
     Point(2, 2, 2),
     {false, false, false},
     Vec(),
     Vec(),
     Vec()},
    {"PreviousOnTheMiddle",
     Point(0, 0, 0),
     Point(0, 0, 0),
     Point(1, 0, 0),
     {false, true, false},
     Vec(),
     Vec(),
     Vec()},
    {"NextStraightAboveTheMiddle",
     Point(-1, 0, 0),
     Point(0, 0, 0),
     Point(0, 0, 1),
     {false, false, false},
     Vec(),
     Vec(),
     Vec()},
};
} // namespace

TEST(ComputeTripleForcesTest, ForcesOfThreePoints)
{
    for (const TripleCase& c : kTriples)
    {
        SCOPED_TRACE(c.name);
        // The outputs start at 9 so that one left unwritten fails, even where the expected force
        // is zero.
        Vec f[3] = {Vec(9, 9, 9), Vec(9, 9, 9), Vec(9, 9, 9)};
        ComputeTripleForces(Ray(c.p, kUp), Ray(c.m, kUp), Ray(c.q, kUp), c.placed[0], c.placed[1],
                            c.placed[2], f[0], f[1], f[2]);
        ExpectNear(c.previous, f[0], "previous");
        ExpectNear(c.middle, f[1], "middle");
        ExpectNear(c.next, f[2], "next");
    }
}

// CoincidentNeighbours has a free middle and p + q - 2m = (2, 2, 0), so the midpoint pull must
// vanish here too, not just the bend.
TEST(ComputeTripleForcesTest, DegenerateTriplesGiveNoForce)
{
    for (const TripleCase& c : kDegenerate)
    {
        SCOPED_TRACE(c.name);
        Vec f[3] = {Vec(9, 9, 9), Vec(9, 9, 9), Vec(9, 9, 9)};
        ComputeTripleForces(Ray(c.p, kUp), Ray(c.m, kUp), Ray(c.q, kUp), c.placed[0], c.placed[1],
                            c.placed[2], f[0], f[1], f[2]);
        for (const Vec& force : f)
        {
            EXPECT_TRUE(IsFinite(force));
            ExpectNear(Vec(), force, "force");
        }
    }
}

namespace
{
// A 3 x 3 window on the plane z = 0 at (column, row), normals up, with the centre lifted to height.
void FlatWindow(float height, CTwoDimensionalArrayNoInit<Ray>& rays)
{
    // Allocate takes columns before rows, while At takes the row first. Coordinates run from -1 to
    // 1, so opposite cells cancel: p + q = 0 on each line through the centre.
    rays.Allocate(3, 3);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            rays.At(r, c) = Ray(Point(float(c - 1), float(r - 1), 0), kUp);
    }
    // The lift runs along the normals, so it adds no bend in the tangent plane and only the
    // midpoint pull remains.
    rays.At(1, 1).origin.z = height;
}

void Placed(bool centre, bool others, CTwoDimensionalArrayNoInit<bool>& placed)
{
    placed.Allocate(3, 3);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            placed.At(r, c) = (r == 1 && c == 1) ? centre : others;
    }
}
} // namespace

TEST(ComputeTripleForcesTest, WindowPullsALiftedCentreBackToThePlane)
{
    CTwoDimensionalArrayNoInit<Ray> rays;
    CTwoDimensionalArrayNoInit<bool> placed;
    FlatWindow(1.0f, rays);
    Placed(false, true, placed);
    const auto forces = ComputeWindowForces(rays, placed);
    ASSERT_EQ(3, forces.GetColumns());
    ASSERT_EQ(3, forces.GetRows());
    // Each of the four lines gives 0.2 (p + q - 2m) = (0, 0, -0.4); summed, then 0.25 twice.
    ExpectNear(Vec(0, 0, -0.1f), forces.At(1, 1), "centre");
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            if (r != 1 || c != 1)
                ExpectNear(Vec(), forces.At(r, c), "placed neighbour");
        }
    }
}

// The lifted centre would be pulled down if it were free, so the zeros come from the flags and not
// from the geometry.
TEST(ComputeTripleForcesTest, WindowWithEveryPointPlacedHasNoForces)
{
    CTwoDimensionalArrayNoInit<Ray> rays;
    CTwoDimensionalArrayNoInit<bool> placed;
    FlatWindow(1.0f, rays);
    Placed(true, true, placed);
    const auto forces = ComputeWindowForces(rays, placed);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            ExpectNear(Vec(), forces.At(r, c), "force");
    }
}

TEST(ComputeTripleForcesTest, WindowWithOnlyTheCentrePlacedPushesTheEndsApart)
{
    // Every line through the centre is bent in its tangent plane: the ends of row 1 are shifted along y.
    CTwoDimensionalArrayNoInit<Ray> rays;
    CTwoDimensionalArrayNoInit<bool> placed;
    FlatWindow(0.0f, rays);
    rays.At(1, 0).origin.y = 0.5f;
    rays.At(1, 2).origin.y = 0.5f;
    Placed(true, false, placed);
    const auto forces = ComputeWindowForces(rays, placed);
    ExpectNear(Vec(), forces.At(1, 1), "centre");
    Vec f[3];
    ComputeTripleForces(rays.At(1, 0), rays.At(1, 1), rays.At(1, 2), false, true, false, f[0], f[1], f[2]);
    // Without this check, two zero forces would satisfy all the comparisons below.
    ASSERT_GT(f[0].Length(), kTolerance);
    // An end takes its triple's force times 0.25 once; the centre of the lifted window takes that
    // factor twice, after its four lines are summed.
    ExpectNear(f[0] * 0.25f, forces.At(1, 0), "row start");
    ExpectNear(f[2] * 0.25f, forces.At(1, 2), "row end");
    ExpectNear(f[0] * -1.0f, f[2], "the two ends receive opposite forces");
}

// All points are free and y runs 0, 1, 4 down a column, so the uneven spacing would give forces if
// the triples were evaluated. The result must still have the window's own 4 x 3 size.
TEST(ComputeTripleForcesTest, WindowOfAnotherSizeHasZeroForces)
{
    CTwoDimensionalArrayNoInit<Ray> rays;
    CTwoDimensionalArrayNoInit<bool> placed;
    rays.Allocate(4, 3);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 4; ++c)
            rays.At(r, c) = Ray(Point(float(c), float(r * r), float(c * r)), kUp);
    }
    placed.Allocate(4, 3);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 4; ++c)
            placed.At(r, c) = false;
    }
    const auto forces = ComputeWindowForces(rays, placed);
    ASSERT_EQ(4, forces.GetColumns());
    ASSERT_EQ(3, forces.GetRows());
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 4; ++c)
            ExpectNear(Vec(), forces.At(r, c), "force");
    }
}
