// The evolutionary tree: construction, editing, queries, and the ".tree" text written and read back,
// with the malformed files the reader must refuse.

#include "trees/CEvolutionaryTree.h"

#include "project/CTreeOnDisk.h"

#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace
{

const char* const kNewTreeText = "Version 1\r\n"
                                 "\"Root\" \"none.ply\" 1\r\n"
                                 "2.000000 \"Node 2\"\r\n"
                                 "\"Node 2\" \"none.ply\" 0\r\n"
                                 "\"end\"\r\n";
// What a new tree writes: the five lines, then the age of its youngest node (14), which they do not give.
const std::string kNewTreeWritten = std::string(kNewTreeText) + "Youngest age 14.000000\r\n";

std::string Written(const CEvolutionaryTree& tree)
{
    Toolbox::CMemoryFile file;
    EXPECT_TRUE(tree.WriteFile(file));
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), std::size_t(file.Tell()));
}

bool Read(CEvolutionaryTree& tree, const std::string& text, std::string& error)
{
    Toolbox::CMemoryFile file;
    file.Assign(text.data(), text.size());
    return tree.ReadFile(file, error);
}

CEvolutionaryTree ReadOrFail(const std::string& text)
{
    CEvolutionaryTree tree;
    std::string error;
    EXPECT_TRUE(Read(tree, text, error)) << error;
    return tree;
}

} // namespace

TEST(CEvolutionaryTree, NewTreeWritesTheFiveLinesWithItsYoungestAgeAndReadsBack)
{
    const CEvolutionaryTree tree;
    EXPECT_EQ(2, tree.GetNodeCount());
    EXPECT_EQ(2, tree.GetChild(0, 0));
    EXPECT_EQ(14.0f, tree.GetTime(2));
    EXPECT_EQ(2.0f, tree.GetDepth(2));
    EXPECT_EQ(kNewTreeWritten, Written(tree));

    const CEvolutionaryTree read = ReadOrFail(kNewTreeText);
    ASSERT_EQ(2, read.GetNodeCount());
    EXPECT_EQ("Root", read.GetName(0));
    EXPECT_EQ(2.0f, read.GetTime(0));
    EXPECT_EQ(0, read.GetParent(1));
    EXPECT_EQ(2.0f, read.GetDepth(1));
    EXPECT_EQ(0.0f, read.GetTime(1));
    EXPECT_EQ(1, read.GetChild(0, 0));
    EXPECT_EQ(16.0f, ReadOrFail(kNewTreeWritten).GetTime(0));
}

TEST(CEvolutionaryTree, EditingKeepsIdsNamesAndTimes)
{
    CEvolutionaryTree tree;
    EXPECT_EQ(3, tree.AddNode(0));
    EXPECT_EQ("Node 3", tree.GetName(3));
    EXPECT_EQ(14.0f, tree.GetTime(3));
    EXPECT_TRUE(tree.SetName(3, "Node 4"));
    EXPECT_EQ(5, tree.AddNode(3)); // id 4 would be named like node 3
    EXPECT_EQ(-1, tree.AddNode(42));
    EXPECT_EQ("Node 4", tree.GetNode(0).childNames[1]);

    // Names: taken ones (any case), quotes, line ends and "end" are refused.
    for (const char* name : {"node 2", "NODE 4", "a\"b", "a\rb", "a\nb", "End"})
        EXPECT_FALSE(tree.SetName(5, name)) << name;
    EXPECT_FALSE(tree.SetModel(5, "x\".ply"));
    EXPECT_TRUE(tree.SetModel(5, "bone.ply"));
    EXPECT_EQ(3, tree.FindNodeByName("node 4"));

    // Times: the root keeps depth 0; tiny changes are ignored; descendants keep their times.
    tree.SetTime(0, 20.0f);
    EXPECT_EQ(20.0f, tree.GetTime(0));
    EXPECT_EQ(0.0f, tree.GetDepth(0));
    EXPECT_EQ(6.0f, tree.GetBranchLength(0, 0));
    tree.SetTime(3, 14.00005f);
    EXPECT_EQ(14.0f, tree.GetTime(3));
    EXPECT_EQ(2.0f, tree.GetBranchLengthTo(3, 5));
    EXPECT_EQ(0.0f, tree.GetBranchLengthTo(3, 2));
    EXPECT_EQ(20, tree.GetRootTimeCeiling());
    tree.SetTime(0, 20.5f);
    EXPECT_EQ(21, tree.GetRootTimeCeiling());

    // Moving among siblings.
    EXPECT_FALSE(tree.CanMoveChildUp(2));
    EXPECT_TRUE(tree.CanMoveChildDown(2));
    tree.MoveChildDown(2);
    EXPECT_EQ(3, tree.GetChild(0, 0));
    EXPECT_EQ("Node 4", tree.GetNode(0).childNames[0]);
    EXPECT_FALSE(tree.CanMoveChildUp(0));

    // Subtrees and common ancestors.
    EXPECT_TRUE(tree.IsInSubtree(0, 5));
    EXPECT_TRUE(tree.IsInSubtree(3, 5));
    EXPECT_FALSE(tree.IsInSubtree(2, 5));
    EXPECT_EQ(3, tree.FindCommonAncestor(5, 3));
    EXPECT_EQ(0, tree.FindCommonAncestor(5, 2));

    // Deleting: the root stays; a subtree goes with its entry in the parent.
    tree.DeleteSubtree(0);
    EXPECT_EQ(4, tree.GetNodeCount());
    tree.DeleteSubtree(3);
    EXPECT_EQ(2, tree.GetNodeCount());
    EXPECT_EQ(1, tree.GetChildCount(0));
    EXPECT_EQ(1u, tree.GetNode(0).childNames.size());

    // Unknown ids read as the empty node and change nothing.
    EXPECT_EQ(-1, tree.GetNode(77).id);
    EXPECT_EQ("", tree.GetName(77));
    EXPECT_FALSE(tree.SetName(77, "x"));
    tree.SetTime(77, 3.0f);
    EXPECT_EQ(0.0f, tree.GetTime(77));
}

TEST(CEvolutionaryTree, ReaderFollowsTheFileRules)
{
    // No version line, "end" in any case stops, a negative length reads 0, a count of 2.9 reads 2, a
    // last line without its line end is kept.
    const CEvolutionaryTree tree = ReadOrFail("\"A\" \"a.ply\" 2.9\n"
                                              "1.5 \"B\"\n"
                                              "-3.5 \"c\"\n"
                                              "\r\n"
                                              "\"B\" \"none.ply\" 0\n"
                                              "\"C\" \"c.ply\" 0\n"
                                              "\"END\"\n"
                                              "\"D\" \"d.ply\" 0");
    ASSERT_EQ(3, tree.GetNodeCount());
    EXPECT_EQ(1.5f, tree.GetTime(0));
    EXPECT_EQ(0.0f, tree.GetTime(1));
    EXPECT_EQ(1.5f, tree.GetTime(2));
    EXPECT_EQ(0.0f, tree.GetBranchLength(0, 1));
    EXPECT_EQ("c.ply", tree.GetModel(2));

    const CEvolutionaryTree last = ReadOrFail("\"A\" \"a.ply\" 1\n1 \"B\"\n\"B\" \"b.ply\" 0");
    EXPECT_EQ(2, last.GetNodeCount());

    CEvolutionaryTree empty;
    std::string error;
    ASSERT_TRUE(Read(empty, "", error));
    EXPECT_EQ(0, empty.GetNodeCount());
}

TEST(CEvolutionaryTree, WrittenTreeReadsBackWithTheSameShape)
{
    CEvolutionaryTree tree;
    const int a = tree.AddNode(2);
    const int b = tree.AddNode(2);
    tree.AddNode(a);
    tree.SetTime(b, 10.25f);
    tree.SetModel(b, "specimen 1.ply");
    const CEvolutionaryTree read = ReadOrFail(Written(tree));
    ASSERT_EQ(tree.GetNodeCount(), read.GetNodeCount());
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        const auto& x = tree.GetNodes()[std::size_t(i)];
        const auto& y = read.GetNodes()[std::size_t(i)];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.model, y.model);
        EXPECT_EQ(x.childNames, y.childNames);
        EXPECT_NEAR(x.depth, y.depth, 1e-5);
    }
    EXPECT_EQ(Written(read), Written(ReadOrFail(Written(read))));
}

// A tree of extinct taxa (root 10, leaves at 1 and 2) keeps the ages as typed through its file: the plain
// form up to the end line, then the youngest age, which a file of the plain form lacks (its deepest node
// reads as age 0, as before).
TEST(CEvolutionaryTree, TypedAgesSurviveTheFileWhenTheYoungestLeafIsNotAtZero)
{
    CEvolutionaryTree tree;
    tree.SetTime(0, 10);
    tree.SetTime(2, 1);
    const int older = tree.AddNode(0);
    tree.SetTime(older, 2);
    const std::string text = Written(tree);
    const std::string plain = "Version 1\r\n\"Root\" \"none.ply\" 2\r\n9.000000 \"Node 2\"\r\n"
                              "8.000000 \"Node 3\"\r\n\"Node 2\" \"none.ply\" 0\r\n"
                              "\"Node 3\" \"none.ply\" 0\r\n\"end\"\r\n";
    EXPECT_EQ(plain + "Youngest age 1.000000\r\n", text);

    const CEvolutionaryTree read = ReadOrFail(text);
    ASSERT_EQ(3, read.GetNodeCount());
    EXPECT_FLOAT_EQ(10.0f, read.GetTime(0));
    EXPECT_FLOAT_EQ(1.0f, read.GetTime(1));
    EXPECT_FLOAT_EQ(2.0f, read.GetTime(2));
    EXPECT_EQ(text, Written(read));

    const CEvolutionaryTree old = ReadOrFail(plain);
    EXPECT_FLOAT_EQ(9.0f, old.GetTime(0));
    EXPECT_FLOAT_EQ(0.0f, old.GetTime(1));
    EXPECT_FLOAT_EQ(1.0f, old.GetTime(2));
    // A line after the end line that keeps no age changes nothing.
    for (const char* after : {"Youngest age nan\r\n", "Youngest age -4\r\n", "\"D\" \"d.ply\" 0\r\n"})
        EXPECT_FLOAT_EQ(9.0f, ReadOrFail(plain + after).GetTime(0)) << after;
}

// Every typed age comes back through the file - a lone root's, and those of deeper trees whose youngest
// node is or is not at the present - and the file up to its end line, all that readers of the plain form
// read, gives the same branches: each age less the youngest one.
TEST(CEvolutionaryTree, EveryTypedAgeSurvivesTheFileThatPlainReadersStillRead)
{
    struct Case
    {
        const char* what;
        // The root's age, then per node in the order added: its parent's index here and its age.
        float root;
        std::vector<std::pair<int, float>> nodes;
    };
    const std::vector<Case> cases = {
        {"a lone root given an age", 10, {}},
        {"a lone root at the present", 0, {}},
        {"extinct taxa on four levels",
         65.5f,
         {{0, 40.25f}, {1, 23.75f}, {2, 12.5f}, {2, 3.1f}, {1, 30.4f}, {0, 8.37f}}},
        {"living and extinct taxa", 5, {{0, 3}, {1, 0}, {1, 1.2f}, {0, 4.99f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CEvolutionaryTree tree;
        tree.DeleteSubtree(2);
        tree.SetTime(0, c.root);
        std::vector<int> ids = {0};
        std::map<std::string, float> typed = {{"Root", c.root}};
        for (const auto& [parent, age] : c.nodes)
        {
            ids.push_back(tree.AddNode(ids[std::size_t(parent)]));
            tree.SetTime(ids.back(), age);
            typed[tree.GetName(ids.back())] = age;
        }
        const std::string text = Written(tree);
        const std::size_t end = text.find("\"end\"\r\n");
        ASSERT_NE(std::string::npos, end);
        const std::string plain = text.substr(0, end + 7);
        const float youngest = tree.GetYoungestTime();
        char line[64];
        std::snprintf(line, sizeof line, "Youngest age %f\r\n", double(youngest));
        EXPECT_EQ(plain + (youngest > 0 ? line : ""), text);

        const CEvolutionaryTree read = ReadOrFail(text);
        const CEvolutionaryTree old = ReadOrFail(plain);
        ASSERT_EQ(int(typed.size()), read.GetNodeCount());
        ASSERT_EQ(int(typed.size()), old.GetNodeCount());
        for (const auto& [name, age] : typed)
        {
            EXPECT_NEAR(age, read.GetTime(read.FindNodeByName(name)), 1e-4) << name;
            EXPECT_NEAR(age - youngest, old.GetTime(old.FindNodeByName(name)), 1e-4) << name;
        }
    }
}

// Malformed files are refused with a sentence naming the line, and the tree stays as it was.
TEST(CEvolutionaryTree, MalformedFilesAreRefused)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"unclosed quote", "Version 1\r\n\"Root\" \"none.ply 0\r\n", "Line 2"},
        {"name without quotes", "Root \"none.ply\" 0\r\n", "Line 1"},
        {"too few edge lines", "\"R\" \"none.ply\" 3\r\n1 \"A\"\r\n", "Line 1"},
        {"edge naming no node", "\"R\" \"none.ply\" 1\r\n1 \"X\"\r\n\"A\" \"a.ply\" 0\r\n", "Line 1"},
        {"edge naming its own node", "\"R\" \"none.ply\" 1\r\n1 \"r\"\r\n", "Line 1"},
        {"second parent",
         "\"R\" \"none.ply\" 2\r\n1 \"A\"\r\n1 \"B\"\r\n\"A\" \"none.ply\" 1\r\n1 \"B\"\r\n\"B\" \"b.ply\" "
         "0\r\n",
         "Line 4"},
        {"edge to an earlier node (a loop)",
         "\"R\" \"none.ply\" 1\r\n1 \"A\"\r\n\"A\" \"none.ply\" 1\r\n1 \"R\"\r\n", "Line 3"},
        {"line over 1023 characters", "\"" + std::string(1030, 'n') + "\" \"a\" 0\r\n", "Line 1"},
        // Lengths whose ages a float cannot hold would be written back as text no reader takes.
        {"branch length beyond a float",
         "\"R\" \"none.ply\" 1\r\n1" + std::string(60, '9') + " \"A\"\r\n\"A\" \"a.ply\" 0\r\n", "Line 2"},
        {"branch lengths summing beyond a float",
         "\"R\" \"none.ply\" 1\r\n3" + std::string(38, '0') + " \"A\"\r\n\"A\" \"none.ply\" 1\r\n3" +
             std::string(38, '0') + " \"B\"\r\n\"B\" \"b.ply\" 0\r\n",
         "Line 3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CEvolutionaryTree tree;
        std::string error;
        EXPECT_FALSE(Read(tree, c.text, error));
        EXPECT_NE(std::string::npos, error.find(c.line)) << error;
        EXPECT_EQ(kNewTreeWritten, Written(tree));
    }
}

TEST(CEvolutionaryTree, CopiesCloneTheStorageAndReadingDropsIt)
{
    CEvolutionaryTree tree;
    auto storage = CMeshBlend::CTreeOnDisk::Create("/data/", "a.tree");
    tree.SetStorage(storage.get());
    storage.reset();
    ASSERT_NE(nullptr, tree.GetStorage());
    CEvolutionaryTree copy;
    copy = tree;
    ASSERT_NE(nullptr, copy.GetStorage());
    EXPECT_NE(tree.GetStorage(), copy.GetStorage());
    EXPECT_EQ("a.tree", dynamic_cast<CMeshBlend::CTreeOnDisk*>(copy.GetStorage())->GetTreeFile());
    std::string error;
    ASSERT_TRUE(Read(copy, kNewTreeText, error));
    EXPECT_EQ(nullptr, copy.GetStorage());
    // A refused file keeps the storage with the tree.
    EXPECT_FALSE(Read(tree, "\"R\" \"x", error));
    EXPECT_NE(nullptr, tree.GetStorage());
}

// The line after the end line is taken only when the rest of it is one age as a whole; any other rest is
// not taken, the youngest node stands at 0 and the reader says so, naming the line. The plain part of the
// file reads the same either way.
TEST(CEvolutionaryTree, AYoungestAgeLineIsTakenOnlyWhenItIsOneAgeAsAWhole)
{
    const std::string plain = "Version 1\r\n\"Root\" \"none.ply\" 1\r\n4.000000 \"A\"\r\n\"A\" \"a.ply\" 0\r\n"
                              "\"end\"\r\n";
    struct Case
    {
        const char* after;
        float youngest;
        bool noted;
    };
    const std::vector<Case> cases = {
        {"", 0, false},
        {"Youngest age 5.000000\r\n", 5, false},
        {"youngest AGE  2.5  \r\n", 2.5f, false},
        {"Youngest age 1e3\r\n", 1000, false},
        {"Youngest age 0\r\n", 0, false},
        {"Youngest age 5junk\r\n", 0, true},
        {"Youngest age abc\r\n", 0, true},
        {"Youngest age 5 6\r\n", 0, true},
        {"Youngest age -2\r\n", 0, true},
        {"Youngest age nan\r\n", 0, true},
        {"Youngest age\r\n", 0, true},
        {"\"D\" \"d.ply\" 0\r\n", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.after);
        CEvolutionaryTree tree;
        std::string error;
        std::string note = "left over";
        Toolbox::CMemoryFile file;
        const std::string text = plain + c.after;
        file.Assign(text.data(), text.size());
        ASSERT_TRUE(tree.ReadFile(file, error, &note)) << error;
        ASSERT_EQ(2, tree.GetNodeCount());
        EXPECT_FLOAT_EQ(c.youngest + 4, tree.GetTime(0));
        EXPECT_FLOAT_EQ(c.youngest, tree.GetTime(1));
        if (c.noted)
        {
            const std::string line(c.after, std::strlen(c.after) - 2);
            EXPECT_EQ("Line 6 of the tree file (\"" + line +
                          "\") holds no age as a whole, so it was not taken: the youngest node stands at age "
                          "0, the others by their branch lengths.",
                      note);
        }
        else
            EXPECT_EQ("", note);
    }
}
