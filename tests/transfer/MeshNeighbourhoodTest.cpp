/*
 * Neighbour sets, ring collection, mean edge length, widened vertex arrays, surface anchors and
 * landmark name lookup are checked against hand-worked values or slower searches written here.
 * EdgeDistances builds on GetNeighbourSet, which has its own test first, and then serves as the
 * reference for which vertices the ring collector finds. A second walk over the triangle lists
 * fixes the order in which it finds them. Anchors are compared with a search over every triangle,
 * and their weights must rebuild their position.
 */
#include "transfer/AverageEdgeLength.h"
#include "transfer/CollectRingNeighbours.h"
#include "transfer/FindLandmarkByName.h"
#include "transfer/LandmarkAnchor.h"
#include "transfer/VertexArrays.h"

#include "TransferTestBunny.h"
#include "TransferTestMeshes.h"
#include "bench/OpenMeshConversion.h"
#include "toolbox/ClosestPointOnTriangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

namespace
{

// Edge distances from start by a breadth-first search over the neighbour sets (-1 when unreachable).
std::vector<int> EdgeDistances(const CMesh& mesh, int start)
{
    // The depth also marks a vertex as visited: -1 means not reached yet, so each vertex enters
    // the queue at most once.
    std::vector<int> depth(static_cast<std::size_t>(mesh.GetVertexCount()), -1);
    std::deque<int> queue{start};
    depth[static_cast<std::size_t>(start)] = 0;
    std::set<int> neighbours;
    while (!queue.empty())
    {
        const int u = queue.front();
        queue.pop_front();
        // With false the set is emptied first, so one set can serve every vertex of the search.
        mesh.GetNeighbourSet(u, neighbours, false);
        for (const int w : neighbours)
            if (depth[static_cast<std::size_t>(w)] < 0)
            {
                depth[static_cast<std::size_t>(w)] = depth[static_cast<std::size_t>(u)] + 1;
                queue.push_back(w);
            }
    }
    return depth;
}

TEST(MeshNeighbourSetTest, CollectsTheOneRing)
{
    const CMesh mesh = MakeOctahedron();
    // The planted 99 must be gone after the first call, which does not keep earlier contents.
    std::set<int> neighbours{99};
    EXPECT_TRUE(mesh.GetNeighbourSet(4, neighbours, false));
    EXPECT_EQ(neighbours, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(mesh.GetNeighbourSet(5, neighbours, true));
    EXPECT_EQ(neighbours, (std::set<int>{0, 1, 2, 3}));
    mesh.GetNeighbourSet(0, neighbours, true);
    EXPECT_EQ(neighbours, (std::set<int>{0, 1, 2, 3, 4, 5})); // keep: 0 stays from before
    // The octahedron's vertices run from 0 to 5, so -1 and 6 are the nearest indices outside. A
    // refused index leaves the caller's set as it was.
    for (const int bad : {-1, 6})
    {
        std::set<int> untouched{7};
        EXPECT_FALSE(mesh.GetNeighbourSet(bad, untouched, false));
        EXPECT_EQ(untouched, std::set<int>{7});
    }
    // Vertex 3 belongs to no triangle. The call returns false as for a bad index, but here the set
    // is emptied.
    const CMesh lonely = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}});
    EXPECT_FALSE(lonely.GetNeighbourSet(3, neighbours, false));
    EXPECT_TRUE(neighbours.empty());
}

TEST(CollectRingNeighboursTest, MatchesBreadthFirstDepth)
{
    const CMesh mesh = MakeGridMesh(15, 1.0f);
    // One collector serves all starts and ring counts, so marks left over from an earlier walk
    // would show as missing vertices.
    RingNeighbourCollector collector(mesh);
    for (const int start : {0, 7 * 15 + 7, 14})
    {
        const std::vector<int> depth = EdgeDistances(mesh, start);
        for (const int rings : {0, 1, 3, 10})
        {
            std::vector<int> found;
            collector.Collect(rings, start, found);
            // The ring count is one less than the greatest edge distance: 0 rings gives the direct
            // neighbours, 3 gives distances 1 to 4. The start itself, at distance 0, is left out.
            std::vector<int> expected;
            for (int v = 0; v < mesh.GetVertexCount(); ++v)
                if (depth[static_cast<std::size_t>(v)] >= 1 &&
                    depth[static_cast<std::size_t>(v)] <= rings + 1)
                    expected.push_back(v);
            std::vector<int> sorted = found;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, expected) << start << ' ' << rings;
            // Discovery order: edge distances never decrease along the list.
            for (std::size_t i = 1; i < found.size(); ++i)
                EXPECT_LE(depth[static_cast<std::size_t>(found[i - 1])],
                          depth[static_cast<std::size_t>(found[i])]);
            std::vector<int> single;
            // The one-off function must give the same list in the same order, hence the comparison
            // with the unsorted result.
            CollectRingNeighbours(rings, start, mesh, single);
            EXPECT_EQ(single, found);
        }
    }
    std::vector<int> none{1};
    // The vertex count is the first index past the end; the output list must still be emptied of
    // its old entry.
    collector.Collect(2, mesh.GetVertexCount(), none);
    EXPECT_TRUE(none.empty());
}

// The walk's order is what the passes sum in: the corners of each incident triangle in turn, on a real
// scan's triangle order, for a collector and for a copy walking beside it.
TEST(CollectRingNeighboursTest, WalksTheTrianglesCornersInOrder)
{
    const CMesh bunny = TransferTestBunny::Load();
    ASSERT_GT(bunny.GetVertexCount(), 1000);
    const auto walk = [&](int rings, int start)
    {
        std::vector<int> found, depth(static_cast<std::size_t>(bunny.GetVertexCount()), -1);
        std::deque<int> queue{start};
        depth[static_cast<std::size_t>(start)] = 0;
        // The queue holds vertices in order of depth, so the walk can stop at the first one deeper
        // than rings. Vertices at depth rings + 1 are therefore found but not expanded.
        while (!queue.empty() && depth[static_cast<std::size_t>(queue.front())] <= rings)
        {
            const int u = queue.front();
            queue.pop_front();
            for (const int t : bunny.GetKnot(u).GetTriangleList())
                for (int c = 0; c < 3; ++c)
                {
                    const int w = bunny.GetTriangle(t).GetVertex(c);
                    if (depth[static_cast<std::size_t>(w)] < 0)
                    {
                        depth[static_cast<std::size_t>(w)] = depth[static_cast<std::size_t>(u)] + 1;
                        queue.push_back(w);
                        found.push_back(w);
                    }
                }
        }
        return found;
    };
    RingNeighbourCollector collector(bunny);
    // The copy is used in turn with the original, so the two must not disturb each other's marks.
    RingNeighbourCollector beside(collector);
    std::vector<int> found, other;
    for (const int start : {0, 911, 1838})
        for (const int rings : {0, 5, 10})
        {
            collector.Collect(rings, start, found);
            beside.Collect(rings, start, other);
            EXPECT_EQ(found, walk(rings, start)) << start << ' ' << rings;
            EXPECT_EQ(other, found);
        }
}

TEST(AverageEdgeLengthTest, MeanOverEdges)
{
    // A 4 x 4 grid of spacing 2: 24 axis edges of 2 and 9 diagonals of 2 sqrt 2.
    const CMesh grid = MakeGridMesh(4, 2.0f);
    // Each edge counts once, giving about 2.226. Averaging over triangle sides would count the
    // inner edges twice and give about 2.276.
    EXPECT_NEAR(AverageEdgeLength(grid), (24 * 2.0 + 9 * 2.0 * std::sqrt(2.0)) / 33.0, 1e-6);
    EXPECT_NEAR(AverageEdgeLength(MakeOctahedron()), std::sqrt(2.0), 1e-6);
    // A mesh without edges gives 0 instead of a division by zero.
    EXPECT_EQ(AverageEdgeLength(CMesh()), 0.0f);
}

TEST(VertexArraysTest, WidensPositionsAndNormals)
{
    VertexArrays arrays;
    arrays.FromMesh(CMesh());
    EXPECT_EQ(arrays.count, 0);
    EXPECT_TRUE(arrays.positions.empty());
    const CMesh mesh = MakeGridMesh(2, 0.1f);
    arrays.FromMesh(mesh);
    ASSERT_EQ(arrays.count, 4);
    ASSERT_EQ(arrays.positions.size(), 12u);
    // Coordinates lie flat as x, y, z per vertex, so index 3 is the x of vertex 1. The expected
    // value is the widened float, which differs from the double 0.1.
    EXPECT_EQ(arrays.positions[3], static_cast<double>(0.1f));
    EXPECT_EQ(arrays.normals[2], 1.0);
}

TEST(AnchorTransferPointsTest, AnchorsOnTheSurfaceWithWeights)
{
    const CMesh grid = MakeGridMesh(5, 1.0f, [](float x, float y) { return 0.1f * x * y; });
    std::vector<LandmarkAnchor> anchors;
    // The points are vertex 12 itself, one above the inside of the sheet, and one beyond the
    // corner at vertex 0, whose nearest surface point is that corner.
    const std::vector<Toolbox::CPoint<float>> points{grid.GetVertex(12), {1.3f, 2.6f, 5.0f}, {-3, -3, 0}};
    AnchorTransferPoints(grid, points, anchors);
    ASSERT_EQ(anchors.size(), 3u);
    // On a vertex: a triangle of its ring, weight 1 at that corner.
    const LandmarkAnchor& onVertex = anchors[0];
    EXPECT_EQ(onVertex.nearestVertex, 12);
    // Several triangles meet at vertex 12 and any of them is a right answer, so the weight is
    // looked up by corner index.
    const TRI& tri = grid.GetTriangle(onVertex.triangle);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(onVertex.weights[c], tri.GetVertex(c) == 12 ? 1.0f : 0.0f, 1e-6f);
    // Every anchor's weights rebuild its position from its triangle's corners.
    for (const LandmarkAnchor& anchor : anchors)
    {
        const TRI& t = grid.GetTriangle(anchor.triangle);
        Toolbox::CPoint<float> rebuilt(0, 0, 0);
        for (int c = 0; c < 3; ++c)
            rebuilt += Toolbox::CVector<float>(grid.GetVertex(t.GetVertex(c))) * anchor.weights[c];
        EXPECT_NEAR((rebuilt - anchor.position).Length(), 0.0f, 1e-5f);
    }
    EXPECT_EQ(anchors[2].nearestVertex, 0);
    EXPECT_NEAR((anchors[2].position - grid.GetVertex(0)).Length(), 0.0f, 1e-6f);

    // No points must also clear the three anchors left from the call before.
    AnchorTransferPoints(grid, {}, anchors);
    EXPECT_TRUE(anchors.empty());
}

// A real scan with holes in its base, refined once, the holes capped by fans of long thin triangles: every anchor is the
// nearest point of the whole surface (the test's own search over every triangle), for points beside
// the scan, above the caps and far off, and its weights rebuild it from its triangle.
TEST(AnchorTransferPointsTest, AnchorsOnACappedScanAreTheNearestSurfacePoints)
{
    int holes = 0;
    const CMesh open = LoopSubdivided(TransferTestBunny::WithBaseHoles(TransferTestBunny::Load()), 1);
    const CMesh scan = TransferTestBunny::CappedByFans(open, holes);
    ASSERT_EQ(5, holes);
    std::vector<Toolbox::CPoint<float>> points;
    // The factor i % 11 - 5 runs from -5 to 5, so the points lie up to 0.01 along the normal on
    // either side of the surface, some exactly on it. For i = 37 it is -1, an offset of -0.002.
    for (int i = 0; i < scan.GetVertexCount(); i += 37)
        points.push_back(scan.GetVertex(i) + scan.GetVertexNormal(i) * (0.002f * float(i % 11 - 5)));
    // The loop relies on the cap triangles being appended after those of the open scan, so they
    // start at its triangle count. Every third one gives a point shifted a little from its
    // centroid.
    for (int t = open.GetTriangleCount(); t < scan.GetTriangleCount(); t += 3)
    {
        const TRI& tri = scan.GetTriangle(t);
        const Toolbox::CPoint<float>& a = scan.GetVertex(tri.GetVertex(0));
        const Toolbox::CPoint<float>& b = scan.GetVertex(tri.GetVertex(1));
        const Toolbox::CPoint<float>& c = scan.GetVertex(tri.GetVertex(2));
        points.emplace_back((a.x + b.x + c.x) / 3 + 0.01f, (a.y + b.y + c.y) / 3 - 0.03f, (a.z + b.z + c.z) / 3 + 0.02f);
    }
    points.push_back({20, -10, 5});
    std::vector<LandmarkAnchor> anchors;
    AnchorTransferPoints(scan, points, anchors);
    ASSERT_EQ(points.size(), anchors.size());
    // The tolerance follows the mean edge length, so it keeps its meaning if the scan's scale
    // changes.
    const float tolerance = 1e-6f * AverageEdgeLength(scan);
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        float nearest = INFINITY;
        for (int t = 0; t < scan.GetTriangleCount(); ++t)
        {
            const TRI& tri = scan.GetTriangle(t);
            // Only the distance is kept, since a point may be equally near to several triangles
            // and the anchor may name any of them.
            nearest = std::min(nearest, (ClosestPointOnTriangle(points[k], scan.GetVertex(tri.GetVertex(0)),
                                                                scan.GetVertex(tri.GetVertex(1)),
                                                                scan.GetVertex(tri.GetVertex(2))) -
                                         points[k])
                                            .Length());
        }
        const LandmarkAnchor& anchor = anchors[k];
        // A negative triangle index must end the test here, before it is used to fetch corners
        // below.
        ASSERT_GE(anchor.triangle, 0) << k;
        EXPECT_NEAR((anchor.position - points[k]).Length(), nearest, tolerance) << "point " << k;
        const TRI& tri = scan.GetTriangle(anchor.triangle);
        Toolbox::CPoint<float> rebuilt(0, 0, 0);
        for (int c = 0; c < 3; ++c)
            rebuilt += Toolbox::CVector<float>(scan.GetVertex(tri.GetVertex(c))) * anchor.weights[c];
        EXPECT_NEAR((rebuilt - anchor.position).Length(), 0.0f, 1e-4f) << "point " << k;
    }
}

TEST(FindLandmarkByNameTest, EqualOrNamePlusBlankAtTheStart)
{
    // A point matches when its name equals the wanted one or continues it with a blank. The wanted
    // name may hold blanks itself: "a b" matches "a b c", which comparing first words alone would
    // miss.
    const struct
    {
        const char* pointName;
        const char* name;
        bool matches;
    } cases[] = {
        {"12 tip", "12", true}, {"12", "12", true},   {"", "", true},         {"12", "1", false},
        {"21 tip", "1", false}, {"1 2", "1 2", true}, {"12tip", "12", false}, {"12", "12 tip", false},
        {"a b c", "a b", true}, {" 1", "1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LandmarkNameMatches(c.pointName, c.name), c.matches) << c.pointName << '|' << c.name;

    std::vector<TessorelPlugin::POINT> points(3);
    points[0].name = "21 tip";
    points[1].name = "1 base";
    points[2].name = "1";
    const auto* end = points.data() + points.size();
    // The first match in the array wins, even though the later "1" is an exact one. "21 tip" is
    // passed over because the name must stand at the start.
    EXPECT_EQ(FindLandmarkByName(points.data(), end, "1"), points.data() + 1);
    // The end pointer means not found: in "21 tip" the 2 is followed by a digit, not a blank.
    EXPECT_EQ(FindLandmarkByName(points.data(), end, "2"), end);
    EXPECT_EQ(FindLandmarkByName(points.data(), end, "21"), points.data());
}

} // namespace
