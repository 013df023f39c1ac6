/*
 * Checks the line queries of CMeshSearch against answers worked out independently from the same
 * triangles. Generated meshes are kept both as a plain triangle soup and as a CMesh with a tree
 * built over it; the fixture builds three such cases once and its tests read them as constants.
 * Random lines are compared with a double-precision reference or with a loop over every triangle,
 * while hand-picked lines have known crossings at vertices, edges, behind the origin and on back
 * faces. Triangle numbers returned by the tree are used directly as indices into the soup, so both
 * must keep the same order.
 */
#include "toolbox/CMeshSearch.h"

#include "MeshSearchReference.h"
#include "MeshSearchTestMeshes.h"

#include "toolbox/CMesh.h"
#include "toolbox/IntersectLineTriangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using MeshSearchTest::ReferenceHit;
using MeshSearchTest::TriangleSoup;
using Toolbox::CPoint;
using Toolbox::CRay;
using Toolbox::CVector;

namespace
{

// Single-precision results against double-precision references on meshes of unit size.
constexpr float kPointTolerance = 1e-4f;
// Lines passing closer than this (in barycentric weight) to a triangle's edge may go either way in single
// precision; the reference counts them as optional.
constexpr double kEdgeMargin = 1e-4;
// A unit sphere of 20 * 16^2 facets lies within this of the true sphere.
constexpr float kFacetGap = 2e-3f;
// Also the base of the spread check on hits: more than 400 / 20 = 20 lines and fewer than 400 have
// to hit each mesh, so neither branch of the comparison goes untested.
constexpr int kRandomLines = 400;

// A generated mesh with its tree, built once for the whole suite.
struct SearchCase
{
    std::string name;
    // The expected answers are computed from this copy, so it has to stay as it was when the mesh
    // was filled from it.
    TriangleSoup soup;
    // Declared before search, so it is destroyed after the tree that was built from it. Being on
    // the heap, it also keeps its address if the case itself is moved.
    std::unique_ptr<CMesh> mesh;
    CMeshSearch search;
    // Random lines are drawn with origins in a cube of this half-size around this centre.
    CPoint<float> originCentre;
    float originRange = 1.5f;
};

// The order matters: the soup is stored, the mesh is filled from it, and the tree is built last,
// when the mesh has its triangles.
std::unique_ptr<SearchCase> MakeCase(const std::string& name, TriangleSoup soup,
                                     const CPoint<float>& originCentre, float originRange)
{
    auto c = std::make_unique<SearchCase>();
    c->name = name;
    // From here on the parameter is moved from, so the steps below read c->soup instead.
    c->soup = std::move(soup);
    c->mesh = std::make_unique<CMesh>();
    MeshSearchTest::FillMesh(c->soup, *c->mesh);
    c->search.Build(*c->mesh);
    c->originCentre = originCentre;
    c->originRange = originRange;
    return c;
}

TriangleSoup TwoSpheres()
{
    // The centres are 6 apart in x, which leaves empty space between two separate surfaces. The
    // case built from this soup draws its origins around (0, 0.25, 0), the midpoint of the two
    // centres, with a half-size of 4, so x runs from -4 to 4 and covers both spheres.
    TriangleSoup soup;
    MeshSearchTest::Append(MeshSearchTest::MakeSphere(12, CPoint<float>(-3, 0, 0)), soup);
    MeshSearchTest::Append(MeshSearchTest::MakeSphere(12, CPoint<float>(3, 0.5f, 0)), soup);
    return soup;
}

// Lines with origins spread over a cube and directions spread over the sphere; deterministic.
std::vector<CRay<float>> RandomLines(int count, const CPoint<float>& centre, float originRange, unsigned seed)
{
    // A fixed seed repeats the same lines on every run, so a reported line number can be looked up
    // again. The standard leaves the algorithms of the distributions to the library, so another
    // toolchain may draw different lines.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> position(-originRange, originRange);
    // Three independent normal components give directions spread evenly over the sphere; uniform
    // components would crowd toward the corners of a cube.
    std::normal_distribution<float> direction(0.0f, 1.0f);
    std::vector<CRay<float>> lines;
    // Counts accepted lines rather than attempts, so a rejected direction is drawn again and the
    // result has exactly count lines, or none for a count of zero or less.
    while (static_cast<int>(lines.size()) < count)
    {
        CVector<float> d(direction(generator), direction(generator), direction(generator));
        // A nearly zero vector has no reliable direction, and normalizing it would divide by a
        // length near zero.
        if (d.Length() < 1e-3f)
            continue;
        // With unit directions, t along these lines is a distance, which lets the tests compare it
        // against a length tolerance.
        d.Normalize();
        const CVector<float> offset(position(generator), position(generator), position(generator));
        lines.emplace_back(centre + offset, d);
    }
    return lines;
}

// Reduces the hits to a set, so neither their order nor a triangle listed twice affects a
// comparison.
std::set<int> UniqueTriangles(const std::vector<CMeshSearchHit>& hits)
{
    std::set<int> triangles;
    for (const CMeshSearchHit& hit : hits)
        triangles.insert(hit.triangle);
    return triangles;
}

// The triangles that the tree's own line test accepts, trying every triangle.
std::set<int> BruteForceTriangles(const TriangleSoup& soup, const CRay<float>& ray)
{
    std::set<int> triangles;
    for (std::size_t i = 0; i < soup.triangles.size(); ++i)
    {
        // The intersection test needs somewhere to write the point, weights and parameter; just
        // its yes or no is used here.
        CPoint<float> point;
        float u = 0;
        float v = 0;
        float t = 0;
        const auto& corners = soup.triangles[i];
        // Since this is the same single-precision test that the tree applies, results can be
        // compared exactly, even for lines through edges. The double-precision reference needs a
        // margin there instead.
        if (IntersectLineTriangle(ray, soup.vertices[corners[0]], soup.vertices[corners[1]],
                                  soup.vertices[corners[2]], point, u, v, t))
            triangles.insert(static_cast<int>(i));
    }
    return triangles;
}

void ExpectNear(const CPoint<float>& expected, const CPoint<float>& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

CPoint<float> ToPoint(const std::array<double, 3>& p)
{
    // Rounding to float costs at most about 2e-6 for coordinates up to 40, far below the 1e-4
    // allowed when the points are compared.
    return CPoint<float>(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

class CMeshSearchTest : public testing::Test
{
protected:
    // Runs once before the first test of the suite. The trees are shared by all its tests, which
    // is why they are handed out as const.
    static void SetUpTestSuite()
    {
        s_cases = new std::vector<std::unique_ptr<SearchCase>>();
        s_cases->push_back(MakeCase("Sphere", MeshSearchTest::MakeSphere(16), {}, 1.5f));
        // The vertices lie at whole numbers from 0 to 40 in the plane z = 0. Origins therefore
        // range from -5 to 45 in x and y and from -25 to 25 in z, so some lines start beyond the
        // rim and on either side of the plane.
        s_cases->push_back(MakeCase("Grid", MeshSearchTest::MakeGrid(40, 40), {20, 20, 0}, 25.0f));
        s_cases->push_back(MakeCase("TwoSpheres", TwoSpheres(), {0, 0.25f, 0}, 4.0f));
    }
    static void TearDownTestSuite()
    {
        delete s_cases;
        s_cases = nullptr;
    }
    // An unknown name throws, which fails the calling test at once instead of giving it a null
    // case to dereference.
    static const SearchCase& Case(const std::string& name)
    {
        for (const auto& c : *s_cases)
            if (c->name == name)
                return *c;
        throw std::invalid_argument(name);
    }

    static std::vector<std::unique_ptr<SearchCase>>* s_cases;
};

std::vector<std::unique_ptr<SearchCase>>* CMeshSearchTest::s_cases = nullptr;

} // namespace

TEST_F(CMeshSearchTest, RandomLinesFindTheNearestHitOfBruteForce)
{
    for (const auto& c : *s_cases)
    {
        SCOPED_TRACE(c->name);
        int hitCount = 0;
        const std::vector<CRay<float>> lines = RandomLines(kRandomLines, c->originCentre, c->originRange, 11);
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            SCOPED_TRACE("line " + std::to_string(i));
            const CRay<float>& line = lines[i];
            const std::vector<ReferenceHit> reference =
                MeshSearchTest::ReferenceHits(c->soup, line, kEdgeMargin);
            // The two margins bracket the answer. With the positive one a hit has to lie inside
            // its triangle by the margin; with the negative one a hit just outside still counts. A
            // weight of 0.00005 is thus possible but not certain, and the tree may decide either
            // way.
            const ReferenceHit* certain = MeshSearchTest::NearestReferenceHit(reference, kEdgeMargin);
            const ReferenceHit* possible = MeshSearchTest::NearestReferenceHit(reference, -kEdgeMargin);

            CPoint<float> point;
            // Not a valid index, so a hit that left the triangle unwritten would fail the
            // membership check further down.
            int32_t triangle = -1;
            float t = 0;
            const bool found = c->search.FindNearestHit(line, point, nullptr, &triangle, &t);
            // A line clearly inside a triangle must hit; one clear of every triangle must not.
            ASSERT_TRUE(found || certain == nullptr);
            ASSERT_TRUE(!found || possible != nullptr);
            if (!found)
                continue;
            // Distances are compared as absolute values because hits behind the origin count too.
            // If the nearest possible hit is at t = -0.8 and the nearest certain one at t = 1.2,
            // the absolute value found must lie between 0.7999 and 1.2001.
            ++hitCount;
            // No hit nearer than the nearest possible one, none farther than the nearest certain one.
            EXPECT_GE(std::abs(t), std::abs(possible->t) - kPointTolerance);
            if (certain != nullptr)
            {
                EXPECT_LE(std::abs(t), std::abs(certain->t) + kPointTolerance);
                // The point is compared when both bounds agree on the distance. If a borderline
                // triangle lies nearer than the certain one, the tree may rightly have returned
                // that one, and its point would differ.
                if (std::abs(std::abs(certain->t) - std::abs(possible->t)) < 1e-9)
                    ExpectNear(ToPoint(certain->point), point, kPointTolerance);
            }
            // Ties the outputs together: the returned parameter has to lead to the returned point.
            ExpectNear(line.PointAt(t), point, kPointTolerance);
            // Any triangle of the reference list is accepted, borderline ones included, because
            // neighbours sharing an edge are equally good answers there.
            bool listed = false;
            for (const ReferenceHit& hit : reference)
                listed = listed || hit.triangle == triangle;
            EXPECT_TRUE(listed) << "triangle " << triangle;
        }
        // The lines are spread so that both hits and misses occur.
        EXPECT_GT(hitCount, kRandomLines / 20);
        EXPECT_LT(hitCount, kRandomLines);
    }
}

TEST_F(CMeshSearchTest, CollectHitsFindsEveryTriangleThatBruteForceFinds)
{
    for (const auto& c : *s_cases)
    {
        SCOPED_TRACE(c->name);
        std::vector<CRay<float>> lines = RandomLines(kRandomLines, c->originCentre, c->originRange, 23);
        // Lines through every 7th vertex, among them vertices on the extremes of the leaf boxes.
        for (std::size_t v = 0; v < c->soup.vertices.size(); v += 7)
            lines.emplace_back(c->soup.vertices[v] - CVector<float>(0.25f, 0.5f, 1.0f) * 2.0f,
                               CVector<float>(0.25f, 0.5f, 1.0f));
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            std::vector<CMeshSearchHit> hits;
            const bool any = c->search.CollectHits(lines[i], hits);
            const std::set<int> expected = BruteForceTriangles(c->soup, lines[i]);
            // Stops at the first line that differs, since the corner checks below only make sense
            // for a correct set of triangles.
            ASSERT_EQ(expected, UniqueTriangles(hits)) << "line " << i;
            // The return value must say whether anything was found, not merely that the query ran.
            EXPECT_EQ(!expected.empty(), any);
            for (const CMeshSearchHit& hit : hits)
            {
                // The corners have to come back in the stored order, not just as the same three
                // vertices, because the order determines which way a facet faces.
                const auto& corners = c->soup.triangles[hit.triangle];
                EXPECT_EQ(corners[0], hit.a);
                EXPECT_EQ(corners[1], hit.b);
                EXPECT_EQ(corners[2], hit.c);
            }
        }
    }
}

TEST_F(CMeshSearchTest, LinesThroughGridVerticesAndEdgesMeetEveryTriangleThere)
{
    struct GridCase
    {
        const char* name;
        float x, y;
        std::size_t triangles; // triangles of the 40 x 40 grid that touch (x, y)
    };
    // The counts follow from cells split along the diagonal from (i, j) to (i+1, j+1). At an inner
    // vertex two of the four cells have their diagonal ending there and give two triangles each,
    // the other two give one each: 2 + 2 + 1 + 1 = 6. Corner (0, 0) lies on a diagonal and has 2,
    // corner (40, 0) does not and has 1. Border vertex (0, 12) gets 2 from the cell above and 1
    // from the cell below.
    const GridCase cases[] = {
        {"InteriorVertex", 17, 23, 6},
        {"CornerVertexOnDiagonal", 0, 0, 2},
        {"CornerVertexOffDiagonal", 40, 0, 1},
        {"FarCornerVertex", 40, 40, 2},
        {"BorderVertex", 0, 12, 3},
        {"InteriorEdge", 17.5f, 23, 2},
        {"DiagonalEdge", 17.5f, 23.5f, 2},
        {"BorderEdge", 40, 9.5f, 1},
        {"Interior", 17.75f, 23.25f, 1},
        {"JustOutside", 40.0625f, 9.5f, 0},
    };
    const SearchCase& grid = Case("Grid");
    for (const GridCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CPoint<float> target(c.x, c.y, 0);
        // Straight down, and obliquely with exact arithmetic: the crossing is exactly target at t = 0.5.
        for (const CVector<float>& direction : {CVector<float>(0, 0, -1), CVector<float>(1, 2, -4)})
        {
            // For target (17, 23, 0) and direction (1, 2, -4) the origin is (16.5, 22, 2), and
            // half the direction leads back to (17, 23, 0). All these values are sums of a few
            // powers of two, which float holds without rounding.
            const CRay<float> line(target - direction * 0.5f, direction);
            std::vector<CMeshSearchHit> hits;
            grid.search.CollectHits(line, hits);
            EXPECT_EQ(c.triangles, UniqueTriangles(hits).size());
            EXPECT_EQ(BruteForceTriangles(grid.soup, line), UniqueTriangles(hits));
            CPoint<float> point;
            float t = 0;
            ASSERT_EQ(c.triangles > 0, grid.search.FindNearestHit(line, point, nullptr, nullptr, &t));
            if (c.triangles > 0)
            {
                // Exact equality is justified here because nothing in the construction rounds; a
                // tolerance would hide a loss of precision on vertices and edges.
                EXPECT_EQ(target, point);
                EXPECT_EQ(0.5f, t);
            }
        }
    }
}

TEST_F(CMeshSearchTest, LinesParallelToTheGridNeverMeetIt)
{
    const SearchCase& grid = Case("Grid");
    // A line within the plane has no single crossing point, so it counts as a miss even where it
    // runs over triangles, along edges or along diagonals.
    const CRay<float> lines[] = {
        {{-1, 17.25f, 0}, {1, 0, 0}},   // in the plane, across triangles
        {{-1, 17, 0}, {1, 0, 0}},       // in the plane, along edges
        {{-1, -1, 0}, {1, 1, 0}},       // in the plane, along diagonals
        {{-1, 17.25f, 0.5f}, {1, 0, 0}} // above the plane
    };
    for (const CRay<float>& line : lines)
    {
        std::vector<CMeshSearchHit> hits;
        EXPECT_FALSE(grid.search.CollectHits(line, hits));
        CPoint<float> point;
        EXPECT_FALSE(grid.search.FindNearestHit(line, point));
    }
}

TEST_F(CMeshSearchTest, HitsBehindTheOriginCountByDistance)
{
    const SearchCase& sphere = Case("Sphere");
    struct BehindCase
    {
        const char* name;
        CRay<float> ray;
        float nearestZ; // z of the nearest surface point along the line
        bool behind;    // that point lies behind the origin
    };
    // Nearest means smallest absolute t. From z = -0.5 pointing up, the top is 1.5 ahead but the
    // bottom 0.5 behind, so z = -1 wins. The last case shows that t counts direction lengths: from
    // z = -3 with direction -5, z = -1 is at t = -0.4 and z = 1 at t = -0.8.
    const BehindCase cases[] = {
        {"InsideNearTop", {{0, 0, 0.5f}, {0, 0, 1}}, 1, false},
        {"InsideNearBottom", {{0, 0, -0.5f}, {0, 0, 1}}, -1, true},
        {"BeyondPointingAway", {{0, 0, 2}, {0, 0, 1}}, 1, true},
        {"BeyondPointingAwayLongDirection", {{0, 0, -3}, {0, 0, -5}}, -1, true},
    };
    for (const BehindCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPoint<float> point;
        float t = 0;
        ASSERT_TRUE(sphere.search.FindNearestHit(c.ray, point, nullptr, nullptr, &t));
        // Flat facets do not follow the sphere exactly, so the height is allowed the facet gap,
        // while the point must match its own t much more closely.
        EXPECT_NEAR(c.nearestZ, point.z, kFacetGap);
        EXPECT_EQ(c.behind, t < 0);
        ExpectNear(c.ray.PointAt(t), point, kPointTolerance);
    }
}

TEST_F(CMeshSearchTest, IntersectRayPrefersTheNearestHitFacingTheRay)
{
    // Two parallel squares at z = 0 and z = 1, both facing +z.
    TriangleSoup layers;
    // Both layers go into one soup and hence one tree, so a single vertical line meets two
    // surfaces with the same normal.
    MeshSearchTest::Append(MeshSearchTest::MakeGrid(4, 4, 0), layers);
    MeshSearchTest::Append(MeshSearchTest::MakeGrid(4, 4, 1), layers);
    CMesh layerMesh;
    MeshSearchTest::FillMesh(layers, layerMesh);
    CMeshSearch layerSearch;
    layerSearch.Build(layerMesh);
    const CMeshSearch& sphere = Case("Sphere").search;

    struct FacingCase
    {
        const char* name;
        const CMeshSearch* search;
        CRay<float> ray;
        // When false, a hit whose normal points against the ray is preferred, even behind the
        // origin. When true, just the distance decides.
        bool anyFacing;
        CPoint<float> expected; // on the unit sphere or on a layer
        CVector<float> normal;
    };
    // From z = 3 pointing up, the sphere is met at t = -2 (z = 1, normal along the ray) and t = -4
    // (z = -1, normal against it). The facing rule takes z = -1, any facing takes z = 1. From
    // below the layers, at z = -1 pointing up, both hits at t = 1 and t = 2 face away: with no
    // facing hit the farthest is returned, z = 1, whereas any facing returns z = 0.
    const FacingCase cases[] = {
        {"FromOutsideTowardCentre", &sphere, {{0, 0, 3}, {0, 0, -1}}, false, {0, 0, 1}, {0, 0, 1}},
        {"FromOutsideAnyFacing", &sphere, {{0, 0, 3}, {0, 0, -1}}, true, {0, 0, 1}, {0, 0, 1}},
        {"PointingAwayTakesFacingSideBehind", &sphere, {{0, 0, 3}, {0, 0, 1}}, false, {0, 0, -1}, {0, 0, -1}},
        {"PointingAwayAnyFacing", &sphere, {{0, 0, 3}, {0, 0, 1}}, true, {0, 0, 1}, {0, 0, 1}},
        {"FromInsideTakesFacingSideBehind",
         &sphere,
         {{0, 0, 0.5f}, {0, 0, 1}},
         false,
         {0, 0, -1},
         {0, 0, -1}},
        {"FromInsideAnyFacing", &sphere, {{0, 0, 0.5f}, {0, 0, 1}}, true, {0, 0, 1}, {0, 0, 1}},
        {"LayersFacing", &layerSearch, {{1.25f, 2.5f, 3}, {0, 0, -1}}, false, {1.25f, 2.5f, 1}, {0, 0, 1}},
        {"LayersOnlyBackFacingTakesFarthest",
         &layerSearch,
         {{1.25f, 2.5f, -1}, {0, 0, 1}},
         false,
         {1.25f, 2.5f, 1},
         {0, 0, 1}},
        {"LayersBackFacingAnyFacing",
         &layerSearch,
         {{1.25f, 2.5f, -1}, {0, 0, 1}},
         true,
         {1.25f, 2.5f, 0},
         {0, 0, 1}},
    };
    for (const FacingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPoint<float> point;
        CVector<float> normal;
        ASSERT_TRUE(c.search->IntersectRay(c.ray, point, &normal, c.anyFacing));
        ExpectNear(c.expected, point, kFacetGap);
        // This query returns a unit normal, unlike FindNearestHit, whose normal is a sum of three.
        EXPECT_NEAR(1.0f, normal.Length(), kPointTolerance);
        // For unit vectors a dot product above 0.99 means less than about 8 degrees between them,
        // enough to tell a surface from its opposite side.
        EXPECT_GT(normal.Dot(c.normal), 0.99f);
        // Leaving out the normal must not change which hit is chosen, hence the exact comparison
        // of both points.
        CPoint<float> withoutNormal;
        ASSERT_TRUE(c.search->IntersectRay(c.ray, withoutNormal, nullptr, c.anyFacing));
        EXPECT_EQ(point, withoutNormal);
    }
}

TEST_F(CMeshSearchTest, NearestHitNormalSumsTheCornersUnitVertexNormals)
{
    const SearchCase& sphere = Case("Sphere");
    for (const CRay<float>& line : RandomLines(50, {}, 1.5f, 5))
    {
        CPoint<float> point;
        CVector<float> normal;
        int32_t triangle = -1;
        if (!sphere.search.FindNearestHit(line, point, &normal, &triangle))
            continue;
        // Three unit normals close to the radial direction.
        EXPECT_NEAR(3.0f, normal.Length(), 0.01f);
        // The sphere is centred on the origin, so the hit point itself gives the radial direction.
        // A cosine above 0.999 allows about 2.5 degrees.
        EXPECT_GT(normal.CosAngle(CVector<float>(point)), 0.999f);
        CVector<float> expected;
        for (int corner : sphere.soup.triangles[triangle])
        {
            CVector<float> vertexNormal;
            sphere.mesh->ComputeVertexNormal(corner, vertexNormal);
            expected += vertexNormal;
        }
        // Floating-point addition depends on its order, so exact equality requires summing the
        // corners in their stored order, as the loop above does. Normalizing or reordering the sum
        // inside the query would break this.
        EXPECT_EQ(expected, normal);
    }
}

TEST_F(CMeshSearchTest, QueriesThatFindNothingLeaveTheirOutputs)
{
    const SearchCase& sphere = Case("Sphere");
    // Runs along x at height 5, at least 4 away from the unit sphere in both directions, so hits
    // behind the origin are ruled out as well.
    const CRay<float> miss({0, 0, 5}, {1, 0, 0});
    const CPoint<float> point0(7, 8, 9);
    const CVector<float> normal0(1, 2, 3);
    CPoint<float> point = point0;
    CVector<float> normal = normal0;
    int32_t triangle = 42;
    float t = 4.5f;
    // The three failing queries share the same outputs, and these are checked after the last one,
    // so a write by any of them shows up.
    EXPECT_FALSE(sphere.search.FindNearestHit(miss, point, &normal, &triangle, &t));
    EXPECT_FALSE(sphere.search.IntersectRay(miss, point, &normal, false));
    EXPECT_FALSE(sphere.search.IntersectRay(miss, point, &normal, true));
    EXPECT_EQ(point0, point);
    EXPECT_EQ(normal0, normal);
    EXPECT_EQ(42, triangle);
    EXPECT_EQ(4.5f, t);
}

TEST_F(CMeshSearchTest, CandidatesAtASurfacePointHoldItsTriangles)
{
    for (const auto& c : *s_cases)
    {
        SCOPED_TRACE(c->name);
        // One list serves all queries of a mesh, so entries left over from an earlier point would
        // still be there if a query did not replace them.
        std::vector<int32_t> candidates;
        for (const CRay<float>& line : RandomLines(200, c->originCentre, c->originRange, 31))
        {
            CPoint<float> point;
            int32_t triangle = -1;
            if (!c->search.FindNearestHit(line, point, nullptr, &triangle))
                continue;
            ASSERT_TRUE(c->search.FindCandidateTriangles(point, candidates));
            // The point was rounded to float and may lie slightly off its triangle, yet the
            // candidates must still include it.
            EXPECT_NE(candidates.end(), std::find(candidates.begin(), candidates.end(), triangle));
        }
        // At a vertex, every triangle that uses it.
        for (std::size_t v = 0; v < c->soup.vertices.size(); v += 13)
        {
            ASSERT_TRUE(c->search.FindCandidateTriangles(c->soup.vertices[v], candidates));
            const std::set<int> listed(candidates.begin(), candidates.end());
            for (std::size_t i = 0; i < c->soup.triangles.size(); ++i)
            {
                const auto& corners = c->soup.triangles[i];
                const bool usesVertex =
                    std::find(corners.begin(), corners.end(), static_cast<int>(v)) != corners.end();
                // Written as an implication: triangles using the vertex have to be listed, while
                // extra candidates are fine, since the list is a preselection and not an exact
                // answer.
                EXPECT_TRUE(!usesVertex || listed.count(static_cast<int>(i)) == 1)
                    << "vertex " << v << " triangle " << i;
            }
        }
        // Far from the mesh: nothing, and the list is emptied first.
        candidates.assign(3, 5);
        // Returns true even though there is no candidate, so callers must look at the list to
        // learn whether something is near.
        EXPECT_TRUE(c->search.FindCandidateTriangles(CPoint<float>(500, 500, 500), candidates));
        EXPECT_TRUE(candidates.empty());
    }
}

// Picking and projection through the tree on a grid spaced 0.1 from (-5, -5), whose rows and edges (such as
// y = -4.5) single precision rounds: a line through any vertex or edge that two or more triangles share finds
// the surface there. (Along the rim a line that rounding puts outside rightly misses.)
TEST(CMeshSearchPickingTest, LinesThroughRoundedGridVerticesAndEdgesAlwaysFindTheSurface)
{
    constexpr int kCells = 40;
    TriangleSoup soup = MeshSearchTest::MakeGrid(kCells, kCells);
    // Moves the vertices before the mesh is filled, so the soup, the mesh and the tree agree on
    // the rounded positions. The grid then runs from -5 to -1 on both axes.
    for (CPoint<float>& vertex : soup.vertices)
        vertex = CPoint<float>(-5.0f + vertex.x * 0.1f, -5.0f + vertex.y * 0.1f, 0.0f);
    CMesh mesh;
    MeshSearchTest::FillMesh(soup, mesh);
    CMeshSearch search;
    search.Build(mesh);
    // Vertices are stored row by row with 41 in each row, so vertex (3, 2) has index 2 * 41 + 3 =
    // 85.
    const auto at = [&](int i, int j)
    { return soup.vertices[static_cast<std::size_t>(j * (kCells + 1) + i)]; };
    int lines = 0, missed = 0, rowMissed = 0;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i)
        {
            // An index strictly between 0 and 40 marks a grid line off the rim, whose edges have a
            // triangle on both sides.
            const bool innerI = i > 0 && i<kCells, innerJ = j> 0 && j < kCells;
            std::vector<CPoint<float>> targets;
            if (innerI && innerJ)
                targets.push_back(at(i, j));
            for (const float f : {0.25f, 0.5f, 0.7f})
            {
                // Computes the point in single precision, so the target itself may be rounded
                // slightly off the edge, which is the situation under test.
                const auto along = [&](const CPoint<float>& a, const CPoint<float>& b)
                { return CPoint<float>(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), 0.0f); };
                if (i < kCells && innerJ)
                    targets.push_back(along(at(i, j), at(i + 1, j)));
                if (j < kCells && innerI)
                    targets.push_back(along(at(i, j), at(i, j + 1)));
                // A diagonal is shared by the two halves of its cell, so it needs no check for the
                // rim. Together this gives 1521 vertices, 4680 points on each of the two straight
                // edge directions and 4800 on diagonals, or 31362 lines with two directions each.
                if (i < kCells && j < kCells)
                    targets.push_back(along(at(i, j), at(i + 1, j + 1)));
            }
            for (const CPoint<float>& target : targets)
                for (const CVector<float>& direction :
                     {CVector<float>(0, 0, -1), CVector<float>(0.3f, -0.2f, -1)})
                {
                    // Puts the target at t = 1 up to rounding, hence the small tolerance on the
                    // position below.
                    const CRay<float> line(target - direction, direction);
                    CPoint<float> nearest, picked;
                    // Both queries must find the surface, but just the point of the nearest hit is
                    // compared with the target.
                    const bool found = search.FindNearestHit(line, nearest) &&
                                       search.IntersectRay(line, picked, nullptr, true);
                    ++lines;
                    if (!found || std::abs(nearest.x - target.x) > 1e-5f ||
                        std::abs(nearest.y - target.y) > 1e-5f)
                    {
                        ++missed;
                        // Row 5 lies at -5 + 5 * 0.1 = -4.5. The comparison uses a tolerance
                        // because the rounded row need not equal that value exactly, and these
                        // misses are counted in the total as well.
                        rowMissed += std::abs(target.y + 4.5f) < 1e-5f ? 1 : 0;
                    }
                }
        }
    EXPECT_EQ(0, missed) << "of " << lines << " lines through shared vertices and edges";
    EXPECT_EQ(0, rowMissed) << "on the row y = -4.5";
}
