/*
 * Checks how a mesh is divided and joined: growing a vertex selection until the surface bends too
 * far, finding connected components, extracting the largest one and merging several meshes.
 * Components are compared with a slow reference in this file, including the order of triangles
 * inside each one. The growing tests call Update on the mesh first. Many outputs are filled with
 * stale content beforehand, so that a result which is added to instead of replaced shows up.
 */
#include "toolbox/CMesh.h"

#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

using MeshFixtures::Corners;
using MeshFixtures::ValidityReport;
using Point = Toolbox::CPoint<float>;

namespace
{

std::set<int> AllBelow(int count)
{
    std::set<int> all;
    for (int i = 0; i < count; ++i)
        all.insert(i);
    return all;
}

// Components by literal relabelling: every triangle of the higher label's chain gets the lower label and the
// chain is appended to the lower one's. Quadratic, but plainly right.
std::vector<std::vector<int>> ReferenceComponents(const CMesh& mesh)
{
    const int count = mesh.GetTriangleCount();
    std::vector<int> label(count);
    std::map<int, std::vector<int>> chains;
    for (int t = 0; t < count; ++t)
    {
        // Unset triangles get a label too but no chain, so they never appear in a component.
        label[t] = t;
        if (mesh.IsTriangleSet(t))
            chains[t] = {t};
    }
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        std::vector<int> list;
        for (const int t : mesh.GetKnot(v).GetTriangleList())
            if (mesh.IsTriangleSet(t))
                list.push_back(t);
        for (std::size_t k = 1; k < list.size(); ++k)
        {
            // Read again on each pass, since the union before may have lowered it. Example:
            // triangles 3 and 5 meet here, 3 still has label 3 and 5 already has label 1 with
            // chain {1, 5}. Then lo is 1, hi is 3, and the chain becomes {1, 5, 3}, which is not
            // sorted.
            const int a = label[list[0]];
            const int b = label[list[k]];
            if (a == b)
                continue;
            const int lo = std::min(a, b);
            const int hi = std::max(a, b);
            for (const int t : chains[hi])
                label[t] = lo;
            chains[lo].insert(chains[lo].end(), chains[hi].begin(), chains[hi].end());
            chains.erase(hi);
        }
    }
    // The lower label wins each union, so a chain's key is its lowest triangle, and the map's
    // order lists the components by that triangle.
    std::vector<std::vector<int>> components;
    for (const auto& entry : chains)
        components.push_back(entry.second);
    return components;
}

// A strip of 2n triangles whose indices run against the vertex order, so that every union relabels
// the growing component in the quadratic reference.
CMesh ReversedStrip(int n)
{
    // Column i has vertex 2i at the bottom and 2i + 1 at the top.
    std::vector<Point> positions;
    for (int i = 0; i <= n; ++i)
    {
        positions.emplace_back(float(i), 0.0f, 0.0f);
        positions.emplace_back(float(i), 1.0f, 0.0f);
    }
    std::vector<Corners> triangles;
    // Counting down gives the first triangles the highest vertices: for n = 40, triangle 0 has
    // corners 78, 80 and 81, while vertex 0 belongs to the last two triangles.
    for (int i = n - 1; i >= 0; --i)
    {
        triangles.push_back({2 * i, 2 * i + 2, 2 * i + 3});
        triangles.push_back({2 * i, 2 * i + 3, 2 * i + 1});
    }
    return MeshFixtures::MakeMesh(positions, triangles);
}

// An n x n grid whose triangles are stored in a scrambled order, so that chains interleave.
CMesh ScrambledGrid(int n)
{
    const CMesh grid = MeshFixtures::FlatGrid(n);
    const int count = grid.GetTriangleCount();
    std::vector<Corners> triangles(count);
    for (int j = 0; j < count; ++j)
    {
        // 37 is prime, so each triangle is taken exactly once unless count is a multiple of 37.
        // With 128 triangles, j = 3 takes 111 and j = 4 takes 148 - 128 = 20.
        const TRI& source = grid.GetTriangle((j * 37) % count);
        triangles[j] = {source.GetVertex(0), source.GetVertex(1), source.GetVertex(2)};
    }
    std::vector<Point> positions(grid.GetVertices());
    return MeshFixtures::MakeMesh(positions, triangles);
}

} // namespace

TEST(CMeshRegionsTest, GrowSelectionByAngleStopsAtAFold)
{
    const int n = 8;
    const int fold = n / 2;
    CMesh folded = MeshFixtures::FoldedGrid(n);
    folded.Update(CProgressManager());
    // The columns left of the fold, without the fold column itself, which the small angles must
    // not enter.
    std::set<int> leftFace;
    for (int v = 0; v < n * n; ++v)
        if (v % n < fold)
            leftFace.insert(v);
    struct Case
    {
        const char* name;
        int seed;
        float angleDeg;
        std::set<int> expected;
    };
    // The seed 3 * n is the first vertex of row 3, on the left face. The last case uses n * n, one
    // past the last vertex, and must give an empty region.
    const Case cases[] = {{"FiveDegrees", 3 * n, 5.0f, leftFace},
                          {"ZeroDegreesAcceptsEqualNormals", 3 * n, 0.0f, leftFace},
                          {"HalfTurnTakesTheConnectedPart", 3 * n, 180.0f, AllBelow(n * n)},
                          {"SeedOutOfRange", n * n, 180.0f, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The stale -7 must be gone afterwards, even when the seed is out of range.
        std::set<int> region = {-7};
        folded.GrowSelectionByAngle(c.seed, region, c.angleDeg);
        EXPECT_EQ(c.expected, region);
    }
}

TEST(CMeshRegionsTest, GrowSelectionIgnoresLooseVerticesAndUnsetTriangles)
{
    CMesh loose = MeshFixtures::TriangleWithLooseVertex();
    loose.Update(CProgressManager());
    std::set<int> region;
    // Vertex 3 has no triangle to grow over, so the region is the seed alone.
    loose.GrowSelectionByAngle(3, region, 90.0f);
    EXPECT_EQ(std::set<int>{3}, region);

    CMesh grid = MeshFixtures::GridWithUnsetCornerTriangle();
    grid.Update(CProgressManager());
    grid.GrowSelectionByAngle(6, region, 180.0f);
    EXPECT_EQ(AllBelow(9), region) << "vertex 9 hangs on the unset triangle only";
}

TEST(CMeshRegionsTest, ComponentsConnectThroughSharedVertices)
{
    struct Case
    {
        const char* name;
        CMesh mesh;
        std::vector<std::vector<int>> expected;
    };
    // The expected numbers are triangle indices, and their order counts. The two triangles of the
    // bow tie share vertex 0 but no edge, and still form one component.
    const Case cases[] = {{"TwoDisjointTriangles", MeshFixtures::TwoDisjointTriangles(), {{0}, {1}}},
                          {"BowTieTouchingAtOneVertex",
                           MeshFixtures::MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                                                  {{0, 1, 2}, {0, 3, 4}}),
                           {{0, 1}}},
                          {"UnsetTriangleBelongsToNone",
                           MeshFixtures::GridWithUnsetCornerTriangle(),
                           {{0, 1, 2, 3, 4, 5, 6, 7}}},
                          {"NoTriangles", MeshFixtures::MakeMesh({{0, 0, 0}}, {}), {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<int>> components = {{99}};
        c.mesh.FindConnectedComponents(components);
        EXPECT_EQ(c.expected, components);
    }
}

// Compares whole chains, not just their members, so a change in the order in which unions append
// triangles fails here.
TEST(CMeshRegionsTest, ComponentChainsFollowMergeOrder)
{
    const CMesh meshes[] = {ReversedStrip(40), ScrambledGrid(9), MeshFixtures::GridWithUnsetCornerTriangle(),
                            MeshFixtures::TwoDisjointTriangles(), MeshFixtures::Octahedron()};
    for (const CMesh& mesh : meshes)
    {
        SCOPED_TRACE(testing::Message() << mesh.GetTriangleCount() << " triangles");
        std::vector<std::vector<int>> components;
        mesh.FindConnectedComponents(components);
        EXPECT_EQ(ReferenceComponents(mesh), components);
    }
    // Guards the fixture: if its chain came out sorted, the comparison above could not tell merge
    // order from plain ascending order.
    std::vector<std::vector<int>> scrambled;
    ScrambledGrid(9).FindConnectedComponents(scrambled);
    ASSERT_EQ(1u, scrambled.size());
    EXPECT_FALSE(std::is_sorted(scrambled[0].begin(), scrambled[0].end()))
        << "the fixture must interleave chains";
}

TEST(CMeshRegionsTest, ExtractLargestComponentCopiesItRenumbered)
{
    // Triangle 0 alone, then the two triangles of a square that share an edge; vertex 7 is loose.
    CMesh mesh = MeshFixtures::MakeMesh(
        {{9, 9, 9}, {8, 9, 9}, {9, 8, 9}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}},
        {{0, 1, 2}, {5, 3, 4}, {3, 5, 6}});
    mesh.SetColored(true);
    // Marks each vertex with its old index, so that the check after renumbering can tell which
    // colour travelled with which vertex. The largest value, 70, fits a byte.
    for (int i = 0; i < 8; ++i)
        mesh.GetVertexColor(i)[1] = static_cast<std::uint8_t>(10 * i);
    CMesh largest(0x07);
    mesh.ExtractLargestComponent(largest);
    ASSERT_EQ(4, largest.GetVertexCount());
    ASSERT_EQ(2, largest.GetTriangleCount());
    // Numbered in order of first use: 5, 3, 4, 6.
    const int original[4] = {5, 3, 4, 6};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(mesh.GetVertex(original[i]), largest.GetVertex(i));
        EXPECT_EQ(10 * original[i], largest.GetVertexColor(i)[1]);
    }
    // Old corners 3, 5, 6 become 1, 0, 3 under the numbering above.
    EXPECT_EQ(1, largest.GetTriangle(1).GetVertex(0));
    EXPECT_EQ(3, largest.GetTriangle(1).GetVertex(2));
    EXPECT_TRUE(largest.IsColored());
    // The bits of 0x07 given at construction are still set after the extraction.
    EXPECT_EQ(0x37, largest.GetEnabledUpdateFlags());
    EXPECT_TRUE(largest.IsValid()) << ValidityReport(largest);

    // Source and target are one object, so the component must be read before the target is
    // overwritten.
    mesh.ExtractLargestComponent(mesh);
    EXPECT_EQ(4, mesh.GetVertexCount()) << "a mesh may extract into itself";
    EXPECT_TRUE(mesh.IsValid()) << ValidityReport(mesh);
}

TEST(CMeshRegionsTest, ExtractLargestComponentTieAndEmptyCases)
{
    // Starts out filled, so vertices or triangles left over from the tetrahedron would show in the
    // counts.
    CMesh out = MeshFixtures::Tetrahedron();
    MeshFixtures::TwoDisjointTriangles().ExtractLargestComponent(out);
    ASSERT_EQ(3, out.GetVertexCount());
    EXPECT_EQ(Point(0, 0, 0), out.GetVertex(0)) << "of equal components the earliest wins";

    // Without triangles there is no component, so even the single vertex is not copied and the
    // earlier content of out is dropped.
    MeshFixtures::MakeMesh({{0, 0, 0}}, {}).ExtractLargestComponent(out);
    EXPECT_EQ(0, out.GetVertexCount());
    EXPECT_EQ(0, out.GetTriangleCount());
    EXPECT_TRUE(out.IsValid()) << ValidityReport(out);
}

TEST(CMeshRegionsTest, MergeConcatenatesAndKeepsPartsSeparate)
{
    CMesh part = MeshFixtures::Tetrahedron();
    part.Update(CProgressManager());
    part.GetVertexColor(3)[2] = 77;
    CMesh merged;
    // The null entry is skipped and takes no room: the second copy starts at vertex 4 and triangle
    // 4, so its vertex 2 is merged vertex 6 and its vertex 3 is merged vertex 7.
    EXPECT_TRUE(merged.Merge({&part, nullptr, &part}));
    EXPECT_EQ(8, merged.GetVertexCount());
    EXPECT_EQ(8, merged.GetTriangleCount());
    EXPECT_EQ(part.GetVertex(2), merged.GetVertex(6));
    EXPECT_EQ(part.GetVertexNormal(2), merged.GetVertexNormal(6));
    EXPECT_EQ(77, merged.GetVertexColor(7)[2]);
    // Triangle 5 is triangle 1 of the second copy. Its first corner must be 4, which is corner 0
    // plus the offset of 4 vertices.
    EXPECT_EQ(6, merged.GetTriangle(5).GetVertex(0) + 2) << "corners shift by the vertex offset";
    EXPECT_TRUE(merged.IsColored());
    EXPECT_TRUE(merged.IsValid()) << ValidityReport(merged);
    std::vector<std::vector<int>> components;
    merged.FindConnectedComponents(components);
    EXPECT_EQ(1u, components.size()) << "the parts lie at one position, which joins them as a surface";

    // The target is also a source here: its 8 vertices must be read before they are replaced, and
    // 4 more follow.
    EXPECT_TRUE(merged.Merge({&merged, &part}));
    EXPECT_EQ(12, merged.GetVertexCount()) << "this mesh may be listed";
    EXPECT_TRUE(merged.IsValid()) << ValidityReport(merged);

    // A list with nothing but null still succeeds and leaves the mesh empty.
    EXPECT_TRUE(merged.Merge({nullptr}));
    EXPECT_EQ(0, merged.GetVertexCount());
    EXPECT_TRUE(merged.IsValid()) << ValidityReport(merged);
}

// The unset triangle keeps its place at index 8 and counts among the nine, so merging does not
// close gaps in the triangle numbering.
TEST(CMeshRegionsTest, MergeLeavesUnsetTrianglesUnset)
{
    const CMesh grid = MeshFixtures::GridWithUnsetCornerTriangle();
    CMesh merged;
    merged.Merge({const_cast<CMesh*>(&grid)});
    EXPECT_EQ(9, merged.GetTriangleCount());
    EXPECT_FALSE(merged.IsTriangleSet(8));
    EXPECT_TRUE(merged.IsValid()) << ValidityReport(merged);
}
