/*
 * Checks that a pixel and a pair of matrices lead to the right ray and the right point on a sphere
 * mesh. PixelNdc says where a pixel should aim, Ndc projects a model point back into the view, and
 * the two must agree for the ray and for the point that was hit. Hits are also held against a
 * reference search over the same triangles. The soup, mesh and search are built once and shared,
 * which works because the tests only query them. The last test reads the camera's frame and a
 * pixel ray directly, without a mesh.
 */
#include "toolbox/CMeshSearch.h"

#include "MeshSearchReference.h"
#include "MeshSearchTestMeshes.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPickingCamera.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

using Toolbox::CPoint;
using Toolbox::CRay;
using Toolbox::CVector;

namespace
{

constexpr float kPointTolerance = 1e-4f;
// Rays passing closer than this (in barycentric weight) to an edge may take either triangle there.
constexpr double kEdgeMargin = 1e-4;
// Normalised device coordinates of a picked point against those of its pixel.
constexpr double kNdcTolerance = 1e-4;
constexpr double kCameraDistance = 3.0;
// Odd sizes give an exact centre pixel: (161 - 1) / 2 = 80 and (121 - 1) / 2 = 60.
constexpr int32_t kWidth = 161;
constexpr int32_t kHeight = 121;
const std::array<int32_t, 4> kViewport{0, 0, kWidth, kHeight};

// Model-view matrices: identity; turned about y then x; half scale with the model's y axis turned onto
// the eye's -z (as in the preset glove orientation).
CMatrix4x4 ModelView(const std::string& name)
{
    // A new matrix is the identity, so a name matched by neither branch returns it unchanged, and
    // the branches set only the elements that differ.
    CMatrix4x4 m;
    if (name == "Turned")
    {
        const double a = 0.5;
        const double b = 0.35;
        CMatrix4x4 aboutY;
        aboutY.At(0, 0) = std::cos(a);
        aboutY.At(0, 2) = std::sin(a);
        aboutY.At(2, 0) = -std::sin(a);
        aboutY.At(2, 2) = std::cos(a);
        CMatrix4x4 aboutX;
        aboutX.At(1, 1) = std::cos(b);
        aboutX.At(1, 2) = -std::sin(b);
        aboutX.At(2, 1) = std::sin(b);
        aboutX.At(2, 2) = std::cos(b);
        // Multiply writes the product of its first two arguments to the third. Points are columns,
        // so the right-hand factor, the turn about y, acts first.
        CMatrix4x4::Multiply(aboutX, aboutY, m);
    }
    else if (name == "HalfScale")
    {
        // x halves, y goes to -z and z to y: the model point (0, 2, 0) lands at (0, 0, -1) in eye
        // space.
        m.At(0, 0) = 0.5;
        m.At(1, 1) = 0.0;
        m.At(2, 2) = 0.0;
        m.At(2, 1) = -0.5;
        m.At(1, 2) = 0.5;
    }
    return m;
}

// Normalised device coordinates x and y of a model point.
std::array<double, 2> Ndc(const CMatrix4x4& modelView, const CMatrix4x4& projection, const CPoint<float>& p)
{
    CMatrix4x4 m;
    CMatrix4x4::Multiply(projection, modelView, m);
    CMatrix4x4::Vector4 v{p.x, p.y, p.z, 1.0};
    m.Transform(v);
    // Dividing by w maps the view to -1..1. w is 0 for points in the eye's plane, so such points
    // must not be passed in.
    return {v[0] / v[3], v[1] / v[3]};
}

// Where the pixel's ray aims: column 0 at the left edge, width - 1 at the right edge (the centre for a
// single column); rows likewise from the bottom.
std::array<double, 2> PixelNdc(int32_t column, int32_t row, int32_t width, int32_t height)
{
    // With 161 columns, column 80 gives s = 80 / 160 = 0.5 and so 0, and column 160 gives 1. The
    // test on the width keeps 0 / 0 out.
    const double s = width > 1 ? static_cast<double>(column) / (width - 1) : 0.5;
    const double q = height > 1 ? static_cast<double>(row) / (height - 1) : 0.5;
    return {2 * s - 1, 2 * q - 1};
}

class CMeshSearchPickTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_soup = new MeshSearchTest::TriangleSoup(MeshSearchTest::MakeSphere(16));
        s_mesh = new CMesh();
        MeshSearchTest::FillMesh(*s_soup, *s_mesh);
        s_search = new CMeshSearch();
        s_search->Build(*s_mesh);
    }
    static void TearDownTestSuite()
    {
        // The search goes first because it refers to the mesh.
        delete s_search;
        delete s_mesh;
        delete s_soup;
    }

    static MeshSearchTest::TriangleSoup* s_soup;
    static CMesh* s_mesh;
    static CMeshSearch* s_search;
};

MeshSearchTest::TriangleSoup* CMeshSearchPickTest::s_soup = nullptr;
CMesh* CMeshSearchPickTest::s_mesh = nullptr;
CMeshSearch* CMeshSearchPickTest::s_search = nullptr;

} // namespace

TEST_F(CMeshSearchPickTest, PickedPointsLieUnderTheirPixelsOnTheNearSide)
{
    const CMatrix4x4 projection = MeshSearchTest::ViewProjection(double(kWidth) / kHeight, kCameraDistance);
    // The last element is w at the model origin, the eye's distance from it. The checks below rely
    // on the eye being outside the unit sphere.
    ASSERT_EQ(kCameraDistance, projection.GetData()[15]);
    for (const char* name : {"Identity", "Turned", "HalfScale"})
    {
        SCOPED_TRACE(name);
        const CMatrix4x4 modelView = ModelView(name);
        int hits = 0;
        int misses = 0;
        // Steps of 6 and 8 divide 120 and 160, so the 21 x 21 samples include pixels on all four
        // borders.
        for (int32_t row = 0; row < kHeight; row += 6)
        {
            for (int32_t column = 0; column < kWidth; column += 8)
            {
                SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
                CPoint<float> point;
                CRay<float> ray;
                float t = 0;
                const bool hit = s_search->PickAtPixel(column, row, modelView, projection, kViewport, point,
                                                       &ray, nullptr, nullptr, &t);
                // The ray runs from the eye through the pixel's place in the view, hit or not.
                const std::array<double, 2> expected = PixelNdc(column, row, kWidth, kHeight);
                // The point one unit along the ray stands for its aim, since the origin is the eye
                // itself, which has no place in the view.
                const std::array<double, 2> aim = Ndc(modelView, projection, ray.PointAt(1.0f));
                EXPECT_NEAR(expected[0], aim[0], kNdcTolerance);
                EXPECT_NEAR(expected[1], aim[1], kNdcTolerance);
                EXPECT_NEAR(1.0f, ray.direction.Length(), kPointTolerance);
                const auto reference = MeshSearchTest::ReferenceHits(*s_soup, ray, kEdgeMargin);
                const auto* certain = MeshSearchTest::NearestReferenceHit(reference, kEdgeMargin);
                // A positive margin counts only hits clear of the edges, a negative one also those
                // slightly outside a triangle. The true nearest hit therefore lies between
                // possible->t and certain->t, whichever way rounding goes at an edge.
                const auto* possible = MeshSearchTest::NearestReferenceHit(reference, -kEdgeMargin);
                if (!hit)
                {
                    EXPECT_EQ(nullptr, certain);
                    ++misses;
                    continue;
                }
                ++hits;
                // The eye is outside the sphere: the nearest hit is in front, on the near side. Rays through
                // an edge may take either triangle there.
                EXPECT_GT(t, 0.0f);
                ASSERT_NE(nullptr, possible);
                EXPECT_GE(t, possible->t - kPointTolerance);
                if (certain != nullptr)
                {
                    EXPECT_LE(t, certain->t + kPointTolerance);
                }
                const std::array<double, 2> seen = Ndc(modelView, projection, point);
                EXPECT_NEAR(expected[0], seen[0], kNdcTolerance);
                EXPECT_NEAR(expected[1], seen[1], kNdcTolerance);
            }
        }
        // Both outcomes must occur often among the 441 pixels, or the checks in one branch would
        // prove little.
        EXPECT_GT(hits, 20);
        EXPECT_GT(misses, 20);
    }
}

TEST_F(CMeshSearchPickTest, CentrePixelLooksAlongTheViewAxis)
{
    const CMatrix4x4 projection = MeshSearchTest::ViewProjection(double(kWidth) / kHeight, kCameraDistance);
    CPoint<float> point;
    CRay<float> ray;
    CVector<float> normal;
    int32_t triangle = -1;
    float t = 0;
    // The centre pixel is (80, 60). With an identity model-view, model and eye axes coincide, so
    // the ray starts at (0, 0, 3) and points along -z.
    ASSERT_TRUE(s_search->PickAtPixel((kWidth - 1) / 2, (kHeight - 1) / 2, CMatrix4x4(), projection,
                                      kViewport, point, &ray, &normal, &triangle, &t));
    EXPECT_NEAR(0.0f, ray.origin.x, kPointTolerance);
    EXPECT_NEAR(0.0f, ray.origin.y, kPointTolerance);
    EXPECT_NEAR(kCameraDistance, ray.origin.z, kPointTolerance);
    EXPECT_NEAR(-1.0f, ray.direction.z, kPointTolerance);
    EXPECT_NEAR(1.0f, point.z, 2e-3f);
    // The remaining outputs are those of FindNearestHit along the same ray.
    CPoint<float> nearest;
    CVector<float> nearestNormal;
    int32_t nearestTriangle = -1;
    float nearestT = 0;
    ASSERT_TRUE(s_search->FindNearestHit(ray, nearest, &nearestNormal, &nearestTriangle, &nearestT));
    // Compared exactly: the search gets the very same ray, so even the rounding must agree.
    EXPECT_EQ(nearest, point);
    EXPECT_EQ(nearestNormal, normal);
    EXPECT_EQ(nearestTriangle, triangle);
    EXPECT_EQ(nearestT, t);
}

// The last distance repeats the first, so anything kept from the pick at 4.5 would show up as a
// wrong eye position.
TEST_F(CMeshSearchPickTest, ZoomingMovesTheEye)
{
    // Two picks of the same pixel with a different camera distance: each pick uses its own matrices.
    for (double distance : {3.0, 4.5, 3.0})
    {
        const CMatrix4x4 projection = MeshSearchTest::ViewProjection(double(kWidth) / kHeight, distance);
        CPoint<float> point;
        CRay<float> ray;
        ASSERT_TRUE(s_search->PickAtPixel(80, 60, CMatrix4x4(), projection, kViewport, point, &ray));
        EXPECT_NEAR(distance, ray.origin.z, kPointTolerance);
    }
}

// A viewport one pixel wide (or high) aims its only column (row) at the middle of the view; before, the
// pixel position was divided by width - 1 = 0.
TEST_F(CMeshSearchPickTest, OnePixelViewportsAimAtTheMiddle)
{
    struct OnePixelCase
    {
        const char* name;
        std::array<int32_t, 4> viewport;
        int32_t column;
        int32_t row;
        bool hit;
    };
    // Column and row count from the viewport's own corner, so the offset (5, 7) changes nothing.
    // The border cases miss: the bottom row aims 22.5 degrees down from distance 3 and passes the
    // centre at 3 * sin(22.5 deg) = 1.15, outside the unit sphere.
    const OnePixelCase cases[] = {
        {"SinglePixel", {0, 0, 1, 1}, 0, 0, true},
        {"SinglePixelOffset", {5, 7, 1, 1}, 0, 0, true},
        {"OneColumnBottomRow", {0, 0, 1, kHeight}, 0, 0, false},
        {"OneColumnMiddleRow", {0, 0, 1, kHeight}, 0, (kHeight - 1) / 2, true},
        {"OneRowRightColumn", {0, 0, kWidth, 1}, kWidth - 1, 0, false},
    };
    for (const OnePixelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double aspect = double(c.viewport[2]) / c.viewport[3];
        const CMatrix4x4 projection = MeshSearchTest::ViewProjection(aspect, kCameraDistance);
        CPoint<float> point;
        CRay<float> ray;
        EXPECT_EQ(c.hit,
                  s_search->PickAtPixel(c.column, c.row, CMatrix4x4(), projection, c.viewport, point, &ray));
        // The ray is written on a miss too, so its aim is checked for the cases without a hit as
        // well.
        ASSERT_TRUE(std::isfinite(ray.direction.x) && std::isfinite(ray.direction.y));
        const std::array<double, 2> expected = PixelNdc(c.column, c.row, c.viewport[2], c.viewport[3]);
        const std::array<double, 2> aim = Ndc(CMatrix4x4(), projection, ray.PointAt(1.0f));
        EXPECT_NEAR(expected[0], aim[0], kNdcTolerance);
        EXPECT_NEAR(expected[1], aim[1], kNdcTolerance);
    }
}

TEST_F(CMeshSearchPickTest, ViewportSignsAreIgnored)
{
    const CMatrix4x4 projection = MeshSearchTest::ViewProjection(double(kWidth) / kHeight, kCameraDistance);
    CRay<float> positive;
    CRay<float> negative;
    CPoint<float> point;
    s_search->PickAtPixel(30, 90, CMatrix4x4(), projection, kViewport, point, &positive);
    s_search->PickAtPixel(30, 90, CMatrix4x4(), projection, {0, 0, -kWidth, -kHeight}, point, &negative);
    EXPECT_EQ(positive, negative);
}

// Unlike a ray that passes beside the mesh, a pick that cannot form a ray returns false and leaves
// both the point and the ray as they were.
TEST_F(CMeshSearchPickTest, NoPixelsOrSingularMatricesPickNothing)
{
    const CMatrix4x4 projection = MeshSearchTest::ViewProjection(1.0, kCameraDistance);
    CMatrix4x4 singular;
    singular.At(2, 2) = 0.0; // flattens depth: projection * singular has no inverse
    struct FailCase
    {
        const char* name;
        CMatrix4x4 modelView;
        std::array<int32_t, 4> viewport;
    };
    const FailCase cases[] = {
        {"ZeroWidth", CMatrix4x4(), {0, 0, 0, 100}},
        {"ZeroHeight", CMatrix4x4(), {0, 0, 100, 0}},
        {"SingularModelView", singular, {0, 0, 100, 100}},
    };
    for (const FailCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Given distinct values beforehand, so that an overwritten output is noticed.
        const CPoint<float> point0(1, 2, 3);
        const CRay<float> ray0({4, 5, 6}, {7, 8, 9});
        CPoint<float> point = point0;
        CRay<float> ray = ray0;
        EXPECT_FALSE(s_search->PickAtPixel(0, 0, c.modelView, projection, c.viewport, point, &ray));
        EXPECT_EQ(point0, point);
        EXPECT_EQ(ray0, ray);
    }
}

TEST(CPickingCameraTest, FrameOfTheStandardView)
{
    CPickingCamera camera;
    ASSERT_TRUE(
        camera.Compute(CMatrix4x4(), MeshSearchTest::ViewProjection(4.0 / 3.0, 2.5), {0, 0, 400, 300}));
    const struct
    {
        const char* name;
        CVector<float> actual;
        CVector<float> expected;
    } rows[] = {{"eye", CVector<float>(camera.GetEye()), {0, 0, 2.5f}},
                {"right", camera.GetRight(), {1, 0, 0}},
                {"up", camera.GetUp(), {0, 1, 0}},
                {"forward", camera.GetForward(), {0, 0, -1}}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.expected.x, row.actual.x, kPointTolerance);
        EXPECT_NEAR(row.expected.y, row.actual.y, kPointTolerance);
        EXPECT_NEAR(row.expected.z, row.actual.z, kPointTolerance);
    }
    // The top-right pixel aims at the corner of the 45-degree view: tan(22.5 deg) up, 4/3 of that right.
    CRay<float> ray;
    camera.GetPixelRay(399, 299, ray);
    const float tangent = std::tan(CPickingCamera::kHalfViewAngle);
    // Dividing by -z takes out the ray's normalisation: tan(22.5 deg) = 0.414 up, and 4/3 of that,
    // 0.552, to the right.
    EXPECT_NEAR(tangent, ray.direction.y / -ray.direction.z, kPointTolerance);
    EXPECT_NEAR(tangent * 4.0f / 3.0f, ray.direction.x / -ray.direction.z, kPointTolerance);
}
