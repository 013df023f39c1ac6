/*
 * Checks the rigid fit of one point set onto another, with points paired by index. Most tests move
 * points by a known rotation and shift, wrap both lists as sets with some indices flagged missing,
 * call Compute and then read the transform or apply it to a set. Where no exact answer exists,
 * KabschRotation supplies an independent one in double precision. A successful Compute has to come
 * before the results are used, and a refused one leaves the previous fit in place.
 */
#include "toolbox/CHornAlignment.h"

#include "FitTestSupport.h"
#include "MeshFixtures.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshPointSet.h"
#include "toolbox/CSimplePointSet.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using namespace FitTestSupport;
using Vector = Toolbox::CVector<float>;

// A fit of exact float data recovers rotation elements to this (single precision).
constexpr double kRotationTolerance = 2e-6 * 8;
// Positions of points in [-1, 1]^3 moved by a few units.
constexpr float kPositionTolerance = 2e-5f;
// Horn (float) against Kabsch (double) on noisy data.
constexpr double kCrossCheckTolerance = 5e-5;

// Compares element by element, so a transposed result fails for rotations that are not symmetric.
// With tolerance 0 it demands exact equality.
void ExpectRotationNear(const Matrix3& expected, const CRigidTransform::Matrix3& actual, double tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[r][c], actual[r][c], tolerance) << "element (" << r << ", " << c << ")";
}

// Points missing in either set are skipped, so this says nothing about whether the missing flags
// agree; tests that care check them separately. The bound is strict, so a tolerance of 0 would
// reject even equal points.
void ExpectSetsNear(const CSimplePointSet& expected, const CSimplePointSet& actual, float tolerance)
{
    ASSERT_EQ(expected.GetCount(), actual.GetCount());
    for (int i = 0; i < expected.GetCount(); ++i)
    {
        if (expected.IsMissing(i) || actual.IsMissing(i))
            continue;
        const float distance = expected.GetPoint(i)->Distance(*actual.GetPoint(i));
        EXPECT_LT(distance, tolerance) << "point " << i;
    }
}

// Expands along the first row. A proper rotation gives +1 and a reflection -1.
double Determinant(const CRigidTransform::Matrix3& m)
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The least-squares proper rotation carrying a onto b (pairs present in both), by the SVD of the
// cross-covariance in double precision (Kabsch): R = V diag(1, 1, d) U', d the sign of det(V U').
Matrix3 KabschRotation(const CSimplePointSet& a, const CSimplePointSet& b)
{
    // The centroids use only pairs present in both sets, the same pairs that enter the covariance
    // below. At least one such pair is required, because the sums are divided by their number.
    double ca[3] = {0, 0, 0}, cb[3] = {0, 0, 0};
    int pairs = 0;
    for (int i = 0; i < a.GetCount(); ++i)
    {
        if (a.IsMissing(i) || b.IsMissing(i))
            continue;
        for (int k = 0; k < 3; ++k)
        {
            ca[k] += (*a.GetPoint(i))[k];
            cb[k] += (*b.GetPoint(i))[k];
        }
        ++pairs;
    }
    for (int k = 0; k < 3; ++k)
    {
        ca[k] /= pairs;
        cb[k] /= pairs;
    }
    // Must start zeroed, since the loop below adds the product of the centred coordinates of every
    // pair to it.
    gsl_matrix* h = gsl_matrix_calloc(3, 3);
    for (int i = 0; i < a.GetCount(); ++i)
    {
        if (a.IsMissing(i) || b.IsMissing(i))
            continue;
        for (int u = 0; u < 3; ++u)
            for (int v = 0; v < 3; ++v)
                *gsl_matrix_ptr(h, u, v) += ((*a.GetPoint(i))[u] - ca[u]) * ((*b.GetPoint(i))[v] - cb[v]);
    }
    gsl_matrix* v = gsl_matrix_alloc(3, 3);
    gsl_vector* s = gsl_vector_alloc(3);
    gsl_vector* work = gsl_vector_alloc(3);
    // GSL overwrites h with U and returns V itself, not its transpose. That is why the products
    // below read h with column and row exchanged.
    EXPECT_EQ(GSL_SUCCESS, gsl_linalg_SV_decomp(h, v, s, work));
    // h now holds U.
    Matrix3 vu{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                vu[r][c] += gsl_matrix_get(v, r, k) * gsl_matrix_get(h, c, k);
    const double det = vu[0][0] * (vu[1][1] * vu[2][2] - vu[1][2] * vu[2][1]) -
                       vu[0][1] * (vu[1][0] * vu[2][2] - vu[1][2] * vu[2][0]) +
                       vu[0][2] * (vu[1][0] * vu[2][1] - vu[1][1] * vu[2][0]);
    // With det(V U') = -1 the plain product would be a reflection. GSL orders singular values from
    // largest to smallest, so the sign change falls on the last, weakest direction, where it costs
    // the fit least.
    const double d[3] = {1, 1, det < 0 ? -1.0 : 1.0};
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += gsl_matrix_get(v, i, k) * d[k] * gsl_matrix_get(h, j, k);
    gsl_vector_free(work);
    gsl_vector_free(s);
    gsl_matrix_free(v);
    gsl_matrix_free(h);
    return r;
}

// One known motion, with the angle in degrees, and the indices to flag as missing in each set.
struct MotionCase
{
    const char* name;
    std::array<double, 3> axis;
    double angleDeg;
    std::array<double, 3> shift;
    std::vector<int> missingInSource;
    std::vector<int> missingInTarget;
};

// At a half turn the scalar part of the quaternion is cos(90 degrees) = 0, so a fit that divided
// by it would break there. In the last case the missing indices combine to 1, 2 and 30, which
// leaves 37 of the 40 pairs.
const MotionCase kMotionCases[] = {
    {"Identity", {0, 0, 1}, 0, {0, 0, 0}, {}, {}},
    {"QuarterTurnAboutZShifted", {0, 0, 1}, 90, {1, 2, 3}, {}, {}},
    {"HalfTurnAboutX", {1, 0, 0}, 180, {-2, 0.5, 4}, {}, {}},
    {"ObliqueAxis", {1, -2, 0.5}, 137, {3, -1, 2}, {}, {}},
    // A point missing in one set only must not pull either centroid away from the matched pairs.
    {"MissingInTargetOnly", {0.3, 1, -1}, 60, {5, 5, -5}, {}, {3, 17}},
    {"MissingInSourceOnly", {0.3, 1, -1}, 60, {5, 5, -5}, {8}, {}},
    {"MissingInBoth", {2, 1, 1}, -75, {0, -4, 1}, {1, 2}, {2, 30}},
};

TEST(CHornAlignmentTest, RecoversAKnownRotationAndTranslation)
{
    const std::vector<Point> points = RandomPoints(40, 1234);
    for (const MotionCase& c : kMotionCases)
    {
        SCOPED_TRACE(c.name);
        const Matrix3 rotation = RotationAbout(c.axis, c.angleDeg);
        std::vector<Point> moved = Moved(points, rotation, c.shift);
        // A missing target point gets a wild position, which a correct fit never reads.
        for (int i : c.missingInTarget)
            moved[i] = Point(1000, -1000, 1000);
        const CSimplePointSet source = MakeSet(points, c.missingInSource);
        const CSimplePointSet target = MakeSet(moved, c.missingInTarget);

        CHornAlignment horn;
        ASSERT_TRUE(horn.Compute(source, target));
        ExpectRotationNear(rotation, horn.GetTransform().GetRotation(), kRotationTolerance);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c.shift[k], horn.GetTranslation()[k], kPositionTolerance) << "translation " << k;
        // A quaternion and its negative describe the same rotation, so only the unit length is
        // checked and not the components.
        const auto& q = horn.GetQuaternion();
        EXPECT_NEAR(1.0f, q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1e-5f);

        // Starts empty, so Transform has to give it the size of the source; the comparison below
        // asserts equal counts first.
        CSimplePointSet fitted;
        horn.Transform(source, fitted);
        ExpectSetsNear(target, fitted, kPositionTolerance);
    }
}

TEST(CHornAlignmentTest, AgreesWithTheSvdFitOnNoisyData)
{
    const std::vector<Point> points = RandomPoints(200, 77, 2.0f);
    std::vector<Point> moved = Moved(points, RotationAbout({1, 1, 0}, 33), {0.5, -1, 2});
    // The fixed seed makes the noise repeat from run to run with the same library.
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    for (Point& p : moved)
        p = Point(p.x + noise(random), p.y + noise(random), p.z + noise(random));
    // The missing indices combine to 4, 9 and 100, so both methods must work from the same 197
    // pairs.
    const CSimplePointSet source = MakeSet(points, {4, 9});
    const CSimplePointSet target = MakeSet(moved, {9, 100});

    CHornAlignment horn;
    ASSERT_TRUE(horn.Compute(source, target));
    ExpectRotationNear(KabschRotation(source, target), horn.GetTransform().GetRotation(),
                       kCrossCheckTolerance);
}

TEST(CHornAlignmentTest, MirroredConfigurationGetsTheBestProperRotation)
{
    // Negating x is a reflection, which no rotation can reproduce for points in general position.
    // The fit must return the closest proper rotation, with determinant +1, instead of the exact
    // but mirrored answer.
    const std::vector<Point> points = RandomPoints(30, 99);
    std::vector<Point> mirrored;
    for (const Point& p : points)
        mirrored.emplace_back(-p.x, p.y, p.z);
    const CSimplePointSet source = MakeSet(points);
    const CSimplePointSet target = MakeSet(mirrored);

    CHornAlignment horn;
    ASSERT_TRUE(horn.Compute(source, target));
    EXPECT_NEAR(1.0, Determinant(horn.GetTransform().GetRotation()), 1e-5);
    ExpectRotationNear(KabschRotation(source, target), horn.GetTransform().GetRotation(),
                       kCrossCheckTolerance);
}

TEST(CHornAlignmentTest, RefusesUnusableSetsAndKeepsThePreviousFit)
{
    const std::vector<Point> points = RandomPoints(10, 3);
    const CSimplePointSet source = MakeSet(points);
    const CSimplePointSet target = MakeSet(Moved(points, RotationAbout({0, 1, 0}, 45), {1, 1, 1}));
    CHornAlignment horn;
    ASSERT_TRUE(horn.Compute(source, target));
    // Taken as copies, so that they keep the first fit whatever the refused calls do to the
    // object.
    const CRigidTransform::Matrix3 rotation = horn.GetTransform().GetRotation();
    const std::array<float, 3> translation = horn.GetTranslation();

    const CSimplePointSet shorter = MakeSet(RandomPoints(9, 3));
    const CSimplePointSet empty;
    // Ten points against nine cannot be paired by index, and two empty sets have nothing to fit.
    // The comparison afterwards is exact: a refusal may not touch the result at all.
    EXPECT_FALSE(horn.Compute(source, shorter));
    EXPECT_FALSE(horn.Compute(empty, empty));
    EXPECT_EQ(rotation, horn.GetTransform().GetRotation());
    EXPECT_EQ(translation, horn.GetTranslation());
}

TEST(CHornAlignmentTest, AllPointsMissingGivesTheIdentity)
{
    // Unlike the empty sets refused above, these have five points each but no usable pair. Compute
    // still succeeds, with exactly the identity and a zero shift, hence the tolerance of 0.
    const CSimplePointSet source = MakeSet(RandomPoints(5, 8), {0, 1, 2, 3, 4});
    const CSimplePointSet target = MakeSet(RandomPoints(5, 9), {0, 1, 2, 3, 4});
    CHornAlignment horn;
    ASSERT_TRUE(horn.Compute(source, target));
    ExpectRotationNear(RotationAbout({0, 0, 1}, 0), horn.GetTransform().GetRotation(), 0.0);
    EXPECT_EQ((std::array<float, 3>{0, 0, 0}), horn.GetTranslation());
}

TEST(CHornAlignmentTest, TransformIntoAnotherSetFlagsMissingPointsAndInverseRestores)
{
    const std::vector<Point> points = RandomPoints(6, 21);
    const CSimplePointSet source = MakeSet(points, {2});
    CHornAlignment horn;
    ASSERT_TRUE(horn.Compute(source, MakeSet(Moved(points, RotationAbout({1, 0, 1}, 70), {3, 0, 0}))));

    // The recognisable position (7, 7, 7) shows which points Transform writes. Source point 2 is
    // missing, so target point 2 keeps it and only gains the flag.
    CSimplePointSet target = MakeSet(std::vector<Point>(6, Point(7, 7, 7)), {4});
    horn.Transform(source, target);
    EXPECT_TRUE(target.IsMissing(2));
    EXPECT_EQ(Point(7, 7, 7), *target.GetPoint(2));
    // A target point flagged before stays flagged, though it received a position.
    EXPECT_TRUE(target.IsMissing(4));

    CSimplePointSet restored;
    horn.InverseTransform(target, restored);
    ExpectSetsNear(source, restored, kPositionTolerance);

    std::vector<Point> list = points;
    // Input and output are the same vector, so the transform must not overwrite coordinates it
    // still needs. The inverse then has to lead back to the original points.
    horn.TransformPoints(list, list);
    std::vector<Point> back;
    horn.GetTransform().InverseTransformPoints(list, back);
    ExpectSetsNear(MakeSet(points), MakeSet(back), kPositionTolerance);
}

TEST(CHornAlignmentTest, FitsAndMovesAMeshThroughItsView)
{
    CMesh mesh = MeshFixtures::Octahedron();
    CMeshPointSet view(mesh);
    // A copy taken before the fit: the view reads the mesh's own vertices, which the transform
    // below moves.
    const CSimplePointSet original(view);
    const CSimplePointSet target =
        MakeSet(Moved(PointsOf(original), RotationAbout({0, 0, 1}, 90), {1, 2, 3}));

    CHornAlignment horn;
    ASSERT_TRUE(horn.Compute(view, target));
    // Passing the view as both source and target moves the mesh in place, and its vertex count has
    // to stay at six.
    horn.Transform(view, view);
    EXPECT_EQ(6, mesh.GetVertexCount());
    ExpectSetsNear(target, CSimplePointSet(view), kPositionTolerance);
}

} // namespace
