#include "toolbox/CMesh.h"

#include "MeshFixtures.h"
#include "NoisySphere.h"

#include <gtest/gtest.h>

#include <climits>
#include <queue>
#include <set>
#include <vector>

using MeshFixtures::ValidityReport;
using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

namespace
{

constexpr float kPlanarCurvatureTolerance = 1e-4f;
constexpr float kOffsetTolerance = 1e-4f;
constexpr int kCurvatureMask = CMesh::kUpdateVertexNormals | CMesh::kUpdateCurvature;

// Hop distance of every vertex from start along triangle edges (INT_MAX when unreachable).
std::vector<int> HopDistances(const CMesh& mesh, int start)
{
    std::vector<int> hops(static_cast<std::size_t>(mesh.GetVertexCount()), INT_MAX);
    std::queue<int> queue;
    hops[start] = 0;
    queue.push(start);
    std::set<int> ring;
    while (!queue.empty())
    {
        const int v = queue.front();
        queue.pop();
        mesh.GetOneRing(v, &ring);
        for (const int n : ring)
        {
            if (hops[n] == INT_MAX)
            {
                hops[n] = hops[v] + 1;
                queue.push(n);
            }
        }
    }
    return hops;
}

} // namespace

TEST(CMeshCurvatureTest, PlanarMeshHasZeroCurvature)
{
    CMesh grid = MeshFixtures::FlatGrid(7, kCurvatureMask);
    grid.Update(CProgressManager());
    ASSERT_EQ(49u, grid.GetCurvature().size());
    for (int i = 0; i < 49; ++i)
        EXPECT_NEAR(0.0f, grid.GetCurvature()[i], kPlanarCurvatureTolerance) << "vertex " << i;
}

TEST(CMeshCurvatureTest, SingleTriangleHasNoCotangentWeights)
{
    CMesh triangle = MeshFixtures::SingleTriangle(kCurvatureMask);
    triangle.Update(CProgressManager());
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            float angle0 = -1.0f;
            float angle1 = -1.0f;
            triangle.GetEdgeAngles(i, j, angle0, angle1);
            EXPECT_EQ(0.0f, angle0);
            EXPECT_EQ(0.0f, angle1);
        }
        EXPECT_EQ(0.0f, triangle.GetCurvature()[i]);
    }
}

TEST(CMeshCurvatureTest, ConvexClosedMeshHasOneSignAndExtremesIncludeZero)
{
    CMesh octahedron = MeshFixtures::Octahedron(kCurvatureMask);
    octahedron.Update(CProgressManager());
    // Vertex +x: rings 1 and 2 give offsets (-6, 0, 0); each of the four edges has two 60-degree angles at
    // +x, so the cotangent term adds 2 cot(60) (-4, 0, 0); the normal is (1, 0, 0).
    const float expected = -6.0f - 8.0f / std::sqrt(3.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(expected, octahedron.GetCurvature()[i], 1e-4f) << "vertex " << i;
    EXPECT_NEAR(expected, octahedron.GetCurvatureMin(), 1e-4f);
    EXPECT_EQ(0.0f, octahedron.GetCurvatureMax());
    float angle0 = 0.0f;
    float angle1 = 0.0f;
    octahedron.GetEdgeAngles(0, 2, angle0, angle1);
    EXPECT_NEAR(std::acos(0.5f), angle0, 1e-6f);
    EXPECT_NEAR(std::acos(0.5f), angle1, 1e-6f);
}

TEST(CMeshCurvatureTest, LooseVertexAndUnsetCornerTriangleAreIgnored)
{
    CMesh loose = MeshFixtures::TriangleWithLooseVertex(kCurvatureMask);
    loose.Update(CProgressManager());
    EXPECT_EQ(0.0f, loose.GetCurvature()[3]);

    // The octahedron plus a vertex at its centre that only an unset triangle uses.
    CMesh plain = MeshFixtures::Octahedron(kCurvatureMask);
    std::vector<Point> positions = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0},
                                    {0, 0, 1}, {0, 0, -1}, {0, 0, 0}};
    std::vector<MeshFixtures::Corners> triangles = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {0, 6, -1},
                                                    {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    CMesh withUnset = MeshFixtures::MakeMesh(positions, triangles, kCurvatureMask);
    ASSERT_TRUE(withUnset.IsValid()) << ValidityReport(withUnset);
    plain.Update(CProgressManager());
    withUnset.Update(CProgressManager());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(plain.GetCurvature()[i], withUnset.GetCurvature()[i]) << "vertex " << i;
    EXPECT_EQ(0.0f, withUnset.GetCurvature()[6]);
}

TEST(CMeshCurvatureTest, RegionGrowsTwoRingsFirstThenOneRingPerPass)
{
    CMesh grid = MeshFixtures::FlatGrid(7);
    grid.Update(CProgressManager());
    struct Case
    {
        int vertex;
        float radius;
        int maxHops;
    };
    // Spacing 1, z = 0: a corner region of hop radius h has a box of mean extent 2h / 3 (for h <= 6).
    const Case cases[] = {
        {0, 0.0f, 2}, {0, 1.5f, 3}, {24, 0.0f, 2}, {24, 1.0e9f, INT_MAX - 1}, {48, 2.0f, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "vertex " << c.vertex << " radius " << c.radius);
        const std::vector<int> hops = HopDistances(grid, c.vertex);
        Vector expected;
        for (int n = 0; n < grid.GetVertexCount(); ++n)
        {
            if (n != c.vertex && hops[n] <= c.maxHops)
                expected += grid.GetVertex(n) - grid.GetVertex(c.vertex);
        }
        Vector sum(1.0f, 1.0f, 1.0f);
        grid.SumRegionOffsets(c.vertex, c.radius, sum);
        EXPECT_NEAR(expected.x + 1.0f, sum.x, kOffsetTolerance);
        EXPECT_NEAR(expected.y + 1.0f, sum.y, kOffsetTolerance);
        EXPECT_NEAR(1.0f, sum.z, kOffsetTolerance);
    }
}

// A mesh with curvature on demand leaves it to the first reader, then gives the values a mesh that
// computes curvature in its update gives, also after a change of its shape and in a copy.
TEST(CMeshCurvatureTest, OnDemandCurvatureWaitsForItsReaderAndFollowsChanges)
{
    CMesh eager = NoisySphere::Make(6, 0.15f, kCurvatureMask);
    CMesh lazy = NoisySphere::Make(6, 0.15f, kCurvatureMask | CMesh::kCurvatureOnDemand);
    eager.Update(CProgressManager());
    lazy.Update(CProgressManager());
    ASSERT_FALSE(eager.GetCurvature().empty());
    EXPECT_TRUE(lazy.GetCurvature().empty()) << "the update leaves curvature to its reader";
    EXPECT_EQ(CMesh::kUpdateCurvature, lazy.GetUpdateFlags());
    ASSERT_TRUE(lazy.EnsureCurvature());
    EXPECT_EQ(eager.GetCurvature(), lazy.GetCurvature());
    EXPECT_EQ(eager.GetCurvatureMin(), lazy.GetCurvatureMin());
    EXPECT_EQ(0, lazy.GetUpdateFlags());

    // A moved vertex: the next reader gets the curvature of the new shape, bounds and normals first.
    for (CMesh* mesh : {&eager, &lazy})
    {
        Point& moved = mesh->GetVertex(7);
        moved = Point(1.3f * moved.x, 1.3f * moved.y, 1.3f * moved.z);
        mesh->SetUpdateFlags(CMesh::kUpdateAll);
    }
    eager.Update(CProgressManager());
    ASSERT_TRUE(lazy.EnsureCurvature());
    EXPECT_EQ(eager.GetCurvature(), lazy.GetCurvature());

    // A copy keeps computing on demand; a stopped computation leaves it empty and pending.
    CMesh copy(lazy);
    copy.SetUpdateFlags(CMesh::kUpdateAll);
    copy.Update(CProgressManager());
    EXPECT_NE(0, copy.GetUpdateFlags() & CMesh::kUpdateCurvature);
    CProgressManager stop;
    stop.SetProgressCallback([](int, int, void*) { return false; }, nullptr);
    EXPECT_FALSE(copy.EnsureCurvature(stop));
    EXPECT_TRUE(copy.GetCurvature().empty());
    ASSERT_TRUE(copy.EnsureCurvature());
    EXPECT_EQ(eager.GetCurvature(), copy.GetCurvature());
}
