// New trees in a project (a lone root at the present that keeps the age it is given), the diagnostic text
// of a model comparison and the tree processor's ticks.

#include "trees/CEvolutionaryTree.h"
#include "trees/CTreeEditor.h"
#include "trees/MinValsText.h"
#include "trees/NewEvolutionaryTree.h"
#include "trees/TicksPerYear.h"

#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/CTreeInDatabase.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// Parses a fresh copy of the tree text held in the project, so callers see what was stored and not
// an object in memory. It uses EXPECT because the ASSERT macros of GoogleTest can only be used in
// functions that return void.
CEvolutionaryTree StoredTree(CModelDatabase& database, int id)
{
    Toolbox::CMemoryFile text;
    EXPECT_TRUE(CMeshBlend::CTreeInDatabase::Create(id, &database)->ReadStructure(text));
    // ReadStructure has just written into the memory file, so it is rewound for the parser to
    // begin at the first line.
    text.Seek(0, Toolbox::CGenericFile::kSeekSet);
    CEvolutionaryTree tree;
    EXPECT_TRUE(tree.ReadFile(text));
    return tree;
}

} // namespace

TEST(NewEvolutionaryTreeTest, EachNewTreeIsALoneRootUnderTheNextFreeName)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("p.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("p", path));
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(path));
        int group = 0;
        // The name is taken by a group, not a tree, and in lower case. The second new tree must
        // still step over it, so the two trees get the numbers 1 and 3.
        ASSERT_TRUE(database.AddGroup("evolutionary tree 2", 0, group));
        std::vector<int> ids;
        for (int k = 0; k < 2; ++k)
        {
            int id = 0;
            ASSERT_TRUE(AddNewEvolutionaryTree(database, id));
            ids.push_back(id);
        }
        EXPECT_EQ("Evolutionary Tree 1", database.GetItem(ids[0]).GetName());
        EXPECT_EQ("Evolutionary Tree 3", database.GetItem(ids[1]).GetName()) << "2 is taken, ignoring case";
        for (const int id : ids)
        {
            EXPECT_EQ(CModelDatabase::kTypeTree, database.GetItem(id).GetType());
            EXPECT_EQ(0, database.GetItem(id).GetParent());
            const CEvolutionaryTree tree = StoredTree(database, id);
            ASSERT_EQ(1, tree.GetNodeCount());
            EXPECT_EQ("Root", tree.GetName(0));
            EXPECT_EQ("none.ply", tree.GetModel(0));
            EXPECT_EQ(0.0f, tree.GetTime(0)) << "at the present until given an age";
        }
        // The first tree's root given its age as the dialog's editor gives it.
        CEvolutionaryTree first = StoredTree(database, ids[0]);
        first.SetStorage(CMeshBlend::CTreeInDatabase::Create(ids[0], &database).get());
        // No separate save follows, yet the age is expected after reopening, so the edit itself
        // has to reach the tree's storage.
        ASSERT_TRUE(CTreeEditor(first).SetTimeText(0, "10"));
        ASSERT_TRUE(database.Close());
    }
    // Closed and opened again, the lone root keeps the age typed.
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(path));
        EXPECT_FLOAT_EQ(10,
                        StoredTree(database, database.FindItem("Evolutionary Tree 1", 0, false)).GetTime(0));
    }
    // A read-only project adds nothing.
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessRead, message));
    // Starts at -1 so that the 0 expected below proves that a refused call resets the id.
    int id = -1;
    EXPECT_FALSE(AddNewEvolutionaryTree(database, id));
    EXPECT_EQ(0, id);
    // FindItem gives 0 when nothing matches. With 1, 2 and 3 taken, 4 is the name a new tree would
    // have received.
    EXPECT_EQ(0, database.FindItem("Evolutionary Tree 4", 0, false));
}

TEST(MinValsTextTest, ListsTheRangeEverySampleAndWhereTheMinimumLies)
{
    CComparisonResults results(2);
    // The minimum 0.25 and maximum 0.75 come from the first list alone; the -1 in the second is
    // marked missing and must not become the minimum. In the first list the sample before the
    // minimum prints false, while the minimum and the sample after it print true.
    results[0] = {{0, 0, 1, 0.5f, 2, false}, {0, 0, 1, 0.25f, 2, false}, {0, 0, 1, 0.75f, 2, false}};
    results[1] = {{1, 0, 2, -1, -1, true}};
    EXPECT_EQ("MinVal is: 0.250000\r\nMaxVal is: 0.750000\r\nNew MaxVal is: 0.325000\r\n"
              "Val is: 0.500000\r\nfalse\r\n"
              "Val is: 0.250000\r\nFound Min Diff in vector: 0.250000\r\nParent is: 0 Child is: 1\r\n"
              "true and Child is 1\r\n"
              "Val is: 0.750000\r\ntrue and Child is 1\r\n"
              "Val is: -1.000000\r\nfalse\r\n",
              FormatMinValsText(results));
    results.pop_back();
    // With the second list gone and the remaining samples missing, there is no range to report,
    // and the text is empty rather than a header without values.
    results[0][0].missing = results[0][1].missing = results[0][2].missing = true;
    EXPECT_EQ("", FormatMinValsText(results));
}

TEST(TicksPerYearTest, OnlyFiniteNumbersInRangeAreAccepted)
{
    struct Case
    {
        const char* text;
        bool accepted;
        float ticks;
    };
    // Blanks around a number are allowed, an empty text counts as 0, and the upper limit 100 is
    // itself accepted. Trailing letters as in "3x" reject the whole text. The ticks given for
    // rejected texts are not compared.
    for (const Case& c :
         {Case{"1", true, 1}, Case{" 2.5 ", true, 2.5f}, Case{"", true, 0}, Case{"100", true, 100},
          Case{"1e6", false, 0}, Case{"nan", false, 0}, Case{"inf", false, 0}, Case{"-1", false, 0},
          Case{"3x", false, 0}, Case{"many", false, 0}})
    {
        // A value outside the accepted range, so a parser that reports success without storing a
        // result is caught.
        float ticks = -7;
        std::string error;
        EXPECT_EQ(c.accepted, ParseTicksPerYear(c.text, ticks, error)) << c.text;
        if (c.accepted)
        {
            EXPECT_FLOAT_EQ(c.ticks, ticks) << c.text;
        }
        else
        {
            EXPECT_EQ("Ticks per year must be a number from 0 to 100.", error) << c.text;
        }
    }
    // Whatever reaches the step count stays a bounded whole number.
    EXPECT_EQ(2, CEvolutionaryTree::GetEdgeSteps(std::numeric_limits<float>::quiet_NaN(), 3));
    // Infinity and the product of two values of 1e6 exceed what an int can hold, and converting
    // such a float to int is undefined in C++, so the limit has to be applied before the
    // conversion.
    EXPECT_EQ(CEvolutionaryTree::kMaxEdgeSteps,
              CEvolutionaryTree::GetEdgeSteps(std::numeric_limits<float>::infinity(), 3));
    EXPECT_EQ(CEvolutionaryTree::kMaxEdgeSteps, CEvolutionaryTree::GetEdgeSteps(1e6f, 1e6f));
}
