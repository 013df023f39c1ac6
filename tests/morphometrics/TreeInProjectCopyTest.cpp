// A project copy of a tree whose edge blobs were computed: the copy holds the tree with its blobs, and the
// export's closing words name the specimens of its leaves (and their atlas) the copy lacks, without which
// ComputeBlob cannot compute the shapes again there.

#include "AtlasScene.h"
#include "common/StoreSpecimen.h"

#include "trees/CEdgeBlobOptions.h"
#include "trees/CEvolutionaryTree.h"
#include "trees/DescribeTreesInProjectCopy.h"
#include "trees/EdgeBlobsComputed.h"
#include "trees/ReadStoredTree.h"

#include "project/CExportParameters.h"
#include "project/CMeshData.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/CTreeInDatabase.h"
#include "project/RunExport.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace
{

using Point = Toolbox::CPoint<float>;

// Root -> A = atlas.ply, B = s1.ply, C = s2.ply, all at the present.
const std::string kThreeLeaves =
    "Version 1\r\n\"Root\" \"none.ply\" 3\r\n2.000000 \"A\"\r\n2.000000 \"B\"\r\n"
    "2.000000 \"C\"\r\n\"A\" \"atlas.ply\" 0\r\n\"B\" \"s1.ply\" 0\r\n"
    "\"C\" \"s2.ply\" 0\r\n\"end\"\r\n";
// Root -> B = s1.ply, C = s2.ply: the atlas the leaves are paired with stands nowhere in the tree.
const std::string kTwoLeaves = "Version 1\r\n\"Root\" \"none.ply\" 2\r\n2.000000 \"B\"\r\n2.000000 \"C\"\r\n"
                               "\"B\" \"s1.ply\" 0\r\n\"C\" \"s2.ply\" 0\r\n\"end\"\r\n";

class TreeInProjectCopyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("p", folder.File("p.tess")));
        ASSERT_TRUE(database.Open(folder.File("p.tess")));
        std::vector<CMeshBlend::CMeshData> specimens(3);
        const std::vector<std::string> names = {"atlas.ply", "s1.ply", "s2.ply"};
        for (std::size_t k = 0; k < 3; ++k)
            AtlasScene::MakeSphereSpecimen(specimens[k], names[k],
                                           [k](const Point& p)
                                           { return Point(p.x * (1 + 0.3f * float(k)), p.y, p.z); });
        for (std::size_t k = 1; k < 3; ++k)
            AtlasScene::MirrorPairs(specimens[k].GetLandmarks(), specimens[0].GetLandmarks());
        for (std::size_t k = 0; k < 3; ++k)
            ASSERT_NE(0,
                      StoreSpecimen(database, names[k], specimens[k].GetMesh(), specimens[k].GetLandmarks()));
        std::filesystem::create_directories(folder.File("out"));
    }

    // The tree item "Evolutionary Tree 1" holding text, its edge blobs computed when asked.
    int AddTree(const std::string& text, bool compute)
    {
        int item = 0;
        EXPECT_TRUE(database.AddTree("Evolutionary Tree 1", 0, 1024, item));
        Toolbox::CMemoryFile file;
        file.Assign(text.data(), text.size());
        file.Seek(0, Toolbox::CGenericFile::kSeekEnd);
        EXPECT_TRUE(database.SetFileData(item, file));
        if (compute)
        {
            auto storage = CMeshBlend::CTreeInDatabase::Create(item, &database);
            CEvolutionaryTree tree;
            file.Seek(0, Toolbox::CGenericFile::kSeekSet);
            EXPECT_TRUE(tree.ReadFile(file));
            tree.SetStorage(storage.get());
            std::string error;
            EXPECT_TRUE(tree.ComputeEdgeBlobs(CEdgeBlobOptions(), error)) << error;
            EXPECT_TRUE(HasEdgeBlobs(*storage, tree));
        }
        return item;
    }

    // Exports the named items with their descendants, as the Export dialog lists them, as a project copy
    // "out/copy.tess"; the run's parameters. An existing copy is kept (no overwrite question to answer)
    // unless replace.
    CExportParameters Export(const std::vector<std::string>& names, bool replace = true)
    {
        if (replace)
            std::filesystem::remove(folder.File("out/copy.tess"));
        CExportParameters p;
        p.database = &database;
        p.folder = folder.File("out/");
        p.projectFileName = "copy";
        for (const std::string& name : names)
        {
            std::vector<int> items{database.FindItem(name, 0, false)};
            database.GetDescendants(items.front(), items);
            for (const int id : items)
                p.jobs.emplace_back(CExportParameters::kProjectCopy, id);
        }
        p.questions.report = [](const std::string& text) { ADD_FAILURE() << text; };
        EXPECT_TRUE(RunExport(p));
        return p;
    }

    StreamTest::TempFolder folder;
    CModelDatabase database;
};

} // namespace

TEST_F(TreeInProjectCopyTest, TheClosingWordsNameWhatTheCopyLacksToComputeTheTreeAgain)
{
    AddTree(kThreeLeaves, true);
    const std::string withShapes =
        "The copy holds the tree \"Evolutionary Tree 1\" with its computed shapes but not ";
    const std::string playsBack = ". It plays those shapes back, but cannot compute them again (ComputeBlob) "
                                  "unless the copy is made with ";
    const struct
    {
        const char* what;
        std::vector<std::string> chosen;
        std::string words;
    } cases[] = {
        {"the whole project", {"atlas.ply", "s1.ply", "s2.ply", "Evolutionary Tree 1"}, ""},
        {"the tree alone",
         {"Evolutionary Tree 1"},
         withShapes +
             "the 3 specimens its leaves take their shapes from: \"atlas.ply\", \"s1.ply\" and "
             "\"s2.ply\"" +
             playsBack + "those specimens too."},
        {"the tree and two of its leaves' specimens",
         {"Evolutionary Tree 1", "atlas.ply", "s1.ply"},
         withShapes + "the specimen its leaves take their shapes from: \"s2.ply\"" + playsBack +
             "that specimen too."},
        {"specimens without the tree", {"s1.ply", "s2.ply"}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CExportParameters p = Export(c.chosen);
        EXPECT_EQ(c.words, DescribeTreesInProjectCopy(p));

        // The copy holds what was chosen; a tree with its blobs.
        CModelDatabase copy;
        ASSERT_TRUE(copy.Open(folder.File("out/copy.tess")));
        for (const std::string& name : c.chosen)
            EXPECT_NE(0, copy.FindItem(name, 0, false)) << name;
        if (const int tree = copy.FindItem("Evolutionary Tree 1", 0, false); tree != 0)
        {
            auto storage = CMeshBlend::CTreeInDatabase::Create(tree, &copy);
            CEvolutionaryTree copied;
            std::string error, note;
            ASSERT_TRUE(ReadStoredTree(*storage, copied, error, note)) << error;
            EXPECT_EQ(4, copied.GetNodeCount());
            EXPECT_TRUE(HasEdgeBlobs(*storage, copied));
            for (const char* blob : {"From0To1.blob", "From0To2.blob", "From0To3.blob"})
                EXPECT_TRUE(storage->HasBlob(blob)) << blob;
        }
        copy.Close();
    }
}

// A tree without shapes, and an atlas that stands nowhere in the tree: the words say what ComputeBlob
// would need. A run that wrote no copy (kept the existing file, or was stopped) says nothing of trees.
TEST_F(TreeInProjectCopyTest, ATreeWithoutShapesAndAnAtlasOutsideTheTreeAreSaid)
{
    AddTree(kTwoLeaves, false);
    EXPECT_EQ(
        "The copy holds the tree \"Evolutionary Tree 1\" but not the specimen its leaves take their shapes "
        "from: \"s2.ply\", nor the atlas \"atlas.ply\" its leaves are paired with. ComputeBlob cannot "
        "compute its shapes there unless the copy is made with those specimens too.",
        DescribeTreesInProjectCopy(Export({"Evolutionary Tree 1", "s1.ply"})));
    CExportParameters copied = Export({"Evolutionary Tree 1", "s1.ply", "s2.ply"});
    EXPECT_EQ(
        "The copy holds the tree \"Evolutionary Tree 1\" but not the atlas \"atlas.ply\" its leaves are "
        "paired with. ComputeBlob cannot compute its shapes there unless the copy is made with that "
        "specimen too.",
        DescribeTreesInProjectCopy(copied));
    copied.stopped = true;
    EXPECT_EQ("", DescribeTreesInProjectCopy(copied));
    EXPECT_EQ("", DescribeTreesInProjectCopy(Export({"Evolutionary Tree 1"}, false)));
}
