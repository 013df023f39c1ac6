/*
 * Walks the tree's nodes once and writes a paragraph for each one below the root whose children
 * and model do not fit together: a leaf needs a model, a node with children must not have one.
 */
#include "trees/DescribeShapelessNodes.h"

#include "trees/CEvolutionaryTree.h"

namespace
{
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}
} // namespace

std::string DescribeShapelessNodes(const CEvolutionaryTree& tree)
{
    std::string words;
    const auto add = [&words](const std::string& paragraph)
    { words += (words.empty() ? "" : "\n") + paragraph; };
    for (const CEvolutionaryTree::CNode& node : tree.GetNodes())
    {
        // A negative parent marks the root, which is passed over whether or not it has a model.
        if (node.parent < 0)
            continue;
        const std::string name = Quoted(node.name);
        // The two complaints exclude each other, so a node gets at most one paragraph.
        const bool hasModel = node.model != CEvolutionaryTree::kNoModel;
        if (node.childIds.empty() && !hasModel)
            add("The leaf " + name + " has no model, so the tree gives it no shape. Choose a model for the "
                "leaf " + name + " or delete it.");
        else if (!node.childIds.empty() && hasModel)
            add("The node " + name + " has children and the model " + Quoted(node.model) +
                ": the shape of a node with children is blended from its leaves, so it would not be its "
                "model. Give the model to a leaf (Add Child under " + name + " and choose it there) or "
                "choose " + Quoted(CEvolutionaryTree::kNoModel) + " as the model of " + name + ".");
    }
    return words;
}
