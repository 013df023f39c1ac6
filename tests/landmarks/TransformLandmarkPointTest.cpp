/*
 * Checks how TransformLandmarkPoint carries a landmark through a rigid alignment: positions and
 * ray origins take the whole motion, normals and ray directions just its rotation. The alignments
 * are not written down as matrices but fitted by CHornAlignment to four points and their moved
 * images, so results are compared within tolerances. Missing points and a null alignment must
 * leave the landmark exactly as it was.
 */
#include "LandmarkTestSupport.h"

#include "landmarks/TransformLandmarkPoint.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CSimplePointSet.h"

using namespace LandmarkTest;
using Point = Toolbox::CPoint<float>;
using Vec = Toolbox::CVector<float>;

namespace
{
constexpr float kPositionTolerance = 1e-4f;
// Normals and directions come back as differences over 0.0001: a few float spacings of error per unit.
constexpr float kDirectionTolerance = 1e-2f;

// A rigid alignment fitted to carry four points through motion.
template <typename Motion> CHornAlignment Fitted(Motion motion)
{
    // The origin and one point on each axis do not lie in one plane, so they determine the
    // rotation fully. Motion has to be rigid for the fit to reproduce it.
    const Point source[4] = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1)};
    CSimplePointSet from, to;
    for (const Point& p : source)
    {
        from.AddPoint(p, false, 0);
        to.AddPoint(motion(p), false, 0);
    }
    CHornAlignment alignment;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(alignment.Compute(from, to));
    return alignment;
}

// A quarter turn about z, (x, y, z) -> (-y, x, z), then a shift by 10 along x.
CHornAlignment QuarterTurnAndShift()
{
    return Fitted([](const Point& p) { return Point(10 - p.y, p.x, p.z); });
}

CLandmarkPoint Sample()
{
    CLandmarkPoint point = MakePoint(1, 0.5f, 0.25f);
    point.normal = Vec(1, 0, 0);
    point.rayOrigin = Point(0, 0, 2);
    point.rayDirection = Vec(0, 1, 0);
    point.missingSymmetry = true;
    return point;
}

void ExpectNear(const Vec& expected, const Vec& actual, float tolerance, const char* what)
{
    EXPECT_NEAR(0.0f, (expected - actual).Length(), tolerance)
        << what << ": expected (" << expected.x << ", " << expected.y << ", " << expected.z << "), got ("
        << actual.x << ", " << actual.y << ", " << actual.z << ")";
}
} // namespace

TEST(TransformLandmarkPointTest, TranslationMovesPositionsAndKeepsDirections)
{
    const CHornAlignment moved = Fitted([](const Point& p) { return p + Vec(3, -2, 1); });
    const CLandmarkPoint point = Sample();
    const CLandmarkPoint result = TransformLandmarkPoint(point, &moved);
    // (1, 0.5, 0.25) + (3, -2, 1) = (4, -1.5, 1.25).
    ExpectNear(Vec(4, -1.5f, 1.25f), Vec(result.position), kPositionTolerance, "position");
    ExpectNear(Vec(3, -2, 3), Vec(result.rayOrigin), kPositionTolerance, "ray origin");
    ExpectNear(point.normal, result.normal, kDirectionTolerance, "normal");
    ExpectNear(point.rayDirection, result.rayDirection, kDirectionTolerance, "ray direction");
    EXPECT_TRUE(result.missingSymmetry) << "flags stay";
}

TEST(TransformLandmarkPointTest, RotationTurnsNormalAndRay)
{
    const CHornAlignment turn = QuarterTurnAndShift();
    const CLandmarkPoint result = TransformLandmarkPoint(Sample(), &turn);
    // (1, 0.5, 0.25) becomes (10 - 0.5, 1, 0.25). The directions below are turned without the
    // shift by 10: (1, 0, 0) becomes (0, 1, 0).
    ExpectNear(Vec(9.5f, 1, 0.25f), Vec(result.position), kPositionTolerance, "position");
    ExpectNear(Vec(0, 1, 0), result.normal, kDirectionTolerance, "normal");
    ExpectNear(Vec(-1, 0, 0), result.rayDirection, kDirectionTolerance, "ray direction");
}

TEST(TransformLandmarkPointTest, MissingPointsAndNoTransformLeaveThePoint)
{
    const CHornAlignment turn = QuarterTurnAndShift();
    CLandmarkPoint missing = Sample();
    missing.missing = true;
    // Exact equality is intended: even a round trip through the alignment's arithmetic could
    // change the last bits.
    EXPECT_EQ(missing.position, TransformLandmarkPoint(missing, &turn).position);
    EXPECT_EQ(missing.normal, TransformLandmarkPoint(missing, &turn).normal);
    const CLandmarkPoint point = Sample();
    EXPECT_EQ(point.position, TransformLandmarkPoint(point, nullptr).position);
    EXPECT_EQ(point.rayDirection, TransformLandmarkPoint(point, nullptr).rayDirection);
}
