// Ancestor weights: the worked examples, the tree passes against the dense form on random trees, rows
// summing to 1, singular covariances, node weights; and the colour ramp.

#include "trees/CEvolutionaryTree.h"
#include "trees/ColorRamp.h"
#include "trees/TreeWeights.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace
{

// A tree from (parent index, branch length, model) triples; node 0 is the root.
struct CEdge
{
    // Position in the list of nodes made so far: 0 is the root and k is the node of the k-th edge,
    // so an edge may name only a parent that comes before it.
    int parent;
    float length;
    const char* model;
};

// Builds the nodes in list order, with ids mapping a list position to the id AddNode gave it. A
// branch length is stored only as a time difference: an edge of length 3 under the root puts its
// node at 1000 - 3 = 997.
CEvolutionaryTree MakeTree(const std::vector<CEdge>& edges)
{
    CEvolutionaryTree tree;
    tree.DeleteSubtree(2);
    // Times run downwards from the root, so the start must exceed the longest path. The random
    // trees have at most 64 edges of at most 5.05 each, about 323 in all, which keeps their times
    // above zero.
    tree.SetTime(0, 1000.0f);
    std::vector<int> ids{0};
    for (const CEdge& edge : edges)
    {
        const int id = tree.AddNode(ids[std::size_t(edge.parent)]);
        tree.SetTime(id, tree.GetTime(ids[std::size_t(edge.parent)]) - edge.length);
        // Depth follows the time set (SetTime moves depth opposite to time).
        tree.SetModel(id, edge.model);
        ids.push_back(id);
    }
    return tree;
}

// Results of one computation. Columns of every matrix and the entries of root follow the order of
// leaves, and rows of a and ancestorWeights follow ancestors, so two results can be compared index
// by index only if their lists have the same order.
struct CWeights
{
    std::vector<int> leaves, ancestors;
    // c holds the path length from the root shared by two leaves, with a leaf's own depth on the
    // diagonal; a holds the same for an ancestor and a leaf. Passes fills neither of them.
    MathMatrixBase<double> c, a, ancestorWeights;
    std::vector<double> root;
};

// Reference result from the full matrices. The ancestor step needs the root weights, and && skips
// it when the covariance is refused.
bool Dense(const CEvolutionaryTree& tree, CWeights& out)
{
    tree.BuildSharedPathMatrices(out.c, out.a, out.leaves, out.ancestors);
    return ComputeRootWeights(out.leaves, out.c, out.root) &&
           ComputeAncestorWeights(out.c, out.a, out.root, out.ancestorWeights);
}

// Same result from the tree itself without building c or a. It shares Dense's signature so that a
// test can loop over both functions.
bool Passes(const CEvolutionaryTree& tree, CWeights& out)
{
    tree.CollectLeavesWithModels(out.leaves);
    tree.CollectAncestorsWithoutModels(out.ancestors);
    return ComputeTreeWeights(tree, out.leaves, out.ancestors, out.root, out.ancestorWeights);
}

} // namespace

TEST(TreeWeights, WorkedExamples)
{
    // Two leaves at branch lengths 1 and 3.
    {
        // The covariance is diagonal, 1 and 3, so the weights go as 1 and 1/3; divided by their
        // sum 4/3 they are 0.75 and 0.25. The nearer leaf counts for more.
        const CEvolutionaryTree tree = MakeTree({{0, 1, "d.ply"}, {0, 3, "e.ply"}});
        for (const auto compute : {Dense, Passes})
        {
            CWeights w;
            ASSERT_TRUE(compute(tree, w));
            EXPECT_NEAR(0.75, w.root[0], 1e-12);
            EXPECT_NEAR(0.25, w.root[1], 1e-12);
        }
        CWeights w;
        tree.BuildSharedPathMatrices(w.c, w.a, w.leaves, w.ancestors);
        // Exact comparison works here because 1000, 999 and 997 are whole numbers that a float
        // holds without rounding.
        EXPECT_EQ(1.0, w.c.At(0, 0));
        EXPECT_EQ(0.0, w.c.At(0, 1));
        EXPECT_EQ(3.0, w.c.At(1, 1));
    }
    // X (no mesh) at 1 with D and E at 1 each; F at 3.
    {
        // D and E share the branch to X, which gives the covariance rows 2 1 0, 1 2 0 and 0 0 3.
        // Its inverse times a vector of ones is 1/3 in each place, already summing to 1, so the
        // three root weights are equal.
        const CEvolutionaryTree tree =
            MakeTree({{0, 1, "none.ply"}, {1, 1, "d.ply"}, {1, 1, "e.ply"}, {0, 3, "f.ply"}});
        CWeights dense;
        ASSERT_TRUE(Dense(tree, dense));
        EXPECT_EQ(2.0, dense.c.At(0, 0));
        EXPECT_EQ(1.0, dense.c.At(0, 1));
        EXPECT_EQ(0.0, dense.c.At(1, 2));
        EXPECT_EQ(3.0, dense.c.At(2, 2));
        EXPECT_EQ(1.0, dense.a.At(0, 1));
        EXPECT_EQ(0.0, dense.a.At(0, 2));
        for (const auto compute : {Dense, Passes})
        {
            CWeights w;
            ASSERT_TRUE(compute(tree, w));
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(1.0 / 3, w.root[std::size_t(j)], 1e-12);
            std::vector<double> x;
            // X shares length 1 with D and E and 0 with F. Its row times the inverse covariance is
            // 1/3, 1/3, 0; the missing 1/3 is spread by the root weights, adding 1/9 to each: 4/9,
            // 4/9, 1/9.
            GetNodeWeights(w.ancestors[0], w.leaves, w.ancestors, w.ancestorWeights, x);
            EXPECT_NEAR(4.0 / 9, x[0], 1e-12);
            EXPECT_NEAR(4.0 / 9, x[1], 1e-12);
            EXPECT_NEAR(1.0 / 9, x[2], 1e-12);
            // A leaf with a mesh stands for itself: weight 1 in its own column and 0 elsewhere.
            GetNodeWeights(w.leaves[2], w.leaves, w.ancestors, w.ancestorWeights, x);
            EXPECT_EQ((std::vector<double>{0, 0, 1}), x);
            // The root gets zeros from this call; its weights are held in w.root.
            GetNodeWeights(0, w.leaves, w.ancestors, w.ancestorWeights, x);
            EXPECT_EQ((std::vector<double>{0, 0, 0}), x);
        }
    }
}

// Random trees: leaves with and without meshes, inner nodes with meshes, zero-length inner branches.
TEST(TreeWeights, TreePassesMatchTheDenseFormOnRandomTrees)
{
    // The fixed seed and the plain remainders give the same trees on every run and platform, where
    // the standard distributions may differ between libraries.
    std::mt19937 random(11);
    int compared = 0;
    for (int round = 0; round < 30; ++round)
    {
        std::vector<CEdge> edges;
        const int count = 5 + int(random() % 60);
        for (int i = 0; i < count; ++i)
        {
            // Node i is the newest when edge i is made, so a remainder by i + 1 picks any node
            // already there, the root included.
            const int parent = int(random() % std::uint32_t(i + 1));
            const float length = random() % 7 == 0 ? 0.0f : 0.1f + float(random() % 100) / 20.0f;
            // Models wait until the tree is complete, since a node may still gain children and
            // only then is it known to be a leaf.
            edges.push_back({parent, length, "none.ply"});
        }
        CEvolutionaryTree tree = MakeTree(edges);
        // Walks a copy of the node list, so that SetModel can change the tree without touching
        // what the loop reads.
        for (const auto& node : std::vector(tree.GetNodes()))
        {
            const bool leaf = node.childIds.empty();
            if (node.id != 0 && (leaf ? random() % 5 != 0 : random() % 6 == 0))
                tree.SetModel(node.id, "m" + std::to_string(node.id) + ".ply");
        }
        CWeights dense, passes;
        const bool denseOk = Dense(tree, dense);
        const bool passesOk = Passes(tree, passes);
        // Both ways must agree on refusing a tree as well as on its weights. A round that both
        // refuse has no weights to compare and is skipped.
        ASSERT_EQ(denseOk, passesOk) << round;
        if (!denseOk)
            continue;
        ++compared;
        ASSERT_EQ(dense.root.size(), passes.root.size());
        for (std::size_t j = 0; j < dense.root.size(); ++j)
            EXPECT_NEAR(dense.root[j], passes.root[j], 1e-9);
        EXPECT_NEAR(1.0, std::accumulate(passes.root.begin(), passes.root.end(), 0.0), 1e-9);
        for (int r = 0; r < dense.ancestorWeights.GetRows(); ++r)
        {
            double sum = 0;
            for (int j = 0; j < dense.ancestorWeights.GetCols(); ++j)
            {
                EXPECT_NEAR(dense.ancestorWeights.At(r, j), passes.ancestorWeights.At(r, j), 1e-8);
                sum += passes.ancestorWeights.At(r, j);
            }
            // Each row is a weighted mean of the leaves: if all leaves had the same shape, the
            // ancestor would have it too.
            EXPECT_NEAR(1.0, sum, 1e-9);
        }
    }
    // Without this bound the test could pass with nearly every round refused.
    EXPECT_GT(compared, 10);
}

TEST(TreeWeights, SingularCovarianceIsRefused)
{
    // The first case gives a covariance row of zeros, the second two equal rows (1 1 and 1 1), and
    // the third has no rows at all.
    const std::vector<std::pair<const char*, std::vector<CEdge>>> cases = {
        {"leaf at depth 0", {{0, 0, "d.ply"}, {0, 1, "e.ply"}}},
        {"two leaves joined by zero-length branches", {{0, 1, "none.ply"}, {1, 0, "d.ply"}, {1, 0, "e.ply"}}},
        {"no leaf with a mesh", {{0, 1, "none.ply"}, {1, 1, "none.ply"}}},
    };
    for (const auto& [what, edges] : cases)
    {
        SCOPED_TRACE(what);
        const CEvolutionaryTree tree = MakeTree(edges);
        CWeights dense, passes;
        // A marker value: finding 7 afterwards shows that a refused call leaves the caller's root
        // weights as they were.
        passes.root = {7};
        EXPECT_FALSE(Dense(tree, dense));
        EXPECT_FALSE(Passes(tree, passes));
        EXPECT_EQ((std::vector<double>{7}), passes.root);
    }
}

TEST(ColorRamp, SamplesAndValues)
{
    std::vector<CRampColor> ramp;
    BuildColorRamp(ramp);
    ASSERT_EQ(11u, ramp.size());
    CRampBytes bytes{};
    const std::vector<std::pair<float, CRampBytes>> samples = {{0.0f, {0, 0, 64}},
                                                               {1.0f, {128, 0, 0}},
                                                               {0.5f, {128, 255, 128}},
                                                               {0.05f, {0, 0, 96}},
                                                               {-1.0f, {0, 0, 64}}};
    for (const auto& [x, expected] : samples)
    {
        SampleColorRampBytes(ramp, bytes, x);
        EXPECT_EQ(expected, bytes) << x;
    }
    // Values run against the ramp: the low end 2 gets the colour of position 1 and the high end 5
    // that of position 0. A value past the high end keeps the end colour, and an empty range (3 to
    // 3) gives the low end's colour.
    EXPECT_EQ((CRampBytes{128, 0, 0}), ValueToColor(bytes, 2.0f, 2.0f, 5.0f));
    EXPECT_EQ((CRampBytes{0, 0, 64}), ValueToColor(bytes, 5.0f, 2.0f, 5.0f));
    EXPECT_EQ((CRampBytes{0, 0, 64}), ValueToColor(bytes, 9.0f, 2.0f, 5.0f));
    EXPECT_EQ((CRampBytes{128, 0, 0}), ValueToColor(bytes, 3.0f, 3.0f, 3.0f));
    float low = 0, high = 0;
    // The zeros passed in must not take part: if they did, low would stay 0 instead of becoming 4.
    GetMinMax({4.0f}, low, high);
    EXPECT_EQ(4.0f, low);
    EXPECT_EQ(4.0f, high);
    GetMinMax({4.0f, -1.0f, 9.0f}, low, high);
    EXPECT_EQ(-1.0f, low);
    EXPECT_EQ(9.0f, high);
}
