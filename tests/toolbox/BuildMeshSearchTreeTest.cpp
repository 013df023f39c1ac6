/*
 * Builds search trees over generated meshes and checks their shape: when a node splits, that no
 * triangle is lost, that leaves enclose their triangles, and that duplicated entries stay bounded.
 * Each test makes a TriangleSoup, BuildTree turns it into nodes plus one shared list of triangle
 * indices, and each leaf owns a run of that list given by firstTriangle and triangleCount. A
 * triangle that straddles a cut may be listed in several leaves, so the tests count distinct
 * indices separately from the list's length.
 */
#include "toolbox/BuildMeshSearchTree.h"

#include "MeshSearchTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>
#include <string>
#include <vector>

using MeshSearchTest::TriangleSoup;
using Toolbox::CPoint;

namespace
{

// The builder's two outputs kept together, since a leaf's firstTriangle only has meaning as an
// offset into leafTriangles.
struct Tree
{
    std::vector<CMeshSearchNode> nodes;
    std::vector<int32_t> leafTriangles;
};

std::vector<TRI> ToTriangles(const TriangleSoup& soup)
{
    // Corners are plain indices here; TRI::SetCorner needs knots, so the list is filled through a mesh.
    CMesh mesh;
    MeshSearchTest::FillMesh(soup, mesh);
    std::vector<TRI> triangles;
    for (int i = 0; i < mesh.GetTriangleCount(); ++i)
        triangles.push_back(mesh.GetTriangle(i));
    return triangles;
}

// Only the first count triangles are indexed, while the whole soup is still passed in. This lets a
// test hit an exact number, such as 500 of a grid's 520; count must not exceed the soup's
// triangles.
Tree BuildTree(const TriangleSoup& soup, std::size_t count)
{
    std::vector<int32_t> indices(count);
    std::iota(indices.begin(), indices.end(), 0);
    Tree tree;
    BuildMeshSearchTree(soup.vertices, ToTriangles(soup), indices, tree.nodes, tree.leafTriangles);
    return tree;
}

// The pointers refer into tree.nodes, so the tree has to outlive the result and its node list must
// not change meanwhile.
std::vector<const CMeshSearchNode*> Leaves(const Tree& tree)
{
    std::vector<const CMeshSearchNode*> leaves;
    for (const CMeshSearchNode& node : tree.nodes)
        if (node.IsLeaf())
            leaves.push_back(&node);
    return leaves;
}

// Fan of count thin triangles around the origin, all sharing vertex 0.
TriangleSoup MakeFan(int count)
{
    TriangleSoup soup;
    soup.vertices.emplace_back(0.0f, 0.0f, 0.0f);
    // Runs to count inclusive: the last rim vertex repeats the first one's position under its own
    // index, so triangle count - 1 can use i + 2 = count + 1 without wrapping round.
    for (int i = 0; i <= count; ++i)
    {
        const double angle = 2.0 * 3.14159265358979 * i / count;
        soup.vertices.emplace_back(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)),
                                   0.0f);
    }
    for (int i = 0; i < count; ++i)
        soup.triangles.push_back({0, i + 1, i + 2});
    return soup;
}

// A fine grid crossed by long slivers that each span the whole grid.
TriangleSoup MakeGridWithSlivers(int slivers)
{
    TriangleSoup soup = MeshSearchTest::MakeGrid(60, 60);
    for (int i = 0; i < slivers; ++i)
    {
        // Taken before the three vertices are added, so base, base + 1 and base + 2 are this
        // sliver's own corners.
        const int base = static_cast<int>(soup.vertices.size());
        // With 400 slivers they lie 0.15 apart and are 0.01 wide, so they do not overlap, yet a
        // cut across x goes through all of them.
        const float y = 60.0f * i / slivers;
        soup.vertices.emplace_back(0.0f, y, 1.0f);
        soup.vertices.emplace_back(60.0f, y, 1.0f);
        soup.vertices.emplace_back(60.0f, y + 0.01f, 1.0f);
        soup.triangles.push_back({base, base + 1, base + 2});
    }
    return soup;
}

} // namespace

TEST(BuildMeshSearchTreeTest, FiveHundredTrianglesMakeOneLeafAndOneMoreSplits)
{
    const TriangleSoup grid = MeshSearchTest::MakeGrid(26, 10); // 520 triangles
    const Tree single = BuildTree(grid, 500);
    ASSERT_EQ(1u, single.nodes.size());
    EXPECT_EQ(500u, single.nodes[0].triangleCount);
    EXPECT_EQ(500u, single.leafTriangles.size());

    const Tree split = BuildTree(grid, 501);
    // The root and its two children: 501 triangles need a single split.
    ASSERT_EQ(3u, split.nodes.size());
    EXPECT_FALSE(split.nodes[0].IsLeaf());
    EXPECT_EQ(0u, split.nodes[0].triangleCount);
    // Not an equality, because a triangle on the cut is stored on both sides.
    EXPECT_GE(split.leafTriangles.size(), 501u);
}

TEST(BuildMeshSearchTreeTest, LeavesHoldEveryTriangleInsideTheirBoxes)
{
    const struct
    {
        const char* name;
        TriangleSoup soup;
    } meshes[] = {{"Sphere", MeshSearchTest::MakeSphere(32)},
                  {"Grid", MeshSearchTest::MakeGrid(120, 90)},
                  // Large enough for the top three levels to be built on several threads.
                  {"LargeGrid", MeshSearchTest::MakeGrid(300, 300)}};
    for (const auto& mesh : meshes)
    {
        SCOPED_TRACE(mesh.name);
        const std::size_t count = mesh.soup.triangles.size();
        const Tree tree = BuildTree(mesh.soup, count);
        // A set, so a triangle held by several leaves counts once and the comparison with count
        // below shows that none is missing.
        std::set<int32_t> stored;
        for (const CMeshSearchNode* leaf : Leaves(tree))
        {
            EXPECT_LE(leaf->triangleCount, kMeshSearchLeafTriangles);
            for (std::size_t i = 0; i < leaf->triangleCount; ++i)
            {
                const int32_t triangle = tree.leafTriangles[leaf->firstTriangle + i];
                stored.insert(triangle);
                for (int corner : mesh.soup.triangles[triangle])
                    EXPECT_TRUE(leaf->ContainsPoint(mesh.soup.vertices[corner])) << "triangle " << triangle;
            }
        }
        EXPECT_EQ(count, stored.size());
        // Few triangles straddle the cuts of a well-spread mesh.
        EXPECT_LT(tree.leafTriangles.size(), count + count / 4);
        for (std::size_t n = 0; n < tree.nodes.size(); ++n)
        {
            const CMeshSearchNode& node = tree.nodes[n];
            if (node.IsLeaf())
                continue;
            EXPECT_EQ(0u, node.triangleCount);
            // Children come after their parent in the list, so a walk down the tree always moves
            // forward and cannot loop.
            EXPECT_GT(node.firstChild, static_cast<int32_t>(n));
            EXPECT_GT(node.secondChild, static_cast<int32_t>(n));
        }
    }
}

TEST(BuildMeshSearchTreeTest, EmptyListGivesRootLeafAtOrigin)
{
    // The grid has triangles but none is indexed, so the root's box must not be derived from the
    // vertices.
    const Tree tree = BuildTree(MeshSearchTest::MakeGrid(2, 2), 0);
    ASSERT_EQ(1u, tree.nodes.size());
    const CMeshSearchNode& root = tree.nodes[0];
    EXPECT_TRUE(root.IsLeaf());
    EXPECT_EQ(0u, root.triangleCount);
    EXPECT_EQ(CPoint<float>(0, 0, 0), root.centre);
    EXPECT_EQ(Toolbox::CVector<float>(1, 0, 0), root.axes[0]);
    for (float extent : root.extents)
        EXPECT_EQ(0.0f, extent);
    EXPECT_TRUE(tree.leafTriangles.empty());
}

// Triangles that straddle every cut would be copied into both children at every level; the build stops
// splitting where that no longer pays, so the stored lists stay a small multiple of the triangle count.
TEST(BuildMeshSearchTreeTest, StraddlingTrianglesDoNotMultiplyTheLists)
{
    const struct
    {
        const char* name;
        TriangleSoup soup;
    } meshes[] = {{"Fan", MakeFan(20000)}, {"GridWithSlivers", MakeGridWithSlivers(400)}};
    for (const auto& mesh : meshes)
    {
        SCOPED_TRACE(mesh.name);
        const std::size_t count = mesh.soup.triangles.size();
        const Tree tree = BuildTree(mesh.soup, count);
        std::set<int32_t> stored(tree.leafTriangles.begin(), tree.leafTriangles.end());
        // Stopping early must not drop anything: each triangle is still in at least one leaf.
        EXPECT_EQ(count, stored.size());
        // For the fan of 20000 triangles this allows fewer than 80000 entries. Leaf size is not
        // checked here, since a leaf may stay large where splitting stops.
        EXPECT_LT(tree.leafTriangles.size(), 4 * count);
    }
}
