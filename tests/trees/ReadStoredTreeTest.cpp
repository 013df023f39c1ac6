// A tree read where it is stored, in a folder or in a project: the same text gives the same tree and the same
// words, whether it reads whole, reads but for a youngest-age line that holds no age, or cannot be read.

#include "trees/CEvolutionaryTree.h"
#include "trees/ReadStoredTree.h"

#include "project/CModelDatabase.h"
#include "project/CTreeInDatabase.h"
#include "project/CTreeOnDisk.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

// Writes each text both to a disk file and into a project item, reads the two through the common
// storage interface, and compares the resulting words with each other and with the expected
// beginning.
TEST(ReadStoredTreeTest, AFolderAndAProjectSayTheSameOfTheSameText)
{
    const std::string plain = "Version 1\r\n\"Root\" \"none.ply\" 1\r\n4.000000 \"A\"\r\n\"A\" \"a.ply\" 0\r\n"
                              "\"end\"\r\n";
    struct Case
    {
        const char* name;
        std::string text;
        bool read;
        float rootAge;
        const char* words; // DescribeTreeRead of "the tree X": its beginning
    };
    const Case cases[] = {
        {"Whole", plain + "Youngest age 2.000000\r\n", true, 6, ""},
        {"YoungestAgeNotANumberWhole", plain + "Youngest age 5junk\r\n", true, 4,
         "The tree X was opened, but not all of it: Line 6 of the tree file (\"Youngest age 5junk\") holds no "
         "age as a whole"},
        {"NoTree", "Version 1\r\n\"Root \"none.ply\" 0\r\n", false, 0,
         "Could not open the tree X: Line 2 of the tree file"},
    };
    StreamTest::TempFolder folder;
    const std::string project = folder.File("p.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("p", project));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(project));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Binary mode keeps each \r\n as written on platforms that translate line ends. The
        // temporary stream closes at the end of the statement, so the text is on disk before it is
        // read.
        std::ofstream(folder.File("t.tree"), std::ios::binary) << c.text;
        int item = 0;
        ASSERT_TRUE(database.AddTree(c.name, 0, 1024, item));
        Toolbox::CMemoryFile bytes;
        bytes.Assign(c.text.data(), c.text.size());
        auto inProject = CMeshBlend::CTreeInDatabase::Create(item, &database);
        ASSERT_TRUE(inProject->WriteStructure(bytes));
        auto onDisk = CMeshBlend::CTreeOnDisk::Create(folder.File(""), "t.tree");

        std::vector<std::string> said;
        // The order matters below: said[0] comes from the folder and said[1] from the project.
        const std::vector<CMeshBlend::CTreeInterface*> storages{onDisk.get(), inProject.get()};
        for (CMeshBlend::CTreeInterface* storage : storages)
        {
            CEvolutionaryTree tree;
            std::string error, note;
            EXPECT_EQ(c.read, ReadStoredTree(*storage, tree, error, note)) << error;
            // This holds for the unreadable text too: the storage must be set even when the read
            // fails and the tree is left with no nodes.
            ASSERT_NE(nullptr, tree.GetStorage()) << "the tree keeps where it lies";
            EXPECT_EQ(c.read ? 2 : 0, tree.GetNodeCount());
            if (c.read)
            {
                EXPECT_FLOAT_EQ(c.rootAge, tree.GetTime(0));
            }
            said.push_back(DescribeTreeRead("the tree X", c.read, error, note));
        }
        EXPECT_EQ(said[0], said[1]) << "both places say the same";
        EXPECT_EQ(0u, said[0].find(c.words)) << said[0];
        // Each string begins with an empty one, so the check above cannot fail for the whole tree;
        // this one demands that nothing at all is said about it.
        EXPECT_EQ(std::string(c.words).empty(), said[0].empty()) << said[0];
    }
}

// The file is never created, so there is no line to blame, and the error is a general sentence
// instead of one that names a line.
TEST(ReadStoredTreeTest, AStorageWithoutTreeTextIsNotRead)
{
    StreamTest::TempFolder folder;
    auto missing = CMeshBlend::CTreeOnDisk::Create(folder.File(""), "none.tree");
    CEvolutionaryTree tree;
    std::string error, note;
    EXPECT_FALSE(ReadStoredTree(*missing, tree, error, note));
    EXPECT_EQ(0, tree.GetNodeCount());
    EXPECT_EQ("Could not open the tree file none.tree: The tree cannot be read.",
              DescribeTreeRead("the tree file none.tree", false, error, note));
}
