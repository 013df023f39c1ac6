// The words of a tree that gives no blend weights name the node and what to change.

#include "trees/CEvolutionaryTree.h"
#include "trees/DescribeWeightlessTree.h"
#include "trees/TreeWeights.h"

#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>

// Reads each text into a tree, collects the leaves and ancestors that the weights are computed
// from, and compares the words in full wherever no weights come out.
TEST(DescribeWeightlessTreeTest, TheWordsNameTheNodeAndWhatToChange)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string words; // empty: the tree gives weights
    };
    // The first root has a model but also a child, so it is no leaf, and its one leaf names
    // none.ply. In the second text a branch of 0.0 leaves "Moved" at the root's own age; the
    // youngest age of 2 shifts both alike. In the third, "A" and "B" both hang from "Anc" by
    // branches of 0.0, while "C" has a branch of its own.
    const std::vector<Case> cases = {
        {"no leaf with a model",
         "\"Root\" \"a.ply\" 1\r\n2.0 \"Node 1\"\r\n\"Node 1\" \"none.ply\" 0\r\n\"end\"\r\n",
         "The tree gives no blend weights: no leaf (a node without children) has a model. Choose a model for "
         "the leaf \"Node 1\"."},
        {"a leaf at the root's age",
         "\"Root\" \"a.ply\" 1\r\n0.0 \"Moved\"\r\n\"Moved\" \"m.ply\" 0\r\n\"end\"\r\nYoungest age 2\r\n",
         "The tree gives no blend weights: the leaf \"Moved\" stands at the age of the root \"Root\", so the "
         "branches between them have no length. Give \"Root\" an older age or \"Moved\" a younger one."},
        {"two leaves at the age of the node joining them",
         "\"Root\" \"none.ply\" 2\r\n3.0 \"Anc\"\r\n1.0 \"C\"\r\n\"Anc\" \"none.ply\" 2\r\n0.0 \"A\"\r\n0.0 "
         "\"B\"\r\n\"A\" \"a.ply\" 0\r\n\"B\" \"b.ply\" 0\r\n\"C\" \"c.ply\" 0\r\n\"end\"\r\n",
         "The tree gives no blend weights: the leaves \"A\" and \"B\" stand at the age of \"Anc\", which "
         "joins "
         "them, so they cannot be told apart. Give \"Anc\" an older age or one of the leaves a younger one."},
        {"a root with a model over one leaf",
         "\"Root\" \"a.ply\" 1\r\n2.0 \"Moved\"\r\n\"Moved\" \"m.ply\" "
         "0\r\n\"end\"\r\n",
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = "Version 1\r\n" + c.text;
        Toolbox::CMemoryFile file;
        file.Assign(text.data(), text.size());
        CEvolutionaryTree tree;
        ASSERT_TRUE(tree.ReadFile(file));
        std::vector<int> leaves, ancestors;
        tree.CollectLeavesWithModels(leaves);
        tree.CollectAncestorsWithoutModels(ancestors);
        std::vector<double> rootWeights;
        MathMatrixBase<double> ancestorWeights;
        // Empty words stand for a tree that gives weights, so one comparison covers both outcomes:
        // success is required where no words are expected, and refusal everywhere else.
        EXPECT_EQ(c.words.empty(), ComputeTreeWeights(tree, leaves, ancestors, rootWeights, ancestorWeights));
        if (!c.words.empty())
            EXPECT_EQ(c.words, DescribeWeightlessTree(tree, leaves));
    }
}
