/*
 * Checks the centroid, the three axes and the extents computed for point clouds, for listed
 * subsets of points and for the corners of triangle sets, and the step that orders eigenvectors.
 * Clouds are built from a known frame, so the result can be compared with the construction and
 * with an independent eigen solution by GSL. Small inputs with hand-computed means and extents
 * cover the fallback to world axes, and NaN points show where the whole-cloud and subset functions
 * differ.
 */
#include "toolbox/ComputePrincipalAxes.h"
#include "toolbox/CKnot.h"
#include "toolbox/SelectPrincipalAxes.h"

#include <gsl/gsl_eigen.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

// Applied to the cosine between unit axes, this allows about 0.8 degrees, since 1 - cos(0.014) is
// about 1e-4.
constexpr float kAxisTolerance = 1e-4f;
constexpr float kCoordinateTolerance = 1e-4f;

// The outputs of one call. The extents are minimum and maximum pairs, entries 2k and 2k + 1 for
// axis k, measured from the centroid and not from the world origin.
struct Frame
{
    Point centroid;
    Vector axes[3];
    std::array<float, 6> extents{};
};

// Runs the whole-cloud function and gathers its separate outputs, so that two runs can be compared
// field by field.
Frame FrameOf(const std::vector<Point>& points)
{
    Frame f;
    ComputePrincipalAxes(points, f.centroid, f.axes[0], f.axes[1], f.axes[2], f.extents);
    return f;
}

// An orthonormal frame rotated about a tilted axis, so that no axis is a world axis.
std::array<Vector, 3> RotatedFrame(float angle)
{
    // u and v are perpendicular for every angle, as -0.8cs + 0.8sc = 0, and v has length 1, as
    // 0.64 + 0.36 = 1. Normalizing therefore removes just rounding error.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Vector u(c, s, 0.0f);
    Vector v(-s * 0.8f, c * 0.8f, 0.6f);
    Vector w = CrossProduct(u, v);
    v.Normalize();
    w.Normalize();
    return {u, v, w};
}

// A grid of 5 x 5 x 5 points filling a box of half-sizes 5, 2 and 0.5 along the frame, centred at centre.
std::vector<Point> BoxCloud(const std::array<Vector, 3>& frame, const Point& centre)
{
    // The three half-sizes differ clearly, which gives three distinct eigenvalues and so a
    // definite order of the axes.
    const float half[3] = {5.0f, 2.0f, 0.5f};
    std::vector<Point> points;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            for (int k = 0; k < 5; ++k)
            {
                // Steps 0 to 4 become -5, -2.5, 0, 2.5 and 5 here. The steps are symmetric about
                // zero, so the mean of the cloud is centre itself.
                const float a = half[0] * (i - 2) / 2.0f;
                const float b = half[1] * (j - 2) / 2.0f;
                const float c = half[2] * (k - 2) / 2.0f;
                points.push_back(centre + frame[0] * a + frame[1] * b + frame[2] * c);
            }
    return points;
}

// Compares directions without regard to sign, because an eigenvector and its negative are equally
// valid. expected must have unit length. The length of actual is checked too, since a longer
// vector at a slant could also give a dot product of 1.
void ExpectParallel(const Vector& expected, const Vector& actual, const char* what)
{
    EXPECT_NEAR(1.0f, std::abs(expected.Dot(actual)), kAxisTolerance) << what;
    EXPECT_NEAR(1.0f, actual.Length(), kAxisTolerance) << what;
}

// Eigenvectors of the points' covariance by GSL, ordered by falling eigenvalue.
std::array<Vector, 3> GslAxes(const std::vector<Point>& points)
{
    // Sums in double, so the reference is more precise than the float results held against it.
    double mean[3] = {0, 0, 0};
    for (const Point& p : points)
        for (int k = 0; k < 3; ++k)
            mean[k] += p[k];
    for (double& m : mean)
        m /= static_cast<double>(points.size());
    // Allocated as zeros because the loop below adds into it. The sum is not divided by the number
    // of points: that would scale the eigenvalues but leave the eigenvectors and their order
    // unchanged.
    gsl_matrix* covariance = gsl_matrix_calloc(3, 3);
    for (const Point& p : points)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                *gsl_matrix_ptr(covariance, r, c) += (p[r] - mean[r]) * (p[c] - mean[c]);
    gsl_vector* values = gsl_vector_alloc(3);
    gsl_matrix* vectors = gsl_matrix_alloc(3, 3);
    gsl_eigen_symmv_workspace* workspace = gsl_eigen_symmv_alloc(3);
    // The solver overwrites part of covariance and returns the eigenvalues in no particular order,
    // so the sort must follow before the columns are read. EXPECT is used because ASSERT cannot
    // appear in a function that returns a value.
    EXPECT_EQ(GSL_SUCCESS, gsl_eigen_symmv(covariance, values, vectors, workspace));
    EXPECT_EQ(GSL_SUCCESS, gsl_eigen_symmv_sort(values, vectors, GSL_EIGEN_SORT_VAL_DESC));
    // GSL stores eigenvector k in column k, so the row index runs over x, y and z.
    std::array<Vector, 3> axes;
    for (int k = 0; k < 3; ++k)
        axes[k] = Vector(float(gsl_matrix_get(vectors, 0, k)), float(gsl_matrix_get(vectors, 1, k)),
                         float(gsl_matrix_get(vectors, 2, k)));
    gsl_eigen_symmv_free(workspace);
    gsl_matrix_free(vectors);
    gsl_vector_free(values);
    gsl_matrix_free(covariance);
    return axes;
}

} // namespace

TEST(ComputePrincipalAxesTest, BoxCloudGivesItsAxesSortedBySpread)
{
    // Several turns of the same box, so that the result cannot depend on how the cloud lies to the
    // world axes.
    const float angles[] = {0.0f, 0.4f, 1.3f, 2.9f};
    const Point centre(3.0f, -2.0f, 7.5f);
    for (const float angle : angles)
    {
        SCOPED_TRACE(angle);
        const std::array<Vector, 3> truth = RotatedFrame(angle);
        const std::vector<Point> cloud = BoxCloud(truth, centre);
        const Frame f = FrameOf(cloud);
        EXPECT_NEAR(centre.x, f.centroid.x, kCoordinateTolerance);
        EXPECT_NEAR(centre.y, f.centroid.y, kCoordinateTolerance);
        EXPECT_NEAR(centre.z, f.centroid.z, kCoordinateTolerance);
        const std::array<Vector, 3> gsl = GslAxes(cloud);
        const float half[3] = {5.0f, 2.0f, 0.5f};
        for (int k = 0; k < 3; ++k)
        {
            ExpectParallel(truth[k], f.axes[k], "against the construction");
            ExpectParallel(gsl[k], f.axes[k], "against GSL");
            // The box is symmetric about its centroid, so these bounds hold whichever way the axis
            // points. For the first axis they are -5 and 5.
            EXPECT_NEAR(-half[k], f.extents[2 * k], kCoordinateTolerance) << "axis " << k;
            EXPECT_NEAR(half[k], f.extents[2 * k + 1], kCoordinateTolerance) << "axis " << k;
        }
    }
}

TEST(ComputePrincipalAxesTest, PointsOnALineHaveNoExtentAcrossIt)
{
    // Four points, because three would get world axes, as the next test shows. They lie at
    // distances 0, 3, 6 and 12 along the direction (1, 2, 2) / 3.
    const std::vector<Point> line = {{0, 0, 0}, {1, 2, 2}, {2, 4, 4}, {4, 8, 8}};
    const Frame f = FrameOf(line);
    ExpectParallel(Vector(1.0f / 3, 2.0f / 3, 2.0f / 3), f.axes[0], "line direction");
    // Both eigenvalues across the line are zero, so the other two axes may point anywhere in the
    // plane across it. Being perpendicular to the line is all that can be asked of them.
    EXPECT_NEAR(0.0f, f.axes[0].Dot(f.axes[1]), kAxisTolerance);
    EXPECT_NEAR(0.0f, f.axes[0].Dot(f.axes[2]), kAxisTolerance);
    for (int k = 2; k < 6; ++k)
        EXPECT_NEAR(0.0f, f.extents[k], kCoordinateTolerance) << "extent " << k;
    // The mean lies at 5.25, so the extents are -5.25 and 6.75, or -6.75 and 5.25 if the axis is
    // reversed. The span of 12 holds for both.
    EXPECT_NEAR(12.0f, f.extents[1] - f.extents[0], kCoordinateTolerance);
}

// With three points no axes are fitted: the world axes are returned, while the centroid and the
// extents are still those of the points.
TEST(ComputePrincipalAxesTest, ThreePointsKeepWorldAxesAboutTheirMean)
{
    const std::vector<Point> three = {{1, 0, 0}, {4, 3, 0}, {1, 6, 3}};
    const Frame f = FrameOf(three);
    EXPECT_EQ(Point(2, 3, 1), f.centroid);
    EXPECT_EQ(Vector(1, 0, 0), f.axes[0]);
    EXPECT_EQ(Vector(0, 1, 0), f.axes[1]);
    EXPECT_EQ(Vector(0, 0, 1), f.axes[2]);
    // In x the coordinates 1, 4, 1 less the mean 2 run from -1 to 2; y runs from -3 to 3 and z
    // from -1 to 2. The values are small integers, so exact comparison works.
    const std::array<float, 6> expected = {-1, 2, -3, 3, -1, 2};
    EXPECT_EQ(expected, f.extents);
}

// With no points there is no mean to divide for, and the extents must be zero rather than leftover
// start values of a minimum and maximum search.
TEST(ComputePrincipalAxesTest, EmptyInputGivesWorldFrameAtOrigin)
{
    const Frame f = FrameOf({});
    EXPECT_EQ(Point(0, 0, 0), f.centroid);
    EXPECT_EQ(Vector(1, 0, 0), f.axes[0]);
    EXPECT_EQ(Vector(0, 0, 1), f.axes[2]);
    const std::array<float, 6> zeros{};
    EXPECT_EQ(zeros, f.extents);
}

TEST(ComputePrincipalAxesTest, NaNPointsAreIgnoredInEveryPass)
{
    const std::vector<Point> cloud = BoxCloud(RotatedFrame(0.7f), Point(1, 2, 3));
    std::vector<Point> withNaN = cloud;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN in first place would spoil a minimum or maximum that starts from the first point. The
    // second one sits inside the cloud and has its NaN in z, so testing x alone would not find it.
    withNaN.insert(withNaN.begin(), Point(nan, 0, 0));
    withNaN.insert(withNaN.begin() + 40, Point(0, 0, nan));
    const Frame clean = FrameOf(cloud);
    const Frame mixed = FrameOf(withNaN);
    // Equality is exact because skipping the NaN points leaves the same sums in the same order. A
    // NaN that slipped through would fail here, as NaN equals nothing.
    EXPECT_EQ(clean.centroid, mixed.centroid);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(clean.axes[k], mixed.axes[k]);
    EXPECT_EQ(clean.extents, mixed.extents);
}

TEST(ComputePrincipalAxesTest, SubsetUsesOnlyListedPoints)
{
    const std::vector<Point> cloud = BoxCloud(RotatedFrame(0.3f), Point(0, 0, 0));
    std::vector<Point> padded = cloud;
    // Taking this point in would move the mean by about 1000 / 126, nearly 8, in each coordinate.
    padded.push_back(Point(1000, 1000, 1000)); // not listed
    std::vector<int> indices(cloud.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<int>(i);
    Frame subset;
    ComputePrincipalAxesOfSubset(padded, indices, subset.centroid, subset.axes[0], subset.axes[1],
                                 subset.axes[2], subset.extents);
    const Frame full = FrameOf(cloud);
    // The indices list the cloud in its own order, so both functions add the same values in the
    // same sequence and can be compared exactly.
    EXPECT_EQ(full.centroid, subset.centroid);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(full.axes[k], subset.axes[k]);
    EXPECT_EQ(full.extents, subset.extents);
}

// Unlike the whole-cloud function, the subset function lets a listed NaN point into the mean,
// whether the number of indices is enough to fit axes or not.
TEST(ComputePrincipalAxesTest, SubsetSkipsNaNOnlyInTheExtents)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Point> points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {nan, 0, 0}};
    Frame f;
    ComputePrincipalAxesOfSubset(points, {0, 1, 2, 3, 4}, f.centroid, f.axes[0], f.axes[1], f.axes[2],
                                 f.extents);
    EXPECT_TRUE(std::isnan(f.centroid.x));
    Frame g;
    ComputePrincipalAxesOfSubset(points, {0, 1, 4}, g.centroid, g.axes[0], g.axes[1], g.axes[2], g.extents);
    EXPECT_TRUE(std::isnan(g.centroid.x)) << "too few indices: world axes, but the mean still counts NaN";
    EXPECT_EQ(Vector(1, 0, 0), g.axes[0]);
}

TEST(ComputeTriangleSetAxesTest, SharedCornersCountOncePerTriangle)
{
    // Two triangles sharing the edge (0, 1), so vertices 0 and 1 count twice; a third triangle with unset
    // corners is listed and ignored.
    const std::vector<Point> vertices = {{0, 0, 0}, {6, 0, 0}, {0, 3, 0}, {6, 3, 0}};
    // Sized once before any address is taken, since growing the vector would move the knots that
    // the corners were given.
    std::vector<CKnot> knots(4);
    // The index ties a knot to the vertex of the same number.
    for (int i = 0; i < 4; ++i)
        knots[i].SetIndex(i);
    std::vector<TRI> triangles(3);
    const int corners[2][3] = {{0, 1, 2}, {1, 0, 3}};
    for (int t = 0; t < 3; ++t)
        triangles[t].SetIndex(t);
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k)
            triangles[t].SetCorner(k, &knots[corners[t][k]]);
    // Corners 0 and 2 of this triangle are never set. If its one corner counted, the mean would
    // have seven terms and y would be 9 / 7 instead of 1.
    triangles[2].SetCorner(1, &knots[2]);
    Frame f;
    ComputeTriangleSetAxes(vertices, triangles, {0, 1, 2}, f.centroid, f.axes[0], f.axes[1], f.axes[2],
                           f.extents);
    // Corner mean: x (0 + 6 + 0 + 6 + 0 + 6) / 6, y (0 + 0 + 3 + 0 + 0 + 3) / 6; the vertex mean is (3, 1.5).
    EXPECT_NEAR(3.0f, f.centroid.x, kCoordinateTolerance);
    // This coordinate tells the two means apart: 1 with shared corners counted per triangle, 1.5
    // with each vertex counted once.
    EXPECT_NEAR(1.0f, f.centroid.y, kCoordinateTolerance);
    // About the corner mean the squared deviations add up to 54 in x and 12 in y, and the mixed
    // term is zero, so the largest axis is exactly x.
    ExpectParallel(Vector(1, 0, 0), f.axes[0], "long side");
    EXPECT_NEAR(-3.0f, f.extents[0], kCoordinateTolerance);
    EXPECT_NEAR(3.0f, f.extents[1], kCoordinateTolerance);
}

TEST(ComputeTriangleSetAxesTest, OneTriangleKeepsWorldAxesAboutItsCornerMean)
{
    // The last vertex belongs to no triangle and must not affect the result. The three corners
    // average to (1, 2, 0), and three are too few to fit axes.
    const std::vector<Point> vertices = {{0, 0, 0}, {3, 0, 0}, {0, 6, 0}, {9, 9, 9}};
    std::vector<CKnot> knots(3);
    std::vector<TRI> triangles(1);
    triangles[0].SetIndex(0);
    for (int k = 0; k < 3; ++k)
    {
        knots[k].SetIndex(k);
        triangles[0].SetCorner(k, &knots[k]);
    }
    Frame f;
    ComputeTriangleSetAxes(vertices, triangles, {0}, f.centroid, f.axes[0], f.axes[1], f.axes[2], f.extents);
    EXPECT_EQ(Point(1, 2, 0), f.centroid);
    EXPECT_EQ(Vector(1, 0, 0), f.axes[0]);
    const std::array<float, 6> expected = {-1, 2, -2, 4, 0, 0};
    EXPECT_EQ(expected, f.extents);
}

TEST(SelectPrincipalAxesTest, OrdersByFallingEigenvalueAndKeepsTiesInColumnOrder)
{
    // With the identity as eigenvectors, column k is world axis k, so each output axis shows which
    // column it was taken from.
    const float vectors[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const MathMatrixBase<float> eigenvectors(3, 3, vectors);
    struct Case
    {
        const char* name;
        float values[3];
        int expectedColumns[3];
    };
    // In "Distinct" the largest value, 5, is in column 1, then 2 in column 0 and 1 in column 2.
    // Among equal values the later column comes first: 3, 3, 1 gives columns 1, 0, 2.
    const Case cases[] = {{"Distinct", {2.0f, 5.0f, 1.0f}, {1, 0, 2}},
                          {"Isotropic", {1.0f, 1.0f, 1.0f}, {2, 1, 0}},
                          {"TwoEqualLargest", {3.0f, 3.0f, 1.0f}, {1, 0, 2}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MathMatrixBase<float> eigenvalues(3, 1, c.values);
        Vector axes[3];
        SelectPrincipalAxes(eigenvectors, eigenvalues, axes[0], axes[1], axes[2]);
        for (int k = 0; k < 3; ++k)
        {
            // Relies on a default vector being zero, so that setting one component makes a unit
            // axis.
            Vector expected;
            expected[c.expectedColumns[k]] = 1.0f;
            EXPECT_EQ(expected, axes[k]) << "axis " << k + 1;
        }
    }
}

TEST(SelectPrincipalAxesTest, EmptyEigenvaluesLeaveOutputsUntouched)
{
    const float vectors[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Recognisable start values, so that any write to a checked output would show.
    Vector a(7, 7, 7), b(8, 8, 8), c(9, 9, 9);
    SelectPrincipalAxes(MathMatrixBase<float>(3, 3, vectors), MathMatrixBase<float>(), a, b, c);
    EXPECT_EQ(Vector(7, 7, 7), a);
    EXPECT_EQ(Vector(9, 9, 9), c);
}
