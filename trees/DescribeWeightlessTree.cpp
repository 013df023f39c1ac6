/*
 * Looks for the reason a tree yields no blend weights and returns a message for the first one
 * found. The checks run from the plainest cause to the subtlest: no leaf with a model, a leaf at
 * the root's age, then a pair of leaves with no length between them. If none applies, a general
 * sentence lists the conditions.
 */
#include "trees/DescribeWeightlessTree.h"

#include "trees/CEvolutionaryTree.h"

#include <cmath>

namespace
{
// Branch lengths come from ages typed to two decimals or read from a file.
constexpr float kZeroLength = 1e-5f;

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The first leaf without a model, or -1.
int FindLeafWithoutModel(const CEvolutionaryTree& tree)
{
    // Requiring a parent keeps a lone root from being named as the leaf; the message then suggests
    // adding a child.
    for (const auto& node : tree.GetNodes())
        if (node.childIds.empty() && node.model == CEvolutionaryTree::kNoModel && node.parent >= 0)
            return node.id;
    return -1;
}
} // namespace

std::string DescribeWeightlessTree(const CEvolutionaryTree& tree, const std::vector<int>& leaves)
{
    const std::string root = Quoted(tree.GetName(0));
    if (leaves.empty())
    {
        const int bare = FindLeafWithoutModel(tree);
        return "The tree gives no blend weights: no leaf (a node without children) has a model. Choose a "
               "model for " +
               (bare >= 0 ? "the leaf " + Quoted(tree.GetName(bare)) : std::string("a leaf (Add Child)")) +
               ".";
    }
    // Depth is compared with a small tolerance, so a leaf at depth 0.000004 counts as standing at
    // the root.
    for (const int leaf : leaves)
        if (tree.GetDepth(leaf) < kZeroLength)
            return "The tree gives no blend weights: the leaf " + Quoted(tree.GetName(leaf)) +
                   " stands at the age of the root " + root +
                   ", so the branches between them have no length. "
                   "Give " +
                   root + " an older age or " + Quoted(tree.GetName(leaf)) + " a younger one.";
    for (std::size_t i = 0; i < leaves.size(); ++i)
        for (std::size_t j = i + 1; j < leaves.size(); ++j)
        {
            const int joint = tree.FindCommonAncestor(leaves[i], leaves[j]);
            // Both leaves must lie at their joint for the pair to be refused. With the joint at
            // depth 1, leaves at 1 and 3 can still be told apart, while two leaves at 1 cannot.
            if (tree.GetDepth(leaves[i]) - tree.GetDepth(joint) < kZeroLength &&
                tree.GetDepth(leaves[j]) - tree.GetDepth(joint) < kZeroLength)
                return "The tree gives no blend weights: the leaves " + Quoted(tree.GetName(leaves[i])) +
                       " and " + Quoted(tree.GetName(leaves[j])) + " stand at the age of " +
                       Quoted(tree.GetName(joint)) +
                       ", which joins them, so they cannot be told apart. Give " +
                       Quoted(tree.GetName(joint)) + " an older age or one of the leaves a younger one.";
        }
    return "The tree gives no blend weights: it needs a leaf with a mesh, no leaf at the root's time and no "
           "two "
           "leaves joined by branches of length 0.";
}
