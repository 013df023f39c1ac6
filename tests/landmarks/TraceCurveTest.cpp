/*
 * Tests the tracing of landmark curves and patches onto a surface, first through TraceCurve
 * itself, then through CCurve, CPatch and CLandmarkData. The tests share one flat mesh at z = 0
 * and its search tree, built once for the suite. Landmarks are placed at z = 1 with normals up, so
 * the height of a sample tells what happened to it: 1 means not projected, 0 projected, and
 * slightly below 0 projected and then lifted. The last test checks which traces a set rebuilds
 * after its points change.
 */
#include "LandmarkTestSupport.h"

#include "landmarks/TraceCurve.h"

#include "toolbox/CMesh.h"
#include "toolbox/CMeshSearch.h"

#include <cmath>

using namespace LandmarkTest;
using Point = Toolbox::CPoint<float>;
using Vec = Toolbox::CVector<float>;
using Ray = Toolbox::CRay<float>;

namespace
{
constexpr float kTolerance = 1e-4f;

// Fixture: the square [-100, 100]^2 of the plane z = 0 as two triangles facing up, with its search tree.
class TraceCurveTest : public testing::Test
{
protected:
    // Runs once for all tests of the suite, so they must leave the mesh and the search tree
    // unchanged. The order matters: vertices are allocated and placed before triangles refer to
    // them, and the tree is built from the updated mesh.
    static void SetUpTestSuite()
    {
        s_mesh = new CMesh();
        s_mesh->Allocate(4, 2);
        const Point corners[4] = {Point(-100, -100, 0), Point(100, -100, 0), Point(100, 100, 0),
                                  Point(-100, 100, 0)};
        for (int i = 0; i < 4; ++i)
            s_mesh->GetVertex(i) = corners[i];
        // Both triangles run counter-clockwise seen from +z, which makes their normals (0, 0, 1).
        // Reversing an order would flip the normals that the tests expect.
        const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int t = 0; t < 2; ++t)
        {
            for (int k = 0; k < 3; ++k)
                s_mesh->GetTriangle(t).SetCorner(k, &s_mesh->GetKnot(triangles[t][k]));
        }
        s_mesh->Update(CProgressManager());
        s_search = new CMeshSearch();
        s_search->Build(*s_mesh);
    }
    static void TearDownTestSuite()
    {
        // The tree goes first because it was built from the mesh.
        delete s_search;
        delete s_mesh;
        s_search = nullptr;
        s_mesh = nullptr;
    }

    static CMesh* s_mesh;
    static CMeshSearch* s_search;
};
CMesh* TraceCurveTest::s_mesh = nullptr;
CMeshSearch* TraceCurveTest::s_search = nullptr;

// A landmark one unit above the surface, with the surface's normal (rays point down into it).
CLandmarkPoint Above(float x, float y)
{
    CLandmarkPoint point = MakePoint(x, y, 1);
    point.normal = Vec(0, 0, 1);
    return point;
}

// Turns a landmark into the ray that is cast: Above(4, 0) gives origin (4, 0, 1) and direction (0,
// 0, -1), which meets the surface at (4, 0, 0).
Ray Inward(const CLandmarkPoint& point)
{
    return Ray(point.position, -point.normal);
}

bool IsFinite(const Ray& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.origin.z) &&
           std::isfinite(r.direction.x) && std::isfinite(r.direction.y) && std::isfinite(r.direction.z);
}
} // namespace

TEST_F(TraceCurveTest, SamplesAreProjectedOntoTheSurface)
{
    const Ray start = Inward(Above(0, 0)), middle = Inward(Above(4, 0)), end = Inward(Above(8, 0));
    // The output starts with three elements while five are requested, so the size check also shows
    // that old contents are replaced rather than appended to.
    std::vector<Ray> samples(3), before;
    TraceCurve(s_search, false, false, start, middle, end, 5, samples, &before);
    ASSERT_EQ(5u, samples.size());
    ASSERT_EQ(5u, before.size());
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        // The three control points are evenly spaced at x = 0, 4 and 8, so five samples uniform in
        // t fall at 0, 2, 4, 6 and 8.
        EXPECT_NEAR(2.0f * i, samples[i].origin.x, kTolerance) << "uniform in t";
        EXPECT_NEAR(0.0f, samples[i].origin.z, kTolerance) << "on the surface";
        // The direction changes sign on projection: the cast ray points down, the stored one along
        // the upward face normal.
        EXPECT_NEAR(1.0f, samples[i].direction.z, kTolerance) << "the face normal";
        EXPECT_NEAR(1.0f, before[i].origin.z, kTolerance) << "before projection";
        EXPECT_NEAR(-1.0f, before[i].direction.z, kTolerance);
    }
}

TEST_F(TraceCurveTest, SamplesStayWhereNothingIsCast)
{
    const Ray start = Inward(Above(0, 0)), middle = Inward(Above(1, 0)), end = Inward(Above(2, 0));
    struct Case
    {
        const char* name;
        const CMeshSearch* search;
        bool noProjection;
        Ray start;
        float endHeight; // where the last sample, which lies over the surface, ends up
    };
    // x = 500 lies far outside the square, which ends at 100, so this ray hits nothing. The middle
    // and end rays still lie over the surface, so the last sample is projected to height 0 even
    // though the first one stays.
    const Ray offSurface(Point(500, 0, 1), Vec(0, 0, -1));
    const Ray noDirection(Point(0, 0, 1), Vec());
    for (const Case& c :
         {Case{"NoProjection", s_search, true, start, 1}, Case{"NoSearch", nullptr, false, start, 1},
          Case{"Miss", s_search, false, offSurface, 0},
          Case{"ZeroDirection", s_search, false, noDirection, 0}})
    {
        SCOPED_TRACE(c.name);
        std::vector<Ray> samples;
        TraceCurve(c.search, false, c.noProjection, c.start, middle, end, 3, samples, nullptr);
        ASSERT_EQ(3u, samples.size());
        // Compared exactly, not within a tolerance: a sample that is not projected has to keep the
        // start ray as it was given.
        EXPECT_EQ(c.start, samples[0]);
        EXPECT_NEAR(c.endHeight, samples[2].origin.z, kTolerance);
    }
}

TEST_F(TraceCurveTest, MissingCurveAndOddCountsGiveFiniteSamples)
{
    const Ray start = Inward(Above(0, 0)), middle = Inward(Above(1, 0)), end = Inward(Above(2, 0));
    std::vector<Ray> samples, before;
    // The second argument marks the curve as missing. Both outputs still get the requested size,
    // so callers can index them.
    TraceCurve(s_search, true, false, start, middle, end, 4, samples, &before);
    ASSERT_EQ(4u, samples.size());
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Ray(), samples[i]) << "a missing curve gives rays of zeros";
        EXPECT_EQ(Ray(), before[i]);
    }
    // A uniform step of 1 / (count - 1) has no value for one sample, hence the check for finite
    // numbers. The vector still holds four rays from the call before and has to shrink.
    TraceCurve(s_search, false, false, start, middle, end, 1, samples, nullptr);
    ASSERT_EQ(1u, samples.size());
    EXPECT_TRUE(IsFinite(samples[0])) << "a single sample is taken at the start";
    EXPECT_NEAR(0.0f, samples[0].origin.x, kTolerance);
    // A count of zero empties both vectors, including the four rays that before still holds.
    TraceCurve(s_search, false, false, start, middle, end, 0, samples, &before);
    EXPECT_TRUE(samples.empty());
    EXPECT_TRUE(before.empty());
}

namespace
{
// A set with a curve along x whose halves are each `half` long.
CLandmarkData CurveSet(float half)
{
    CLandmarkData set;
    const int a = set.FindOrAddPoint(Above(0, 0), -1.0f);
    const int m = set.FindOrAddPoint(Above(half, 0), -1.0f);
    const int b = set.FindOrAddPoint(Above(2 * half, 0), -1.0f);
    set.AddCurve(a, m, b);
    return set;
}
} // namespace

TEST_F(TraceCurveTest, CurveTraceCountFollowsItsLength)
{
    struct Case
    {
        const char* name;
        float half;
        float scale;
        std::size_t samples;
    };
    // The expected counts fit 0.8 * half / scale, kept between 4 and 40: 0.8 * 0.5 / 0.1 = 4, 0.8
    // * 1 / 0.1 = 8, 0.8 * 10 / 0.1 = 80 cut to 40, and 0.08 raised to 4. A scale of zero gives
    // the upper limit, unless the length is zero too, which gives the lower one.
    const Case cases[] = {
        {"Proportional", 0.5f, 0.1f, 4}, {"Twice", 1.0f, 0.1f, 8},      {"Capped", 10.0f, 0.1f, 40},
        {"Floor", 0.01f, 0.1f, 4},       {"ZeroScale", 1.0f, 0.0f, 40}, {"NothingAtAll", 0.0f, 0.0f, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLandmarkData set = CurveSet(c.half);
        // The trace is made on a copy of the curve; the set supplies the points.
        CCurve curve = set.GetCurve(0);
        ASSERT_TRUE(curve.TraceOnSurface(set.GetPoints(), s_search, c.scale, false));
        EXPECT_EQ(c.samples, curve.GetProjection().size());
        for (const Ray& sample : curve.GetProjection())
            EXPECT_TRUE(IsFinite(sample));
    }
}

TEST_F(TraceCurveTest, CurveTraceIsLiftedAgainstItsNormal)
{
    const float scale = 0.5f;
    CLandmarkData set = CurveSet(5.0f);
    CCurve curve = set.GetCurve(0);
    ASSERT_TRUE(curve.TraceOnSurface(set.GetPoints(), s_search, scale, false));
    ASSERT_FALSE(curve.GetProjection().empty());
    // The surface is at z = 0 with its normal up, so a lift against the normal by 0.02 * scale
    // puts the samples at -0.01. The lift leaves x alone, so the ends stay at 0 and 2 * 5 = 10.
    for (const Ray& sample : curve.GetProjection())
        EXPECT_NEAR(-0.02f * scale, sample.origin.z, kTolerance);
    EXPECT_NEAR(0.0f, curve.GetProjection().front().origin.x, kTolerance);
    EXPECT_NEAR(10.0f, curve.GetProjection().back().origin.x, kTolerance);
}

TEST_F(TraceCurveTest, TraceRefusesIndicesOutsideThePointList)
{
    CLandmarkData set = CurveSet(1.0f);
    // The set has points 0 to 2, so index 7 is out of range.
    CCurve curve(0, 1, 7);
    // Two placeholder rays make it visible that a refused trace leaves the old projection in
    // place.
    curve.GetProjection().assign(2, Ray());
    EXPECT_FALSE(curve.TraceOnSurface(set.GetPoints(), s_search, 0.1f, false));
    EXPECT_EQ(2u, curve.GetProjection().size()) << "unchanged";
    // Just the last of the nine indices is bad, so a check that stops early would miss it.
    CPatch patch(CPatch::CIndexGrid{0, 1, 2, 0, 1, 2, 0, 1, 9});
    EXPECT_FALSE(patch.TraceOnSurface(set.GetPoints(), s_search, 0.1f, false));
}

TEST_F(TraceCurveTest, PatchTracesItsSixGridLines)
{
    // Rows along x (columns 0..2 at x = 0, 2.5, 5), rows at y = 0, 5, 10: the middle column is 10 long
    // and the middle row 5 wide; with scale 1 they give 8 and 4 samples.
    CLandmarkData set;
    // Cell 3 * r + c holds row r, column c: row 2, column 1 is cell 7, at (2.5, 10).
    CPatch::CIndexGrid indices;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            indices[static_cast<std::size_t>(3 * r + c)] =
                set.FindOrAddPoint(Above(2.5f * c, 5.0f * r), -1.0f);
    }
    CPatch patch = set.GetPatch(set.AddPatch(indices));
    ASSERT_TRUE(patch.TraceOnSurface(set.GetPoints(), s_search, 1.0f, false));
    struct Line
    {
        const char* name;
        int first, last;
        std::size_t samples;
    };
    // Listed in the order in which GetProjection returns the traces; first and last are cells of
    // the 3 x 3 grid. The outer lines take the count of the middle line parallel to them, 8 along
    // y and 4 along x. The two middle lines have these counts exchanged: 8 for the row and 4 for
    // the column.
    const Line lines[6] = {{"FirstColumn", 0, 6, 8}, {"LastColumn", 2, 8, 8}, {"FirstRow", 0, 2, 4},
                           {"LastRow", 6, 8, 4},     {"MiddleRow", 3, 5, 8},  {"MiddleColumn", 1, 7, 4}};
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE(lines[k].name);
        const std::vector<Ray>& trace = patch.GetProjection()[static_cast<std::size_t>(k)];
        ASSERT_EQ(lines[k].samples, trace.size());
        const Point first = set.GetPoint(indices[lines[k].first]).position;
        const Point last = set.GetPoint(indices[lines[k].last]).position;
        EXPECT_NEAR(first.x, trace.front().origin.x, kTolerance);
        EXPECT_NEAR(first.y, trace.front().origin.y, kTolerance);
        EXPECT_NEAR(last.x, trace.back().origin.x, kTolerance);
        EXPECT_NEAR(last.y, trace.back().origin.y, kTolerance);
        EXPECT_NEAR(-0.02f, trace.front().origin.z, kTolerance) << "lifted against the face normal";
    }
}

TEST_F(TraceCurveTest, SurfaceTracesAreRebuiltOnlyWhenStale)
{
    CLandmarkData set = CurveSet(2.0f);
    CPatch::CIndexGrid indices;
    // The patch covers x = 0 to 4 and y = 10 to 14, away from the curve on y = 0. The two share no
    // point, so moving a point of one must not make the other stale.
    for (int k = 0; k < 9; ++k)
        indices[static_cast<std::size_t>(k)] =
            set.FindOrAddPoint(Above(2.0f * (k % 3), 10.0f + 2.0f * (k / 3)), -1.0f);
    set.AddPatch(indices);
    ASSERT_EQ(2, set.UpdateSurfaceTraces(*s_search, 0.5f)) << "the curve and the patch, never traced";
    EXPECT_FALSE(set.GetCurve(0).NeedsProjection());
    EXPECT_FALSE(set.GetPatch(0).NeedsProjection());
    ASSERT_FALSE(set.GetCurve(0).GetProjection().empty());
    for (const auto& trace : set.GetPatch(0).GetProjection())
        ASSERT_FALSE(trace.empty());
    EXPECT_NEAR(-0.01f, set.GetCurve(0).GetProjection().front().origin.z, kTolerance)
        << "on the surface, lifted";

    EXPECT_EQ(0, set.UpdateSurfaceTraces(*s_search, 0.5f)) << "fresh traces are reused";

    // Moving the curve's end marks the curve changed: only its trace is rebuilt, and it follows the point.
    CLandmarkPoint moved = Above(4.0f, 3.0f);
    set.SetPoint(set.GetCurve(0).GetPointIndex(2), moved, false);
    EXPECT_EQ(1, set.UpdateSurfaceTraces(*s_search, 0.5f));
    EXPECT_NEAR(4.0f, set.GetCurve(0).GetProjection().back().origin.x, kTolerance);
    EXPECT_NEAR(3.0f, set.GetCurve(0).GetProjection().back().origin.y, kTolerance);
    // A patch point moved: the patch alone.
    set.SetPoint(indices[4], Above(2.5f, 12.0f), false);
    // Cell 4 is the patch centre, moved from (2, 12) to (2.5, 12). The second call returns 0
    // because the rebuild has made the trace fresh again.
    EXPECT_EQ(1, set.UpdateSurfaceTraces(*s_search, 0.5f));
    EXPECT_EQ(0, set.UpdateSurfaceTraces(*s_search, 0.5f));
}
