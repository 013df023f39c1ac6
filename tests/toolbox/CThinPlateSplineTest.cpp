/*
 * Checks the thin-plate spline with both of its kernels, the distance itself over 3-D points and
 * r^2 ln r over the x-y plane. Fit and Warp choose the methods by Kind, so many tests run the same
 * steps for both: build a source set, derive targets, fit, then warp and compare. Bent supplies
 * targets that no affine map reaches, which makes the bending energy positive. Two helpers compute
 * that energy again from the kernel matrix with GSL, as a reference that shares no solving code
 * with the class.
 */
#include "toolbox/CThinPlateSpline.h"

#include "FitTestSupport.h"
#include "MeshFixtures.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshPointSet.h"
#include "toolbox/FindUniquePointPairs.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace
{

using namespace FitTestSupport;

// A spline evaluated at its own landmarks, for coordinates of order 1 (float rounding of the result).
constexpr float kLandmarkTolerance = 1e-5f;
// Energy of an affine warp (zero up to the rounding of the solve), relative to the coordinates' scale.
constexpr float kZeroEnergyTolerance = 1e-5f;
// Energy against an independent double-precision computation, relative.
constexpr double kEnergyRelativeTolerance = 1e-5;

enum class Kind
{
    Spline3D,
    Spline2D
};

const char* Name(Kind kind)
{
    return kind == Kind::Spline3D ? "3-D, U(r) = r" : "2-D, U(r) = r^2 ln r";
}

// Points of the kind: 2-D points lie in z = 0.
std::vector<Point> KindPoints(Kind kind, int count, std::uint32_t seed)
{
    std::vector<Point> points = RandomPoints(count, seed);
    if (kind == Kind::Spline2D)
        for (Point& p : points)
            p.z = 0;
    return points;
}

// Fit and Warp must be given the same kind for one spline: weights solved for one kernel have no
// meaning with the other.
bool Fit(Kind kind, CThinPlateSpline& spline, const CSimplePointSet& source, const CSimplePointSet& target)
{
    return kind == Kind::Spline3D ? spline.Compute(source, target) : spline.ComputeLog(source, target);
}

// Transform appends to target while TransformLog replaces its content, so tests that compare point
// by point pass an empty set.
void Warp(Kind kind, const CThinPlateSpline& spline, const CSimplePointSet& source, CSimplePointSet& target)
{
    if (kind == Kind::Spline3D)
        spline.Transform(source, target);
    else
        spline.TransformLog(source, target);
}

// A smooth non-affine deformation.
std::vector<Point> Bent(const std::vector<Point>& points, Kind kind)
{
    // The square, the sine and the product are what an affine map cannot reproduce. In 3-D the
    // point (1, 2, 0) goes to x = 1 + 0.3 * 4 = 2.2 and z = 0 - 0.25 * 2 = -0.5.
    std::vector<Point> bent;
    for (const Point& p : points)
        bent.emplace_back(p.x + 0.3f * p.y * p.y, p.y + 0.2f * std::sin(2 * p.x),
                          kind == Kind::Spline3D ? p.z - 0.25f * p.x * p.y : 0.0f);
    return bent;
}

void ExpectSetsNear(const CSimplePointSet& expected, const CSimplePointSet& actual, float tolerance)
{
    // A failed ASSERT leaves only this helper, which is enough to keep the loop from indexing past
    // the shorter set; the calling test goes on.
    ASSERT_EQ(expected.GetCount(), actual.GetCount());
    for (int i = 0; i < expected.GetCount(); ++i)
    {
        EXPECT_EQ(expected.IsMissing(i), actual.IsMissing(i)) << "point " << i;
        EXPECT_LT(expected.GetPoint(i)->Distance(*actual.GetPoint(i)), tolerance) << "point " << i;
    }
}

TEST(CThinPlateSplineTest, MapsEveryLandmarkOntoItsTarget)
{
    for (Kind kind : {Kind::Spline3D, Kind::Spline2D})
    {
        SCOPED_TRACE(Name(kind));
        const std::vector<Point> points = KindPoints(kind, 40, 11);
        const CSimplePointSet source = MakeSet(points);
        const CSimplePointSet target = MakeSet(Bent(points, kind));
        CThinPlateSpline spline;
        ASSERT_TRUE(Fit(kind, spline, source, target));
        // A positive energy shows that the targets really bend, so the landmark check below cannot
        // be met by the affine part alone.
        EXPECT_GT(spline.GetBendingEnergy(), 0.0f);
        CSimplePointSet warped;
        Warp(kind, spline, source, warped);
        ExpectSetsNear(target, warped, kLandmarkTolerance);
    }
}

TEST(CThinPlateSplineTest, AffineConfigurationHasZeroBendingEnergyAndZeroKernelWeights)
{
    for (Kind kind : {Kind::Spline3D, Kind::Spline2D})
    {
        SCOPED_TRACE(Name(kind));
        const std::vector<Point> points = KindPoints(kind, 25, 5);
        std::vector<Point> affine;
        for (const Point& p : points)
            affine.emplace_back(2 * p.x + 0.5f * p.y + 3, -p.x + 1.5f * p.y + 0.25f * p.z - 1,
                                kind == Kind::Spline3D ? 0.3f * p.x + 0.7f * p.z + 2 : 0.0f);
        const CSimplePointSet source = MakeSet(points);
        CThinPlateSpline spline;
        // The first pass maps the points onto themselves, the second onto their affine image, with
        // the same spline object fitted again. The cast gives both list entries one type, since
        // &affine alone would be a pointer to a non-const vector.
        for (const std::vector<Point>* targets : {&points, static_cast<const std::vector<Point>*>(&affine)})
        {
            ASSERT_TRUE(Fit(kind, spline, source, MakeSet(*targets)));
            EXPECT_NEAR(0.0f, spline.GetBendingEnergy(), kZeroEnergyTolerance);
            // The first 25 rows hold the kernel weights, one row per landmark. They must vanish
            // because the affine part already explains the targets exactly.
            for (int i = 0; i < 25; ++i)
                for (std::size_t k = 0; k < spline.GetCoefficients()->size2; ++k)
                    EXPECT_NEAR(0.0, gsl_matrix_get(spline.GetCoefficients(), i, k), 1e-5) << "weight " << i;
            // Another seed gives points away from the landmarks, where the warp is not pinned by
            // the fit. In the identity pass they must come back unchanged.
            CSimplePointSet other = MakeSet(KindPoints(kind, 10, 6));
            CSimplePointSet warped;
            Warp(kind, spline, other, warped);
            // Between the landmarks the warp is the affine map itself.
            if (targets == &points)
                ExpectSetsNear(other, warped, kLandmarkTolerance);
        }
    }
}

TEST(CThinPlateSplineTest, DegenerateConfigurationsFailInsteadOfWarping)
{
    struct Case
    {
        const char* name;
        Kind kind;
        std::vector<Point> points;
    };
    // Points on one line in 2-D, or in one plane in 3-D, leave the affine part undetermined and
    // the system singular. The ten offset points follow y = 2x - 14.9 only up to float rounding,
    // so the failure must be recognised for nearly singular systems too. Different z values do not
    // help the 2-D fit, and the tilted plane is z = x + y.
    const Case cases[] = {
        {"2-D, three collinear", Kind::Spline2D, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}},
        {"2-D, ten collinear at an offset",
         Kind::Spline2D,
         {{10.1f, 5.3f, 0},
          {10.2f, 5.5f, 0},
          {10.3f, 5.7f, 0},
          {10.4f, 5.9f, 0},
          {10.5f, 6.1f, 0},
          {10.6f, 6.3f, 0},
          {10.7f, 6.5f, 0},
          {10.8f, 6.7f, 0},
          {10.9f, 6.9f, 0},
          {11.0f, 7.1f, 0}}},
        {"2-D, collinear in x-y with different z",
         Kind::Spline2D,
         {{0, 0, 0}, {1, 2, 5}, {2, 4, -3}, {3, 6, 1}}},
        {"3-D, coplanar", Kind::Spline3D, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, 0.3f, 0}}},
        {"3-D, tilted plane",
         Kind::Spline3D,
         {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 2}, {3, 2, 5}, {-1, 4, 3}}},
        {"3-D, collinear", Kind::Spline3D, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CSimplePointSet source = MakeSet(c.points);
        CThinPlateSpline spline;
        EXPECT_FALSE(Fit(c.kind, spline, source, MakeSet(Bent(c.points, c.kind))));
        EXPECT_FALSE(spline.HasCoefficients());
        // The set starts with one point so that the two warps can be told apart without a fit:
        // Transform leaves the point alone and the count stays 1, TransformLog empties the set and
        // the count is 0.
        CSimplePointSet warped = MakeSet({{1, 2, 3}});
        Warp(c.kind, spline, source, warped);
        EXPECT_EQ(c.kind == Kind::Spline3D ? 1 : 0, warped.GetCount());
    }
}

TEST(CThinPlateSplineTest, TooFewPointsFailAndKeepThePreviousFit)
{
    for (Kind kind : {Kind::Spline3D, Kind::Spline2D})
    {
        SCOPED_TRACE(Name(kind));
        const std::vector<Point> points = KindPoints(kind, 8, 2);
        CThinPlateSpline spline;
        ASSERT_TRUE(Fit(kind, spline, MakeSet(points), MakeSet(Bent(points, kind))));
        const float energy = spline.GetBendingEnergy();
        // One point fewer than the affine part has unknowns per coordinate: four in 3-D (constant,
        // x, y, z) and three in 2-D.
        const int tooFew = kind == Kind::Spline3D ? 3 : 2;
        const std::vector<Point> few(points.begin(), points.begin() + tooFew);
        EXPECT_FALSE(Fit(kind, spline, MakeSet(few), MakeSet(few)));
        // A full source does not help when the targets are too few.
        EXPECT_FALSE(Fit(kind, spline, MakeSet(points), MakeSet(few)));
        EXPECT_TRUE(spline.HasCoefficients());
        EXPECT_EQ(8u, spline.GetControlPoints().size());
        // Exact equality is meant here: the rejected calls must not touch the stored energy, so no
        // rounding can enter.
        EXPECT_EQ(energy, spline.GetBendingEnergy());
    }
}

TEST(CThinPlateSplineTest, DuplicatedPairsAreDroppedFirstWinning)
{
    const std::vector<Point> a = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0},
                                  {0, 0, 1}, {5, 5, 5}, {2, 2, 2}};
    const std::vector<Point> b = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {9, 9, 9},
                                  {0, 0, 2}, {0, 2, 0}, {3, 3, 3}};
    std::vector<Point> keptA, keptB;
    // Pair 3 repeats a's point 1, pair 5 repeats b's point 2, pair 6 is missing in b.
    ASSERT_TRUE(FindUniquePointPairs(MakeSet(a), MakeSet(b, {6}), keptA, keptB));
    // A repeat on either side drops the whole pair. Pair 5 has a source point of its own, (5, 5,
    // 5), but goes because its target (0, 2, 0) is already taken by pair 2. The target (9, 9, 9)
    // of pair 3 is discarded, not averaged in.
    EXPECT_EQ((std::vector<Point>{a[0], a[1], a[2], a[4]}), keptA);
    EXPECT_EQ((std::vector<Point>{b[0], b[1], b[2], b[4]}), keptB);

    // Four points of which two are equal leave three pairs, too few for the 3-D spline.
    const std::vector<Point> four = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}};
    CThinPlateSpline spline;
    EXPECT_FALSE(spline.Compute(MakeSet(four), MakeSet(four)));
    // The kept pairs of a and b span 3-D: the fit succeeds on them alone.
    ASSERT_TRUE(spline.Compute(MakeSet(a), MakeSet(b, {6})));
    // The spline keeps the same source points in the same order as FindUniquePointPairs, so row i
    // of a fit belongs to kept pair i, not to input pair i.
    EXPECT_EQ(keptA, spline.GetControlPoints());
}

// The bending energy of the 2-D square with its centre moved, derived in double precision from the kernel
// matrix and solved independently of the class (GSL's SVD): sum_k w_k . y_k.
double SquareEnergyFromKernel(const std::vector<Point>& control, const std::vector<Point>& targets)
{
    // The system is the n by n kernel block bordered by the columns 1, x, y and their transpose.
    // The 3 by 3 corner is never written and relies on calloc for its zeros.
    const std::size_t n = control.size(), size = n + 3;
    gsl_matrix* l = gsl_matrix_calloc(size, size);
    for (std::size_t i = 0; i < n; ++i)
    {
        for (std::size_t j = 0; j < n; ++j)
        {
            // The first operand is widened before subtracting, so the differences are taken in
            // double precision.
            const double r =
                std::hypot(double(control[i].x) - control[j].x, double(control[i].y) - control[j].y);
            // r^2 ln r tends to 0 as r does, but computing it at r = 0 would multiply 0 by minus
            // infinity and give NaN on the diagonal.
            gsl_matrix_set(l, i, j, r > 0 ? r * r * std::log(r) : 0.0);
        }
        const double affine[3] = {1.0, control[i].x, control[i].y};
        for (std::size_t k = 0; k < 3; ++k)
        {
            gsl_matrix_set(l, i, n + k, affine[k]);
            gsl_matrix_set(l, n + k, i, affine[k]);
        }
    }
    gsl_matrix* v = gsl_matrix_alloc(size, size);
    gsl_vector* s = gsl_vector_alloc(size);
    gsl_vector* work = gsl_vector_alloc(size);
    // The decomposition overwrites l with the factor U, and the solves below pass l in that role.
    // The original matrix is gone from here on.
    EXPECT_EQ(GSL_SUCCESS, gsl_linalg_SV_decomp(l, v, s, work));
    // The last three entries are the side conditions on the weights and must be zero. The loop
    // below rewrites only the first n, so the zeros from calloc last for both coordinates.
    gsl_vector* y = gsl_vector_calloc(size);
    gsl_vector* w = gsl_vector_alloc(size);
    double energy = 0;
    for (int k = 0; k < 2; ++k)
    {
        for (std::size_t i = 0; i < n; ++i)
            gsl_vector_set(y, i, targets[i][k]);
        EXPECT_EQ(GSL_SUCCESS, gsl_linalg_SV_solve(l, v, s, y, w));
        // Only the first n entries of w are kernel weights; the three affine coefficients after
        // them add no energy. Because the weights are orthogonal to 1, x and y, this sum equals w'
        // K w, with K the kernel block.
        for (std::size_t i = 0; i < n; ++i)
            energy += gsl_vector_get(w, i) * gsl_vector_get(y, i);
    }
    for (gsl_vector* vector : {s, work, y, w})
        gsl_vector_free(vector);
    gsl_matrix_free(v);
    gsl_matrix_free(l);
    return energy;
}

TEST(CThinPlateSplineTest, SquareWithMovedCentreHasTheTextbookBendingEnergy)
{
    // Corners lie 2 or 2 sqrt(2) apart and sqrt(2) from the centre, so U is 4 ln 2, 12 ln 2 and ln
    // 2. Weights a (1, 1, 1, 1, -4) give 16a ln 2 at a corner and 4a ln 2 at the centre. Moving
    // the centre by d therefore needs a = -d / (12 ln 2), and the energy is -4ad = d^2 / (3 ln 2).
    const std::vector<Point> square = {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {0, 0, 0}};
    const std::array<float, 2> moves[] = {{0.5f, 0.0f}, {0.5f, 0.25f}, {-0.1f, 0.3f}};
    for (const auto& [dx, dy] : moves)
    {
        SCOPED_TRACE(testing::Message() << "centre moved by (" << dx << ", " << dy << ")");
        std::vector<Point> targets = square;
        targets[4] = Point(dx, dy, 0);
        CThinPlateSpline spline;
        ASSERT_TRUE(spline.ComputeLog(MakeSet(square), MakeSet(targets)));
        const double fromKernel = SquareEnergyFromKernel(square, targets);
        // By symmetry only the mode (1, 1, 1, 1, -4) of the corners and centre bends: E = |d|^2 / (3 ln 2).
        const double closedForm = (double(dx) * dx + double(dy) * dy) / (3 * std::numbers::ln2);
        // The closed form first confirms the reference, which then judges the class with a looser
        // tolerance. The move (0.5, 0) gives 0.25 / (3 ln 2), about 0.1202.
        EXPECT_NEAR(closedForm, fromKernel, 1e-12);
        EXPECT_NEAR(fromKernel, spline.GetBendingEnergy(), kEnergyRelativeTolerance * fromKernel);
    }
}

// -sum_k y_k' B y_k for the 3-D kernel, B the top-left block of the inverse of L built and inverted in
// double precision by the test (GSL's SVD).
double EnergyFromBendingMatrix(const std::vector<Point>& control, const std::vector<Point>& targets)
{
    // One border row more than in 2-D, for z. As there, the corner block stays zero from calloc.
    const std::size_t n = control.size(), size = n + 4;
    gsl_matrix* l = gsl_matrix_calloc(size, size);
    for (std::size_t i = 0; i < n; ++i)
    {
        for (std::size_t j = 0; j < n; ++j)
            gsl_matrix_set(l, i, j, control[i].Subtract(control[j]).Length());
        const double affine[4] = {1.0, control[i].x, control[i].y, control[i].z};
        for (std::size_t k = 0; k < 4; ++k)
        {
            gsl_matrix_set(l, i, n + k, affine[k]);
            gsl_matrix_set(l, n + k, i, affine[k]);
        }
    }
    gsl_matrix* v = gsl_matrix_alloc(size, size);
    gsl_vector* s = gsl_vector_alloc(size);
    gsl_vector* work = gsl_vector_alloc(size);
    // l holds U afterwards, so the inverse of the system is V diag(1/s) U'. Dividing by s needs a
    // nonsingular system, hence control points that are distinct and not all in one plane.
    EXPECT_EQ(GSL_SUCCESS, gsl_linalg_SV_decomp(l, v, s, work));
    // B(i, j) = sum_m V(i, m) U(j, m) / s_m over the kernel rows.
    double energy = 0;
    for (int k = 0; k < 3; ++k)
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
            {
                double b = 0;
                for (std::size_t m = 0; m < size; ++m)
                    b += gsl_matrix_get(v, i, m) * gsl_matrix_get(l, j, m) / gsl_vector_get(s, m);
                // With U(r) = r the quadratic form y' B y is never positive, the opposite of r^2
                // ln r, so it is subtracted to give a positive energy.
                energy -= targets[i][k] * b * targets[j][k];
            }
    gsl_vector_free(work);
    gsl_vector_free(s);
    gsl_matrix_free(v);
    gsl_matrix_free(l);
    return energy;
}

TEST(CThinPlateSplineTest, ThreeDimensionalEnergyIsTheBendingEnergyMatrixForm)
{
    const std::vector<Point> points = RandomPoints(15, 42);
    const std::vector<Point> targets = Bent(points, Kind::Spline3D);
    CThinPlateSpline spline;
    ASSERT_TRUE(spline.Compute(MakeSet(points), MakeSet(targets)));
    const double expected = EnergyFromBendingMatrix(points, targets);
    // The tolerance below is a fraction of expected, so a zero or negative reference would make
    // that comparison meaningless.
    EXPECT_GT(expected, 0.0);
    EXPECT_NEAR(expected, spline.GetBendingEnergy(), kEnergyRelativeTolerance * expected);
}

TEST(CThinPlateSplineTest, TransformsAppendOrReplaceAndKeepMissingPoints)
{
    const std::vector<Point> points = KindPoints(Kind::Spline3D, 10, 8);
    CThinPlateSpline spline;
    CSimplePointSet untouched = MakeSet({{4, 4, 4}});
    // No fit has been made yet, so Transform must leave the target as it is.
    spline.Transform(MakeSet(points), untouched);
    EXPECT_EQ(1, untouched.GetCount());

    ASSERT_TRUE(spline.Compute(MakeSet(points), MakeSet(Bent(points, Kind::Spline3D))));
    // Point 1 is marked missing. Both warps must carry it over with its flag and its coordinates
    // (7, 8, 9) unwarped, so that indices still correspond.
    const CSimplePointSet source = MakeSet({{0.1f, 0.2f, 0.3f}, {7, 8, 9}}, {1});
    CSimplePointSet appended = MakeSet({{4, 4, 4}});
    spline.Transform(source, appended);
    // One point was there and two are appended, so source point i is found at index i + 1.
    ASSERT_EQ(3, appended.GetCount());
    EXPECT_EQ(Point(4, 4, 4), *appended.GetPoint(0));
    EXPECT_TRUE(appended.IsMissing(2));
    EXPECT_EQ(Point(7, 8, 9), *appended.GetPoint(2));

    const std::vector<Point> flat = KindPoints(Kind::Spline2D, 10, 8);
    ASSERT_TRUE(spline.ComputeLog(MakeSet(flat), MakeSet(Bent(flat, Kind::Spline2D))));
    CSimplePointSet replaced = MakeSet({{4, 4, 4}});
    spline.TransformLog(source, replaced);
    ASSERT_EQ(2, replaced.GetCount());
    // The 2-D warp sets z to 0 although the source point had z = 0.3, while the missing point
    // keeps its z of 9.
    EXPECT_EQ(0.0f, replaced.GetPoint(0)->z);
    EXPECT_TRUE(replaced.IsMissing(1));
    EXPECT_EQ(Point(7, 8, 9), *replaced.GetPoint(1));
}

TEST(CThinPlateSplineTest, MeshViewServesAsSourceAndLeavesItsMeshAsTarget)
{
    CMesh mesh = MeshFixtures::Octahedron();
    CMeshPointSet view(mesh);
    // This copy is independent of the mesh and serves as the record of the original vertices for
    // the last comparison.
    const CSimplePointSet vertices(view);
    CThinPlateSpline spline;
    ASSERT_TRUE(spline.Compute(view, MakeSet(Bent(PointsOf(vertices), Kind::Spline3D))));
    CSimplePointSet warped;
    spline.Transform(view, warped);
    EXPECT_EQ(6, warped.GetCount());
    // With a mesh view as target nothing may be appended or moved: the octahedron keeps its 6
    // vertices, where a plain set would have grown to 12.
    spline.Transform(vertices, view);
    EXPECT_EQ(6, mesh.GetVertexCount());
    // ExpectSetsNear tests with a strict less-than, so a tolerance of zero would reject even
    // identical points.
    ExpectSetsNear(vertices, CSimplePointSet(view), 0.0f + 1e-7f);
}

TEST(CThinPlateSplineTest, FreeEmptiesTheSpline)
{
    const std::vector<Point> points = RandomPoints(6, 1);
    CThinPlateSpline spline;
    // The fit has to succeed first, or the checks after Free would hold for an untouched spline as
    // well.
    ASSERT_TRUE(spline.Compute(MakeSet(points), MakeSet(points)));
    spline.Free();
    EXPECT_FALSE(spline.HasCoefficients());
    EXPECT_TRUE(spline.GetControlPoints().empty());
}

} // namespace
