// One semi-landmark sliding step (CThinPlateSpline::ComputeSliding) on plane and sphere meshes.
#include "FitTestSupport.h"
#include "toolbox/CHornAlignment.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshSearch.h"
#include "toolbox/CSlidingSpec.h"
#include "toolbox/CThinPlateSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

namespace
{

using namespace FitTestSupport;
using Vector = Toolbox::CVector<float>;

// A point slid within the plane z = 0 stays in it (float rounding of the rigid carries).
constexpr float kOnPlaneTolerance = 1e-5f;
// Largest gap between the 48 x 96 sphere mesh and the true sphere of radius 1 (sagitta of its faces).
constexpr float kOnSphereTolerance = 3e-3f;
// Tangents from a normal normalised in float.
constexpr double kTangentTolerance = 1e-7;
// Energies of order 1 compared after a step.
constexpr float kEnergyTolerance = 1e-5f;

// The bending energy of the 3-D spline from stationary onto slid, the quantity a step lowers.
float Energy(const CSimplePointSet& stationary, const CSimplePointSet& slid)
{
    // A failed fit marks the test as failed but still returns a value, since gtest's fatal ASSERT
    // macros cannot be used in a function that returns one.
    CThinPlateSpline spline;
    EXPECT_TRUE(spline.Compute(stationary, slid));
    return spline.GetBendingEnergy();
}

// A sliding problem: fixed landmarks off the surface, semi-landmarks on it, a mesh with its search tree,
// and the rigid fit from the mesh's frame into the slid set's frame.
struct Scene
{
    CMesh mesh;
    CMeshSearch search;
    CHornAlignment alignment;
    // The stationary set, slid set, normals and records run in parallel: index i means the same
    // point in each. AddPoint keeps their lengths equal, and ComputeSliding refuses a scene where
    // they differ.
    CSimplePointSet stationary;
    CSimplePointSet slid;
    // Holds the surface normal for a surface point, but the direction of the curve for a point
    // with a curve index. Neither has to be of unit length.
    std::vector<Vector> normals;
    std::vector<CUsePoint> records;
    std::vector<std::vector<Point>> curves;

    // A curve of -1 makes a surface point, which can slide in two directions; any other value is
    // an index into curves, and the point slides along that curve only.
    void AddPoint(const Point& reference, const Point& moved, const Vector& normal, bool slides,
                  int curve = -1)
    {
        stationary.AddPoint(reference, false, 0);
        slid.AddPoint(moved, false, 0);
        normals.push_back(normal);
        CUsePoint record;
        record.Slides = slides ? 1 : 0;
        record.SlideCurve = curve;
        records.push_back(record);
    }

    void AddFixedLandmarks()
    {
        // None of these lies in z = 0. With the plane scenes' semi-landmarks all at z = 0, these
        // four alone keep the stationary set from being coplanar, which ComputeSliding refuses.
        const Point fixed[] = {
            {-1.5f, -1.2f, 0.8f}, {1.4f, -1.1f, -0.7f}, {0.2f, 1.6f, 0.9f}, {-0.3f, 0.1f, -1.3f}};
        // The targets are stretched in x, squeezed in y and lifted, so (-1.5, -1.2, 0.8) goes to
        // (-1.575, -1.14, 0.85). The normal matters only where a test later lets these points
        // slide.
        for (const Point& p : fixed)
            AddPoint(p, Point(p.x * 1.05f, p.y * 0.95f, p.z + 0.05f), Vector(0, 0, 1), false);
    }

    CSlidingSpec MakeSpec(float stepFactor = 1.0f)
    {
        // The tree is built from the mesh as it is now, so the mesh, and any change a test makes
        // to the scene, must be in place before this call.
        search.Build(mesh);
        return CSlidingSpec(stationary, slid, normals, records, curves, alignment, search, stepFactor, 0, 1,
                            0);
    }
};

// Semi-landmarks on a grid in z = 0, the slid ones shifted within the plane.
Scene PlaneScene(std::uint32_t seed)
{
    // Fixed landmarks go in first and take indices 0 to 3, which the tests rely on when they start
    // their loops at 4. Grid point (i, j) then has index 4 + 5j + i, up to 23.
    Scene scene;
    scene.mesh = Plane(3.0f, 30);
    scene.AddFixedLandmarks();
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> shift(-0.15f, 0.15f);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i)
        {
            const Point p(-1.0f + 0.5f * i, -0.8f + 0.5f * j, 0.0f);
            // The two declarators are evaluated in order, so dx takes the first draw and dy the
            // second. With the shear, x moves by at most 0.08 + 0.15 = 0.23, which keeps each
            // point well inside the mesh edge at 3.
            const float dx = shift(random), dy = shift(random);
            scene.AddPoint(p, Point(p.x + 0.1f * p.y + dx, p.y + dy, 0.0f), Vector(0, 0, 1), true);
        }
    return scene;
}

TEST(SemiLandmarkSlidingTest, PlaneSlideLowersTheEnergyToItsMinimumAndStaysOnThePlane)
{
    Scene scene = PlaneScene(3);
    // A copy of the starting positions, needed because ComputeSliding moves the points of the slid
    // set in place.
    const CSimplePointSet before(scene.slid);
    const float energyBefore = Energy(scene.stationary, scene.slid);
    CSlidingSpec spec = scene.MakeSpec();
    CThinPlateSpline spline;
    std::string caption, message;
    ASSERT_TRUE(spline.ComputeSliding(scene.stationary, scene.slid, spec, caption, message)) << message;
    EXPECT_TRUE(message.empty());

    const float energyAfter = Energy(scene.stationary, scene.slid);
    // A full step has to remove more than a tenth of the energy, so a change of rounding size
    // would not pass.
    EXPECT_LT(energyAfter, 0.9f * energyBefore);
    for (int i = 0; i < scene.slid.GetCount(); ++i)
    {
        // The flags cover the whole set: a fixed landmark is never projected and must read 0 as
        // well. Its position is compared exactly, while a slid point may be off the plane by
        // rounding.
        EXPECT_EQ(0, spec.projectionFailed[i]) << "point " << i;
        if (i < 4)
            EXPECT_EQ(*before.GetPoint(i), *scene.slid.GetPoint(i)) << "fixed landmark " << i;
        else
            EXPECT_NEAR(0.0f, scene.slid.GetPoint(i)->z, kOnPlaneTolerance) << "point " << i;
    }
    // In-plane moves of any semi-landmark cannot lower the energy further.
    for (int i = 4; i < scene.slid.GetCount(); i += 3)
        for (const Vector& move : {Vector(0.01f, 0, 0), Vector(0, -0.01f, 0)})
        {
            // Each move starts from a new copy of the slid result, so nudges do not add up. The
            // directions +x and -y both lie in the plane, where the slide was free to go; a lower
            // energy would mean that it stopped short of the minimum.
            CSimplePointSet nudged(scene.slid);
            nudged.SetPoint(i, *nudged.GetPoint(i) + move);
            EXPECT_GE(Energy(scene.stationary, nudged), energyAfter - kEnergyTolerance) << "point " << i;
        }
    // One record for each point, fixed landmarks included: 4 + 20 = 24. The assertion is fatal
    // because the next line reads element 0.
    ASSERT_EQ(std::size_t(scene.slid.GetCount()), spec.diagnostics[CSlidingSpec::SlidUnprojected].size());
    EXPECT_EQ(6, spec.diagnostics[CSlidingSpec::SlidUnprojected][0].c);
    EXPECT_EQ(3, spec.diagnostics[CSlidingSpec::DirectionsUnprojected][0].c);
}

// Every semi-landmark slides: the slides can carry an affine motion, so the slide system is singular.
TEST(SemiLandmarkSlidingTest, SingularSlideSystemStillGivesAFiniteLowerEnergy)
{
    Scene scene = PlaneScene(8);
    // The fixed landmarks were added with the normal (0, 0, 1), so once they slide they move
    // within z = 0 like the grid points. An affine motion costs no bending energy, so with no
    // point held the minimum is not unique.
    for (CUsePoint& record : scene.records)
        record.Slides = 1;
    for (int i = 0; i < 4; ++i)
    {
        // Fixed landmarks moved onto the plane so that they may slide in it too.
        Point p = *scene.slid.GetPoint(i);
        // Only the slid set is flattened. The stationary landmarks keep their heights, because a
        // coplanar stationary set would be refused before any slide.
        scene.slid.SetPoint(i, Point(p.x, p.y, 0.0f));
    }
    const float energyBefore = Energy(scene.stationary, scene.slid);
    CSlidingSpec spec = scene.MakeSpec();
    CThinPlateSpline spline;
    std::string caption, message;
    ASSERT_TRUE(spline.ComputeSliding(scene.stationary, scene.slid, spec, caption, message));
    for (int i = 0; i < scene.slid.GetCount(); ++i)
    {
        const Point& p = *scene.slid.GetPoint(i);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "point " << i;
        EXPECT_NEAR(0.0f, p.z, kOnPlaneTolerance) << "point " << i;
    }
    EXPECT_LT(Energy(scene.stationary, scene.slid), energyBefore);
}

// Semi-landmarks on a unit sphere whose mesh lives in another frame than the landmarks.
Scene SphereScene(std::uint32_t seed, float slideSize)
{
    Scene scene;
    scene.mesh = Sphere(1.0f, Point(0.5f, -0.25f, 2.0f), 48, 96);
    // The mesh frame maps into the landmarks' frame by a rotation about (1, 1, 0) and a shift.
    const float half = float(std::numbers::pi / 8);
    // Dividing by the square root of 2 gives the quaternion (cos, s, s, 0) unit length, as cos² +
    // 2s² = 1. The half angle of 22.5 degrees stands for a turn of 45 degrees: about (0.924,
    // 0.271, 0.271, 0).
    const float s = std::sin(half) / std::sqrt(2.0f);
    scene.alignment.GetTransform().SetFromQuaternion({1, 2, 3}, {std::cos(half), s, s, 0});
    const CRigidTransform& toLandmarks = scene.alignment.GetTransform();
    // This must be the same centre as the one given to Sphere above, carried into the landmarks'
    // frame. All positions below are built around it.
    const Point centre = toLandmarks.Apply(Point(0.5f, -0.25f, 2.0f));

    scene.AddFixedLandmarks();
    // AddFixedLandmarks places its points around the origin, so both sets are moved by the centre
    // here. Their distance from it is then at least about 1.34, outside the unit sphere.
    for (int k = 0; k < 4; ++k)
    {
        Point p = *scene.stationary.GetPoint(k);
        scene.stationary.SetPoint(k, Point(p.x + centre.x, p.y + centre.y, p.z + centre.z));
        p = *scene.slid.GetPoint(k);
        scene.slid.SetPoint(k, Point(p.x + centre.x, p.y + centre.y, p.z + centre.z));
    }
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> angle(-slideSize, slideSize);
    for (int i = 0; i < 16; ++i)
    {
        // The points wind from one pole towards the other, with polar angles from 0.4 to 2.65. A
        // shift of up to 0.2 keeps them between 0.2 and 2.85, clear of the poles at 0 and pi,
        // where the azimuth has no effect.
        const float polar = 0.4f + 0.15f * i, azimuth = 0.7f * i;
        // On a unit sphere the offset from the centre is also the outward unit normal, so one
        // vector serves for both. It is already in the landmarks' frame and needs no rotation.
        auto onSphere = [&](float theta, float phi)
        {
            const Vector radial(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                                std::cos(theta));
            return std::make_pair(centre + radial, radial);
        };
        const auto [reference, unused] = onSphere(polar, azimuth);
        // The normal is taken at the moved position, not at the reference, since it is the slid
        // point that moves in its tangent plane.
        const auto [moved, normal] = onSphere(polar + angle(random), azimuth + angle(random));
        scene.AddPoint(reference, moved, normal, true);
    }
    return scene;
}

TEST(SemiLandmarkSlidingTest, SphereSlideLowersTheEnergyAndProjectsBackOntoTheMesh)
{
    Scene scene = SphereScene(21, 0.2f);
    // SphereScene keeps its centre to itself, so it is worked out again from the same mesh centre
    // and transform.
    const Point centre = scene.alignment.GetTransform().Apply(Point(0.5f, -0.25f, 2.0f));
    const float energyBefore = Energy(scene.stationary, scene.slid);
    CSlidingSpec spec = scene.MakeSpec();
    CThinPlateSpline spline;
    std::string caption, message;
    ASSERT_TRUE(spline.ComputeSliding(scene.stationary, scene.slid, spec, caption, message)) << message;
    EXPECT_LT(Energy(scene.stationary, scene.slid), energyBefore);
    for (int i = 4; i < scene.slid.GetCount(); ++i)
    {
        EXPECT_EQ(0, spec.projectionFailed[i]) << "point " << i;
        const Vector radial = *scene.slid.GetPoint(i) - centre;
        // This fails if the projection is left out: a tangential step of 0.2 alone ends at a
        // radius of sqrt(1.04), about 1.02, far outside the tolerance of 0.003.
        EXPECT_NEAR(1.0f, radial.Length(), kOnSphereTolerance) << "point " << i;
        // The new normal is the unit face normal there, along the radius up to the faceting.
        EXPECT_NEAR(1.0f, spec.normals[i].Length(), 1e-4f) << "point " << i;
        // The absolute value accepts a normal pointing inwards or outwards. The limit 0.99 allows
        // about 8 degrees between the face normal and the radius.
        EXPECT_GT(std::abs(spec.normals[i].Dot(radial)), 0.99f) << "point " << i;
    }
}

TEST(SemiLandmarkSlidingTest, CurvePointsSlideAlongTheirTangentAndSnapToCurvePoints)
{
    Scene scene = PlaneScene(4);
    // A dense line along x at y = 2.5 in the plane; two semi-landmarks slide on it.
    std::vector<Point> line;
    // 201 points from x = -2 to 2, spaced 0.02 apart. The scene gets a copy, and this one stays
    // for the comparison below.
    for (int k = 0; k <= 200; ++k)
        line.emplace_back(-2.0f + 0.02f * k, 2.5f, 0.0f);
    scene.curves.push_back(line);
    // The vector is the direction of the curve here. Its length of 2 is deliberate input for the
    // check at the end of the loop, which expects a unit vector.
    scene.AddPoint(Point(-0.5f, 2.5f, 0), Point(-0.1f, 2.5f, 0), Vector(2, 0, 0), true, 0);
    scene.AddPoint(Point(0.5f, 2.5f, 0), Point(0.31f, 2.5f, 0), Vector(1, 0, 0), true, 0);
    const int first = scene.slid.GetCount() - 2;
    // Both passes use the same scene, so the second starts where the first left the points. With a
    // step factor of 0 there is no slide, and only the snap to the curve can move a point.
    for (float step : {1.0f, 0.0f})
    {
        SCOPED_TRACE(testing::Message() << "step factor " << step);
        const CSimplePointSet before(scene.slid);
        CSlidingSpec spec = scene.MakeSpec(step);
        CThinPlateSpline spline;
        std::string caption, message;
        ASSERT_TRUE(spline.ComputeSliding(scene.stationary, scene.slid, spec, caption, message));
        for (int i = first; i < first + 2; ++i)
        {
            const Point& p = *scene.slid.GetPoint(i);
            // The comparison is exact, so the result has to be one of the curve's own points and
            // not a position interpolated between two of them.
            EXPECT_NE(line.end(), std::find(line.begin(), line.end(), p))
                << "point " << i << " off the curve";
            EXPECT_EQ(2.5f, p.y);
            if (step == 0.0f)
            {
                // The nearest curve point is at most half the spacing away, 0.02 / 2 = 0.01; the
                // rest of the limit allows for rounding.
                EXPECT_NEAR(before.GetPoint(i)->x, p.x, 0.0101f) << "point " << i;
            }
        }
        EXPECT_NEAR(1.0f, spec.normals[first].Length(), 1e-5f);
    }
}

TEST(SemiLandmarkSlidingTest, ZeroNormalSurfacePointIsLeftOutOfTheSlide)
{
    Scene scene = PlaneScene(5);
    // Index 9 is the grid point i = 0, j = 1, with its reference at (-1, -0.3), so it is a
    // semi-landmark and not one of the four fixed points.
    const int still = 9;
    // A zero normal gives two zero tangents, which leaves the point no direction to slide in. The
    // record still says that it slides.
    scene.normals[still] = Vector(0, 0, 0);
    const Point kept = *scene.slid.GetPoint(still);
    const float energyBefore = Energy(scene.stationary, scene.slid);
    CSlidingSpec spec = scene.MakeSpec();
    CThinPlateSpline spline;
    std::string caption, message;
    ASSERT_TRUE(spline.ComputeSliding(scene.stationary, scene.slid, spec, caption, message));
    EXPECT_EQ(kept, *scene.slid.GetPoint(still));
    // Being left out does not count as a failed projection.
    EXPECT_EQ(0, spec.projectionFailed[still]);
    for (int i = 0; i < scene.slid.GetCount(); ++i)
    {
        const Point& p = *scene.slid.GetPoint(i);
        // A division by the zero length of the normal would show up here as a value that is not
        // finite, possibly at other points too, since all slides are solved together.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "point " << i;
    }
    EXPECT_LT(Energy(scene.stationary, scene.slid), energyBefore);
}

TEST(SemiLandmarkSlidingTest, PointWhoseLineMissesTheMeshIsFlaggedAndKeepsItsSlidPosition)
{
    Scene scene = PlaneScene(6);
    // Beyond the plane's edge at x = 3: its vertical line meets no triangle.
    scene.AddPoint(Point(4.5f, 0, 0), Point(4.6f, 0.1f, 0), Vector(0, 0, 1), true);
    // The new point is the last one, index 24. It slides in z = 0, so its line along the normal
    // stays beyond the edge unless it moves in by more than 1.6.
    const int outside = scene.slid.GetCount() - 1;
    CSlidingSpec spec = scene.MakeSpec();
    CThinPlateSpline spline;
    std::string caption, message;
    ASSERT_TRUE(spline.ComputeSliding(scene.stationary, scene.slid, spec, caption, message));
    // One miss does not fail the whole call: ComputeSliding still returns true, and the flag alone
    // tells which point was not projected.
    EXPECT_EQ(1, spec.projectionFailed[outside]);
    const CSlidingPointRecord& unprojected = spec.diagnostics[CSlidingSpec::SlidUnprojected][outside];
    // The final position equals the one recorded before projection, so the point neither returns
    // to its start nor jumps to the nearest part of the mesh.
    EXPECT_EQ(Point(unprojected.x, unprojected.y, unprojected.z), *scene.slid.GetPoint(outside));
    for (int i = 4; i < outside; ++i)
        EXPECT_EQ(0, spec.projectionFailed[i]) << "point " << i;
}

TEST(SemiLandmarkSlidingTest, InconsistentRequestsAreReportedAndChangeNothing)
{
    struct Case
    {
        const char* name;
        // Changes a freshly built scene before the spec is made from it, so cases do not affect
        // each other.
        std::function<void(Scene&)> spoil;
        const char* caption;
        const char* message;
    };
    const Case cases[] = {
        {"slid set shorter", [](Scene& s) { s.slid.Resize(s.slid.GetCount() - 1); }, "Sliding error",
         "StationarySet and SlidSet different sizes"},
        {"records shorter", [](Scene& s) { s.records.pop_back(); }, "Sliding error",
         "StationarySet and Jiggleable different sizes"},
        {"normals shorter", [](Scene& s) { s.normals.pop_back(); }, "Sliding error",
         "StationarySet and normals different sizes"},
        {"three points",
         [](Scene& s)
         {
             // All four lists are cut to 3 together; otherwise one of the size comparisons would
             // answer first and the minimum of 4 points would not be reached.
             s.stationary.Resize(3);
             s.slid.Resize(3);
             s.records.resize(3, s.records.back());
             s.normals.resize(3);
         },
         "Sliding error", "StationarySet size < 4"},
        {"curve index past the curves", [](Scene& s) { s.records[6].SlideCurve = 0; }, "Sliding error",
         "Curves indexed past max"},
        {"nothing slides",
         [](Scene& s)
         {
             // Having nothing to slide returns false but leaves caption and message empty, so a
             // caller cannot take an empty message for success.
             for (CUsePoint& r : s.records)
                 r.Slides = 0;
         },
         "", ""},
        {"all sliding points missing",
         [](Scene& s)
         {
             for (CUsePoint& r : s.records)
                 r.Missing = 1;
         },
         "", ""},
        {"two equal stationary points", [](Scene& s) { s.stationary.SetPoint(5, *s.stationary.GetPoint(4)); },
         "Sliding message", "There were 1 duplicated points."},
        {"x and y equal within the tolerance",
         [](Scene& s)
         {
             // Point 7 lands one float step from point 4: x becomes the next value above -1, with
             // y and z equal. It counts as a duplicate although the two are not identical.
             const Point p = *s.stationary.GetPoint(4);
             s.stationary.SetPoint(7, Point(std::nextafter(p.x, 10.0f), p.y, p.z));
         },
         "Sliding message", "There were 1 duplicated points."},
        {"coplanar stationary set",
         [](Scene& s)
         {
             // Puts the fixed landmarks at (3, 1), (4, 0.5), (5, 0) and (6, -0.5) in z = 0, the
             // plane of the grid. They stay clear of the grid points, so the refusal comes from
             // coplanarity and not from duplicates.
             for (int i = 0; i < 4; ++i)
                 s.stationary.SetPoint(i, Point(3.0f + i, 1.0f - i * 0.5f, 0.0f));
         },
         "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene = PlaneScene(7);
        c.spoil(scene);
        // Taken after the scene is spoiled, because some cases shorten the slid set themselves.
        const CSimplePointSet before(scene.slid);
        CSlidingSpec spec = scene.MakeSpec();
        CThinPlateSpline spline;
        std::string caption, message;
        EXPECT_FALSE(spline.ComputeSliding(scene.stationary, scene.slid, spec, caption, message));
        EXPECT_EQ(c.caption, caption);
        EXPECT_EQ(c.message, message);
        // Fatal, because the loop below reads both sets by the same index.
        ASSERT_EQ(before.GetCount(), scene.slid.GetCount());
        for (int i = 0; i < before.GetCount(); ++i)
            EXPECT_EQ(*before.GetPoint(i), *scene.slid.GetPoint(i)) << "point " << i;
        EXPECT_FALSE(spline.HasCoefficients());
    }
}

TEST(SemiLandmarkSlidingTest, TangentsOfSurfaceAndCurvePoints)
{
    Scene scene;
    // The tangents come from the normals and curve indices; the mesh is here only so that MakeSpec
    // has something to build its tree from.
    scene.mesh = Plane(1.0f, 2);
    struct Case
    {
        Vector normal;
        int curve;
        Toolbox::CVector<double> first;
        Toolbox::CVector<double> second;
    };
    const double r = std::sqrt(0.5);
    // For the nonzero surface normals, the second tangent is the unit normal crossed with the
    // first: (0, 1, 0) x (1, 0, 0) = (0, 0, -1). A curve point has only its unit direction, (0, 3,
    // 4) / 5 = (0, 0.6, 0.8), and a zero second tangent.
    const Case cases[] = {
        {Vector(0, 0, 5), -1, {1, 0, 0}, {0, 1, 0}},    {Vector(0, 2, 0), -1, {1, 0, 0}, {0, 0, -1}},
        {Vector(1, 1, 0), -1, {-r, r, 0}, {0, 0, 1}},   {Vector(0, 0, 0), -1, {0, 0, 0}, {0, 0, 0}},
        {Vector(0, 3, 4), 0, {0, 0.6, 0.8}, {0, 0, 0}},
    };
    for (const Case& c : cases)
        scene.AddPoint(Point(), Point(), c.normal, true, c.curve);
    CSlidingSpec spec = scene.MakeSpec();
    const std::vector<CSlidingTangents> tangents = spec.BuildTangentMatrix();
    ASSERT_EQ(std::size(cases), tangents.size());
    for (std::size_t k = 0; k < tangents.size(); ++k)
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(cases[k].first[axis], tangents[k].first[axis], kTangentTolerance) << "case " << k;
            EXPECT_NEAR(cases[k].second[axis], tangents[k].second[axis], kTangentTolerance) << "case " << k;
        }
}

} // namespace
