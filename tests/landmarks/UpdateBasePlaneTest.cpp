/*
 * Tests how UpdateBasePlane finds the four corners of the base plane and derives its normal and
 * in-plane direction. A corner tied to a landmark takes that point's position; the others are
 * computed from the frame's origin, axes and box. The cases run from all corners set, through one
 * set, to none, and end with corners that coincide.
 */
#include "LandmarkTestSupport.h"

#include "landmarks/UpdateBasePlane.h"

using namespace LandmarkTest;
using Point = Toolbox::CPoint<float>;
using Vec = Toolbox::CVector<float>;

namespace
{
constexpr float kTolerance = 1e-5f;

void ExpectNear(const Vec& expected, const Vec& actual, const char* what)
{
    EXPECT_NEAR(0.0f, (expected - actual).Length(), kTolerance)
        << what << ": expected (" << expected.x << ", " << expected.y << ", " << expected.z << "), got ("
        << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

CBasePlaneFrame BoxFrame()
{
    CBasePlaneFrame frame;
    frame.origin = Point(10, 20, 30);
    frame.axisU = Vec(0, 1, 0);
    frame.axisV = Vec(0, 0, 1);
    // The half-widths differ per axis, so a mixed-up box entry shows in the corner positions.
    frame.box = {-1, 1, -2, 2, -3, 3};
    return frame;
}
} // namespace

TEST(UpdateBasePlaneTest, PlaneThroughFourPointsHasTheExpectedFrame)
{
    // A tilted square: corners 0 and 3 diagonal (outline 0, 2, 3, 1), spanned by e1 = (1, 0, 1) / sqrt 2
    // from corner 1 to corner 0 and e2 = (0, 1, 0) from corner 0 to corner 2.
    CLandmarkData set;
    const Point points[4] = {Point(1, 0, 1), Point(0, 0, 0), Point(1, 1, 1), Point(0, 1, 0)};
    for (int k = 0; k < 4; ++k)
        set.SetBasePlanePoint(k, set.FindOrAddPoint(MakePoint(points[k].x, points[k].y, points[k].z), -1.0f));
    // Read after the corners have been assigned, so the comparison at the end covers the update
    // alone: storing corners must not count as a change to the set.
    const int revision = set.GetRevision();
    CBasePlaneGeometry geometry;
    UpdateBasePlane(set, BoxFrame(), geometry);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_TRUE(geometry.fromPoint[k]);
        EXPECT_EQ(points[k], geometry.corners[k]);
        EXPECT_EQ(points[k], set.GetBasePlane().GetCorners()[k]) << "the corners are stored";
    }
    const float h = std::sqrt(0.5f);
    // (c3 - c2) x (c0 - c2) = (-1, 0, -1) x (0, -1, 0) = (-1, 0, 1).
    ExpectNear(Vec(-h, 0, h), geometry.normal, "normal");
    // (c0 - c1) x n = (1, 0, 1) x (-h, 0, h) = (0, -2h, 0).
    ExpectNear(Vec(0, -1, 0), geometry.inPlane, "in-plane direction");
    EXPECT_EQ(revision, set.GetRevision());
}

TEST(UpdateBasePlaneTest, UnsetCornersComeFromTheFrame)
{
    CLandmarkData set = SetWithPoints(2);
    set.SetBasePlanePoint(1, 1); // (1, 2, 3)
    CBasePlaneGeometry geometry;
    UpdateBasePlane(set, BoxFrame(), geometry);
    // Corner k: origin + b[1 or 0] U + b[3 or 2] V with U = y and V = z.
    EXPECT_EQ(Point(10, 21, 32), geometry.corners[0]);
    // The frame would put corner 1 at (10, 21, 28); the landmark takes precedence.
    EXPECT_EQ(Point(1, 2, 3), geometry.corners[1]);
    EXPECT_EQ(Point(10, 19, 32), geometry.corners[2]);
    EXPECT_EQ(Point(10, 19, 28), geometry.corners[3]);
    EXPECT_FALSE(geometry.fromPoint[0]);
    EXPECT_TRUE(geometry.fromPoint[1]);
}

TEST(UpdateBasePlaneTest, DefaultPlaneIsSpannedByTheFrameAxes)
{
    CLandmarkData set;
    CBasePlaneGeometry geometry;
    UpdateBasePlane(set, BoxFrame(), geometry);
    // With the frame's corners, (c3 - c2) x (c0 - c2) = (0, 0, -4) x (0, 2, 0) = (8, 0, 0), which
    // has unit vector (1, 0, 0).
    ExpectNear(Vec(1, 0, 0), geometry.normal, "normal is U x V");
    ExpectNear(Vec(0, 1, 0), geometry.inPlane, "in-plane direction is U");
}

TEST(UpdateBasePlaneTest, CoincidentCornersGiveAFiniteZeroFrame)
{
    CLandmarkData set;
    const int p = set.FindOrAddPoint(MakePoint(1, 1, 1), -1.0f);
    set.SetBasePlanePoint(0, p);
    CBasePlaneFrame frame = BoxFrame();
    // An empty box puts the three unset corners on the origin, the same place as the point of
    // corner 0. All edges are then zero, and normalising their cross product by its length would
    // give NaN, which fails the comparisons below.
    frame.box = {0, 0, 0, 0, 0, 0};
    frame.origin = Point(1, 1, 1);
    CBasePlaneGeometry geometry;
    UpdateBasePlane(set, frame, geometry);
    ExpectNear(Vec(), geometry.normal, "normal");
    ExpectNear(Vec(), geometry.inPlane, "in-plane direction");
}
