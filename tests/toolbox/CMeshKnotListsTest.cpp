// The knots' triangle lists built on first read, and the vertex normals computed without them, on the
// scanned bunny.
#include "toolbox/CMesh.h"

#include "toolbox/CPlyFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Vector = Toolbox::CVector<float>;

CMesh LoadBunny()
{
    CMesh bunny;
    std::string error;
    EXPECT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", bunny, CProgressManager(), error)) << error;
    return bunny;
}

// Six bunnies in one mesh, so that the normals take more than one slice of triangles (and vertices where
// two slices meet).
CMesh SixBunnies()
{
    CMesh bunny = LoadBunny();
    CMesh six;
    six.Merge(std::vector<CMesh*>(6, &bunny));
    return six;
}

// The bunny with its vertices in a shuffled order (vertex v of the bunny is vertex order[v] here), so that
// neighbouring triangles use vertices far apart.
CMesh ShuffledCopy(const CMesh& bunny, std::vector<int>& order)
{
    const int vertexCount = bunny.GetVertexCount();
    order.resize(static_cast<std::size_t>(vertexCount));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<Toolbox::CPoint<float>> vertices(order.size());
    for (int v = 0; v < vertexCount; ++v)
        vertices[order[v]] = bunny.GetVertex(v);
    std::vector<std::array<int, 3>> triangles;
    for (int t = 0; t < bunny.GetTriangleCount(); ++t)
    {
        const TRI& triangle = bunny.GetTriangle(t);
        triangles.push_back({order[triangle.GetVertex(0)], order[triangle.GetVertex(1)], order[triangle.GetVertex(2)]});
    }
    CMesh shuffled;
    EXPECT_TRUE(shuffled.AssignGeometry(std::move(vertices), {}, triangles));
    return shuffled;
}

// The normal of vertex v as the lists give it: the sum of its triangles' face normals in list order.
Vector NormalFromLists(const CMesh& mesh, int v)
{
    Vector normal;
    mesh.ComputeVertexNormal(v, normal);
    normal.Normalize();
    return normal;
}

bool IsFinite(const Vector& n)
{
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z);
}

// The one-rings of every vertex, each sorted.
std::vector<std::vector<int>> OneRings(const CMesh& mesh)
{
    std::vector<std::vector<int>> rings(static_cast<std::size_t>(mesh.GetVertexCount()));
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        mesh.GetOneRing(v, rings[v]);
    return rings;
}

} // namespace

// Normals summed by slices of triangles equal those summed through each vertex's triangle list, on the
// scanned bunny as it is stored (short vertex ranges per slice) and with its vertices shuffled (every slice
// scattered).
TEST(CMeshKnotListsTest, SlicedNormalsEqualTheNormalsOfTheTriangleLists)
{
    const CMesh bunny = SixBunnies();
    ASSERT_GT(bunny.GetTriangleCount(), 20000);
    std::vector<int> order;
    CMesh shuffled = ShuffledCopy(bunny, order);
    shuffled.Update(CProgressManager());
    struct Case
    {
        const char* name;
        const CMesh* mesh;
        bool shuffled;
    };
    for (const Case& c : {Case{"as scanned", &bunny, false}, Case{"shuffled", &shuffled, true}})
    {
        ASSERT_EQ(bunny.GetVertexCount(), c.mesh->GetVertexNormalCount()) << c.name;
        float largest = 0.0f;
        for (int v = 0; v < bunny.GetVertexCount(); ++v)
        {
            const int here = c.shuffled ? order[v] : v;
            const Vector sliced = c.mesh->GetVertexNormal(here);
            const Vector listed = NormalFromLists(*c.mesh, here);
            ASSERT_TRUE(IsFinite(listed) && IsFinite(sliced)) << c.name << ", vertex " << v;
            largest = std::max({largest, std::fabs(sliced.x - listed.x), std::fabs(sliced.y - listed.y),
                                std::fabs(sliced.z - listed.z)});
            if (c.shuffled) // the same normal wherever the vertex stands
            {
                EXPECT_NEAR(0.0f, (bunny.GetVertexNormal(v) - sliced).Length(), 1e-6f) << "vertex " << v;
            }
        }
        EXPECT_LT(largest, 1e-6f) << c.name;
    }
}

// A mesh that is read and drawn builds no lists; the first reader builds them as the triangles say; a copy
// made before takes none and builds its own; new geometry drops them.
TEST(CMeshKnotListsTest, ListsAreBuiltByTheirFirstReaderAndDroppedWithTheGeometry)
{
    CMesh bunny = LoadBunny();
    bunny.SetColorModeColorSet();
    EXPECT_FALSE(bunny.HasKnotLists()) << "read, updated and coloured";
    const CMesh copy = bunny;
    EXPECT_FALSE(copy.HasKnotLists());

    std::vector<int> ring;
    ASSERT_TRUE(bunny.GetOneRing(0, ring));
    EXPECT_TRUE(bunny.HasKnotLists());
    std::string why;
    EXPECT_TRUE(bunny.IsValid(&why)) << why;
    EXPECT_FALSE(copy.HasKnotLists()) << "the copy has its own lists";
    EXPECT_EQ(OneRings(bunny), OneRings(copy));
    EXPECT_TRUE(copy.GetKnot(0).GetTriangleList().size() > 0);

    // A tetrahedron replaces the bunny: its lists come from its own triangles.
    const std::vector<std::array<int, 3>> faces = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}};
    ASSERT_TRUE(bunny.AssignGeometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {}, faces));
    EXPECT_FALSE(bunny.HasKnotLists());
    for (int v = 0; v < 4; ++v)
    {
        const CKnot::TriangleList listed = bunny.GetKnot(v).GetTriangleList();
        EXPECT_EQ(3u, listed.size()) << "vertex " << v;
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end())) << "vertex " << v;
    }
    EXPECT_TRUE(bunny.IsValid(&why)) << why;
}

// Many readers ask for the lists of an unbuilt mesh at once: one builds them, and every reader gets the
// rings that a mesh built alone gives.
TEST(CMeshKnotListsTest, ConcurrentFirstReadersAllSeeTheWholeLists)
{
    const CMesh bunny = LoadBunny();
    CMesh alone = bunny;
    const std::vector<std::vector<int>> expected = OneRings(alone);
    constexpr int kReaders = 8;
    std::vector<std::vector<std::vector<int>>> seen(kReaders);
    {
        std::vector<std::jthread> readers;
        for (int r = 0; r < kReaders; ++r)
            readers.emplace_back([&bunny, &seen, r] { seen[r] = OneRings(bunny); });
    }
    for (int r = 0; r < kReaders; ++r)
        EXPECT_TRUE(seen[r] == expected) << "reader " << r;
}
