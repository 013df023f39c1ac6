// The pairing the edge blobs use, on the shared pair of real scans (tests/data/average-peg: the atlas and
// a moved copy, paired with it and carried with Auto Apply): the atlas the leaves are paired with is found
// wherever it stands - the root's model, a child before or after the other, or only a mesh of the tree's
// folder - and every edge computes.

#include "trees/CEdgeBlobOptions.h"
#include "trees/CEvolutionaryTree.h"
#include "trees/CTreeEditor.h"
#include "trees/FindTreeAtlas.h"

#include "landmarks/CLandmarkData.h"
#include "project/CBlobInterface.h"
#include "project/CMeshName.h"
#include "project/CTreeOnDisk.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace
{

const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";
const std::string kAtlas = "lapin_atlas_été.ply";
const std::string kMoved = "lapin_déplacé.ply";

// The end points of a blob's first and last step.
void ReadEnds(CMeshBlend::CBlobInterface& blob, CSimplePointSet& first, CSimplePointSet& last)
{
    std::array<float, 3> centre{};
    float scale = 0;
    std::array<int, 4> corners{};
    ASSERT_TRUE(blob.Open());
    const int steps = blob.GetStepCount();
    ASSERT_GE(steps, 2);
    ASSERT_TRUE(blob.ReadInfo(0, first, centre, scale, corners));
    ASSERT_TRUE(blob.ReadInfo(steps - 1, last, centre, scale, corners));
    blob.Close();
}

} // namespace

TEST(TreeAtlasPairingTest, EdgesComputeWhereverTheAtlasStands)
{
    struct Case
    {
        const char* what;
        std::string tree;
    };
    const std::string atlas = "\"" + kAtlas + "\"", moved = "\"" + kMoved + "\"";
    const std::vector<Case> cases = {
        {"the atlas at the root", "Version 1\r\n\"Atlas\" " + atlas +
                                      " 1\r\n2.000000 \"Moved\"\r\n\"Moved\" " + moved + " 0\r\n\"end\"\r\n"},
        {"the atlas a child before the other",
         "Version 1\r\n\"Root\" \"none.ply\" 2\r\n2.000000 \"Atlas\"\r\n2.000000 \"Moved\"\r\n\"Atlas\" " +
             atlas + " 0\r\n\"Moved\" " + moved + " 0\r\n\"end\"\r\n"},
        {"the atlas a child after the other",
         "Version 1\r\n\"Root\" \"none.ply\" 2\r\n2.000000 \"Moved\"\r\n2.000000 \"Atlas\"\r\n\"Moved\" " +
             moved + " 0\r\n\"Atlas\" " + atlas + " 0\r\n\"end\"\r\n"},
        {"the atlas only in the tree's folder",
         "Version 1\r\n\"Root\" \"none.ply\" 1\r\n2.000000 \"Moved\"\r\n\"Moved\" " + moved +
             " 0\r\n\"end\"\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StreamTest::TempFolder folder;
        for (const std::string& name : {kAtlas, kMoved})
            for (const std::string& file : {name, name + ".corr"})
                std::filesystem::copy_file(kScans + file, folder.File(file));
        std::unique_ptr<CMeshBlend::CTreeInterface> storage =
            CMeshBlend::CTreeOnDisk::Create(folder.File(""), "pair.tree");
        Toolbox::CMemoryFile text;
        text.Assign(c.tree.data(), c.tree.size());
        ASSERT_TRUE(storage->WriteStructure(text));
        CEvolutionaryTree tree;
        text.Seek(0, Toolbox::CGenericFile::kSeekSet);
        ASSERT_TRUE(tree.ReadFile(text));
        tree.SetStorage(storage.get());

        std::vector<int> leaves;
        tree.CollectLeavesWithModels(leaves);
        EXPECT_EQ(kAtlas, FindTreeAtlas(tree, leaves));

        std::string error, messages;
        CEdgeBlobOptions options;
        options.alignment.report = [&](const std::string& words) { messages += words + "\n"; };
        ASSERT_TRUE(tree.ComputeEdgeBlobs(options, error)) << error << "\n" << messages;
        // Every edge holds the landmark points of the pairing at both ends: the same rows throughout.
        for (int child = 1; child < tree.GetNodeCount(); ++child)
        {
            SCOPED_TRACE(tree.GetName(child));
            auto blob = storage->GetBlob("From0To" + std::to_string(child) + ".blob");
            CSimplePointSet first, last;
            ReadEnds(*blob, first, last);
            EXPECT_GT(first.GetCount(), 0);
            EXPECT_EQ(first.GetCount(), last.GetCount());
        }
    }
}

// A two-node tree built as the dialog builds it, in the orders a user may take: New Tree (a lone root at
// 0), the root's model the atlas, Add Child (at the present), its model the moved scan, and the root's age
// typed before or after the child was added. Every order computes without the tree being read again.
TEST(TreeAtlasPairingTest, ATwoNodeTreeBuiltByEditsComputesInEveryOrder)
{
    for (const bool ageFirst : {true, false})
    {
        SCOPED_TRACE(ageFirst ? "the root aged before Add Child" : "the root aged after Add Child");
        StreamTest::TempFolder folder;
        for (const std::string& name : {kAtlas, kMoved})
            for (const std::string& file : {name, name + ".corr"})
                std::filesystem::copy_file(kScans + file, folder.File(file));
        std::unique_ptr<CMeshBlend::CTreeInterface> storage =
            CMeshBlend::CTreeOnDisk::Create(folder.File(""), "new.tree");
        const std::string lone = "Version 1\r\n\"Root\" \"none.ply\" 0\r\n\"end\"\r\n";
        Toolbox::CMemoryFile text;
        text.Assign(lone.data(), lone.size());
        ASSERT_TRUE(storage->WriteStructure(text));
        CEvolutionaryTree tree;
        text.Seek(0, Toolbox::CGenericFile::kSeekSet);
        ASSERT_TRUE(tree.ReadFile(text));
        tree.SetStorage(storage.get());

        CTreeEditor editor(tree);
        ASSERT_TRUE(editor.SetModel(0, kAtlas));
        if (ageFirst)
        {
            ASSERT_TRUE(editor.SetTimeText(0, "2"));
        }
        const int child = editor.AddChild(0);
        ASSERT_EQ(1, child);
        if (!ageFirst)
        {
            ASSERT_TRUE(editor.SetTimeText(0, "2"));
        }
        ASSERT_TRUE(editor.SetModel(child, kMoved));
        EXPECT_FLOAT_EQ(2, tree.GetBranchLength(0, 0));
        EXPECT_FLOAT_EQ(2, tree.GetDepth(child));

        std::string error, messages;
        CEdgeBlobOptions options;
        options.alignment.report = [&](const std::string& words) { messages += words + "\n"; };
        ASSERT_TRUE(tree.ComputeEdgeBlobs(options, error)) << error << "\n" << messages;
        EXPECT_TRUE(storage->HasBlob("From0To1.blob"));
    }
}

// Two leaves whose landmark files were copied from a sibling (the moved scan's): their own records name no
// specimen, but the atlas's records pair it with each of them. The atlas is found from that side of the
// pairing, not taken from the first leaf, and what the run says names it.
TEST(TreeAtlasPairingTest, LeavesWhoseRecordsNameNoAtlasArePairedThroughTheAtlassRecords)
{
    StreamTest::TempFolder folder;
    for (const std::string& file : {kAtlas, kAtlas + ".corr"})
        std::filesystem::copy_file(kScans + file, folder.File(file));
    const std::vector<std::string> leaves = {"lapin_tourné.ply", "lapin_second.ply"};
    for (const std::string& leaf : leaves)
        for (const std::string& end : {std::string(), std::string(".corr")})
            std::filesystem::copy_file(kScans + kMoved + end, folder.File(leaf + end));
    // The atlas's own records: its pairing with the moved scan, once for each leaf.
    std::unique_ptr<CMeshBlend::CMeshName> atlasFile(CMeshBlend::CMeshName::Create(folder.File(""), kAtlas));
    CLandmarkData atlas;
    bool newer = false;
    ASSERT_TRUE(atlasFile->ReadLandmarks(atlas, newer));
    const int moved = atlas.FindCorrespondence(kMoved);
    ASSERT_GE(moved, 0);
    const COneWayCurveCorrespondence pairing = *atlas.GetCorrespondence(moved);
    ASSERT_TRUE(pairing.HasPairs());
    for (const std::string& leaf : leaves)
    {
        atlas.SelectCorrespondence(leaf);
        COneWayCurveCorrespondence copy = pairing;
        copy.SetNameB(leaf);
        *atlas.GetActiveCorrespondence() = copy;
    }
    ASSERT_TRUE(atlasFile->WriteLandmarks(atlas));

    std::unique_ptr<CMeshBlend::CTreeInterface> storage =
        CMeshBlend::CTreeOnDisk::Create(folder.File(""), "copied.tree");
    const std::string text =
        "Version 1\r\n\"Root\" \"none.ply\" 2\r\n2.000000 \"Tourné\"\r\n2.000000 \"Second\"\r\n"
        "\"Tourné\" \"" +
        leaves[0] + "\" 0\r\n\"Second\" \"" + leaves[1] + "\" 0\r\n\"end\"\r\n";
    Toolbox::CMemoryFile file;
    file.Assign(text.data(), text.size());
    ASSERT_TRUE(storage->WriteStructure(file));
    CEvolutionaryTree tree;
    file.Seek(0, Toolbox::CGenericFile::kSeekSet);
    ASSERT_TRUE(tree.ReadFile(file));
    tree.SetStorage(storage.get());
    std::vector<int> withModels;
    tree.CollectLeavesWithModels(withModels);
    EXPECT_EQ(kAtlas, FindTreeAtlas(tree, withModels));

    std::string error, messages;
    CEdgeBlobOptions options;
    options.alignment.report = [&](const std::string& words) { messages += words + "\n"; };
    EXPECT_FALSE(tree.ComputeEdgeBlobs(options, error)) << messages;
    EXPECT_NE(std::string::npos, messages.find("no correspondence with the atlas \"lapin_atlas_été"))
        << messages;
    EXPECT_EQ(std::string::npos, messages.find("with the atlas \"lapin_tourné")) << messages;
}
