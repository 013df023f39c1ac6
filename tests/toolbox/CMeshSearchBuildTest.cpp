/*
 * Checks building, clearing and rebuilding of a triangle search, and what its queries return at
 * each stage. Build links the search to a mesh and takes in its triangles; queries before the
 * first Build or after Clear report no hit and give an empty candidate list. The later tests
 * compare a damaged sphere with a reference search over the same triangles, and answers from
 * several threads with those of one. Each mesh is declared before its search and so outlives it.
 */
#include "toolbox/CMeshSearch.h"

#include "MeshSearchReference.h"
#include "MeshSearchTestMeshes.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/CMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <thread>
#include <vector>

using MeshSearchTest::TriangleSoup;
using Toolbox::CPoint;
using Toolbox::CRay;
using Toolbox::CVector;

namespace
{

constexpr float kPointTolerance = 1e-4f;

// Starts at z = 3, outside spheres of radius 1 and 2 alike, so the nearest hit is the top of
// whichever sphere was built.
const CRay<float> kDownTheZAxis({0, 0, 3}, {0, 0, -1});

std::set<int> UniqueTriangles(const std::vector<CMeshSearchHit>& hits)
{
    std::set<int> triangles;
    for (const CMeshSearchHit& hit : hits)
        triangles.insert(hit.triangle);
    return triangles;
}

// The lines run from z = 3 to z = -3 with x and y between -1.2 and 1.2, so they cross the unit
// sphere at various slants and some pass beside it. Directions are not normalised: their z is -6.
std::vector<CRay<float>> LinesThroughSphere(int count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> coordinate(-1.2f, 1.2f);
    std::vector<CRay<float>> lines;
    for (int i = 0; i < count; ++i)
    {
        const CPoint<float> from(coordinate(generator), coordinate(generator), 3);
        const CPoint<float> to(coordinate(generator), coordinate(generator), -3);
        lines.emplace_back(from, to - from);
    }
    return lines;
}

} // namespace

TEST(CMeshSearchBuildTest, NewSearchFindsNothingAndHasNoMesh)
{
    const CMeshSearch search;
    EXPECT_EQ(nullptr, search.GetMesh());
    CPoint<float> point;
    EXPECT_FALSE(search.FindNearestHit(kDownTheZAxis, point));
    EXPECT_FALSE(search.IntersectRay(kDownTheZAxis, point, nullptr, true));
    // Filled beforehand so that the test sees the old entries removed. The query returns true
    // without finding a candidate, so the list and not the result tells whether there are any.
    std::vector<int32_t> candidates{1, 2};
    EXPECT_TRUE(search.FindCandidateTriangles(CPoint<float>(0, 0, 0), candidates));
    EXPECT_TRUE(candidates.empty());
}

TEST(CMeshSearchBuildTest, ClearKeepsTheMeshLinkAndFindsNothingUntilRebuilt)
{
    CMesh mesh;
    MeshSearchTest::FillMesh(MeshSearchTest::MakeSphere(8), mesh);
    CMeshSearch search;
    search.Build(mesh);
    CPoint<float> point;
    ASSERT_TRUE(search.FindNearestHit(kDownTheZAxis, point));

    search.Clear();
    EXPECT_EQ(&mesh, search.GetMesh());
    EXPECT_FALSE(search.FindNearestHit(kDownTheZAxis, point));
    EXPECT_FALSE(search.IntersectRay(kDownTheZAxis, point, nullptr, false));
    std::vector<CMeshSearchHit> hits;
    EXPECT_FALSE(search.CollectHits(kDownTheZAxis, hits));
    std::vector<int32_t> candidates;
    EXPECT_TRUE(search.FindCandidateTriangles(CPoint<float>(0, 0, 1), candidates));
    EXPECT_TRUE(candidates.empty());

    search.Build(mesh);
    EXPECT_TRUE(search.FindNearestHit(kDownTheZAxis, point));
}

TEST(CMeshSearchBuildTest, RebuildFollowsTheNewMesh)
{
    CMesh small;
    MeshSearchTest::FillMesh(MeshSearchTest::MakeSphere(8, {}, 1.0f), small);
    CMesh large;
    MeshSearchTest::FillMesh(MeshSearchTest::MakeSphere(8, {}, 2.0f), large);
    CMeshSearch search;
    search.Build(small);
    search.Build(large);
    EXPECT_EQ(&large, search.GetMesh());
    CPoint<float> point;
    ASSERT_TRUE(search.FindNearestHit(kDownTheZAxis, point));
    EXPECT_NEAR(2.0f, point.z, 0.01f);
}

TEST(CMeshSearchBuildTest, MeshWithoutTrianglesFindsNothing)
{
    CMesh mesh;
    // Four vertices and no triangles: there is nothing to search, yet Build still links the mesh.
    mesh.Allocate(4, 0);
    CMeshSearch search;
    search.Build(mesh);
    EXPECT_EQ(&mesh, search.GetMesh());
    CPoint<float> point;
    EXPECT_FALSE(search.FindNearestHit(CRay<float>({0, 0, 1}, {0, 0, -1}), point));
    std::vector<int32_t> candidates;
    EXPECT_TRUE(search.FindCandidateTriangles(CPoint<float>(0, 0, 0), candidates));
    EXPECT_TRUE(candidates.empty());
}

// Triangles with an unset corner, and those using a vertex that is not finite, can never be hit; before
// they were left out, a single NaN vertex made every box of the tree NaN and no ray found anything.
TEST(CMeshSearchBuildTest, UnsetCornersAndNonFiniteVerticesAreLeftOut)
{
    TriangleSoup soup = MeshSearchTest::MakeSphere(12);
    const int sphereTriangles = static_cast<int>(soup.triangles.size());
    CMesh mesh;
    MeshSearchTest::FillMesh(soup, mesh);
    // Extra triangles across the sphere: one with no corners set, one with two of three.
    const int extra = sphereTriangles;
    const int vertexCount = mesh.GetVertexCount();
    // The extra triangles get the numbers after the sphere's, so a hit numbered extra or higher
    // would come from one of them. The second keeps its third corner unset.
    mesh.AddTriangle();
    TRI* partial = mesh.AddTriangle();
    partial->SetCorner(0, &mesh.GetKnot(0));
    partial->SetCorner(1, &mesh.GetKnot(vertexCount / 2));
    // One vertex of the sphere becomes NaN; the triangles around it must drop out, the rest stay.
    const int poisoned = 5;
    mesh.GetVertex(poisoned).x = std::numeric_limits<float>::quiet_NaN();
    // Triangle numbers in the soup and the mesh agree, so the set gathered from the soup's corners
    // can be checked against the numbers in the hits.
    std::set<int> aroundPoisoned;
    for (int i = 0; i < sphereTriangles; ++i)
        for (int corner : soup.triangles[i])
            if (corner == poisoned)
                aroundPoisoned.insert(i);

    // The reference has to see the same broken vertex as the mesh.
    soup.vertices[poisoned] = mesh.GetVertex(poisoned);
    CMeshSearch search;
    search.Build(mesh);
    int found = 0;
    for (const CRay<float>& line : LinesThroughSphere(300, 3))
    {
        std::vector<CMeshSearchHit> hits;
        search.CollectHits(line, hits);
        for (int triangle : UniqueTriangles(hits))
        {
            EXPECT_LT(triangle, extra);
            EXPECT_EQ(0u, aroundPoisoned.count(triangle));
        }
        // Every hit of the reference that avoids the dropped triangles is still found.
        const auto reference = MeshSearchTest::ReferenceHits(soup, line, 1e-4);
        const auto* certain = MeshSearchTest::NearestReferenceHit(reference, 1e-4);
        CPoint<float> point;
        // A line is checked only when its nearest reference hit is clear of the edges and not on a
        // dropped triangle; close to an edge, rounding may decide either way.
        if (certain != nullptr && aroundPoisoned.count(certain->triangle) == 0)
        {
            ASSERT_TRUE(search.FindNearestHit(line, point));
            ++found;
        }
    }
    // Without this, the test would pass even if no line reached the check above.
    EXPECT_GT(found, 100);
}

// Queries are const and keep their state on the caller's stack: threads casting rays and picking at the
// same time get exactly the answers of a single thread.
TEST(CMeshSearchBuildTest, ConcurrentQueriesGiveTheSerialAnswers)
{
    CMesh mesh;
    MeshSearchTest::FillMesh(MeshSearchTest::MakeSphere(16), mesh);
    CMeshSearch search;
    search.Build(mesh);
    const std::vector<CRay<float>> lines = LinesThroughSphere(2000, 9);

    struct Answer
    {
        bool nearestFound = false;
        CPoint<float> nearest;
        CVector<float> nearestNormal;
        bool projectedFound = false;
        CPoint<float> projected;
        bool picked = false;
        CPoint<float> pickedPoint;
        // Compares every member without tolerance, since the same query on the same data must
        // repeat exactly.
        bool operator==(const Answer&) const = default;
    };
    const CMatrix4x4 projection = MeshSearchTest::ViewProjection(64.0 / 48.0, 3.0);
    const CMatrix4x4 modelView;
    const std::array<int32_t, 4> viewport{0, 0, 64, 48};
    // The pixel (i % 64, i % 48) cycles over the viewport: i = 100 gives column 36, row 4.
    auto answer = [&](std::size_t i)
    {
        Answer a;
        a.nearestFound = search.FindNearestHit(lines[i], a.nearest, &a.nearestNormal);
        a.projectedFound = search.IntersectRay(lines[i], a.projected, nullptr, false);
        a.picked = search.PickAtPixel(static_cast<int32_t>(i % 64), static_cast<int32_t>(i % 48), modelView,
                                      projection, viewport, a.pickedPoint);
        return a;
    };
    std::vector<Answer> serial(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        serial[i] = answer(i);

    constexpr int kThreads = 4;
    // Sized before the threads start; each thread then writes only its own row, so no lock is
    // needed.
    std::vector<std::vector<Answer>> parallel(kThreads, std::vector<Answer>(lines.size()));
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k)
    {
        // k is captured by value because the loop changes it while the threads run.
        threads.emplace_back(
            [&, k]
            {
                // Each thread walks all lines from its own starting point, odd threads backwards.
                const std::size_t n = lines.size();
                for (std::size_t j = 0; j < n; ++j)
                {
                    const std::size_t step = (k % 2 == 0) ? j : n - 1 - j;
                    // Shifts the start by a quarter of the lines per thread and still visits each
                    // line once. With n = 2000, thread 1 goes 499, 498 and so on down, while
                    // thread 2 goes 1000, 1001 and so on up.
                    const std::size_t i = (step + k * n / kThreads) % n;
                    parallel[k][i] = answer(i);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    int picked = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        picked += serial[i].picked ? 1 : 0;
        for (int k = 0; k < kThreads; ++k)
            ASSERT_TRUE(serial[i] == parallel[k][i]) << "line " << i << " thread " << k;
    }
    EXPECT_GT(picked, 0);
}
