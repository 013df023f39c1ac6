// Blobs a tree edit dropped stay dropped in a project: the tree loader, drawing the edited tree as the
// tree window does, asks the project for no blob it lacks, so neither the "TreeBlobs" group nor empty blobs
// come back, and the project stored and opened again holds none.

#include "RecordingPainter.h"
#include "TreeFolderFixture.h"

#include "trees/CEvolutionaryTree.h"
#include "trees/CTreeDrawRequest.h"
#include "trees/CTreeEditor.h"
#include "trees/CTreeLoadingInterface.h"

#include "project/CBlobInterface.h"
#include "project/CModelDatabase.h"
#include "project/CTreeInDatabase.h"
#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>

namespace
{

class CTestLoader : public CTreeLoadingInterface
{
public:
    bool LoadMesh(bool alreadyLocked, bool) override
    {
        if (alreadyLocked)
            GetLock().Unlock();
        return true;
    }
};

// The edges drawn as the tree window draws them, each with its blob.
void Draw(CTreeLoadingInterface& loader, const CEvolutionaryTree& tree)
{
    CRecordingPainter painter;
    std::vector<CNodeHitBox> hitBoxes;
    CTreeDrawRequest request;
    request.bounds = {0, 0, 400, 300};
    request.tree = &tree;
    request.addBlobs = true;
    request.hitBoxes = &hitBoxes;
    loader.ClearEdges();
    loader.DrawTree(painter, request);
}

// The steps of the blobs the loader found for its edges.
std::vector<int> EdgeSteps(const CTreeLoadingInterface& loader)
{
    std::vector<int> steps;
    for (const auto& edge : loader.GetEdges())
    {
        const CTreeLoadingInterface::CBlobEntry* entry = loader.FindBlob(edge.blobName);
        steps.push_back(entry != nullptr ? entry->GetStepCount() : -1);
    }
    return steps;
}

class TreeBlobsDroppedTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("p", path));
        ASSERT_TRUE(database.Open(path));
        ASSERT_TRUE(database.AddTree("Evolutionary Tree 1", 0, 1024, item));
        Toolbox::CMemoryFile text;
        const std::string tree = TreeFolder::kTreeText;
        text.Assign(reinterpret_cast<const std::uint8_t*>(tree.data()), tree.size());
        // The payload is what lies before the file's position.
        text.Seek(0, Toolbox::CGenericFile::kSeekEnd);
        ASSERT_TRUE(database.SetFileData(item, text));
    }

    int BlobGroup() { return database.FindItem("TreeBlobs", item, true); }

    StreamTest::TempFolder folder;
    std::string path = folder.File("p.tess");
    CModelDatabase database;
    int item = 0;
};

} // namespace

TEST_F(TreeBlobsDroppedTest, DeleteNodeStoreAndReopenLeaveNoBlobs)
{
    auto storage = CMeshBlend::CTreeInDatabase::Create(item, &database);
    CEvolutionaryTree tree;
    {
        Toolbox::CMemoryFile text;
        ASSERT_TRUE(storage->ReadStructure(text));
        text.Seek(0, Toolbox::CGenericFile::kSeekSet);
        ASSERT_TRUE(tree.ReadFile(text));
    }
    ASSERT_EQ(4, tree.GetNodeCount());
    tree.SetStorage(storage.get());
    for (const char* name : {"From0To1.blob", "From1To2.blob", "From1To3.blob", "FullTree.blob"})
    {
        std::unique_ptr<CMeshBlend::CBlobInterface> blob = storage->GetBlob(name);
        CMeshBlend::CBlobInterface::MissingList missing;
        ASSERT_TRUE(blob->Create(2, 1, missing, true));
        for (int s = 0; s < 2; ++s)
            ASSERT_TRUE(blob->WriteMesh(s, 0, TreeFolder::MakeMesh(float(s), 0), 1.0f));
        blob->Close();
    }
    CTestLoader loader;
    loader.Attach(nullptr, nullptr, storage.get());
    Draw(loader, tree);
    ASSERT_EQ((std::vector<int>{2, 2, 2}), EdgeSteps(loader));

    // Delete Node drops the blobs; the loader, attached again as the dialog does, draws the edited tree.
    CTreeEditor editor(tree);
    ASSERT_TRUE(editor.Delete(3));
    ASSERT_TRUE(editor.DroppedBlobs());
    EXPECT_EQ(0, BlobGroup());
    loader.Attach(nullptr, nullptr, storage.get());
    Draw(loader, tree);
    EXPECT_EQ((std::vector<int>{0, 0}), EdgeSteps(loader)) << "no edge has a shape";
    EXPECT_EQ(0, BlobGroup()) << "drawing wrote the blobs again";
    for (const char* name : {"From0To1.blob", "From1To2.blob"})
        EXPECT_FALSE(storage->HasBlob(name)) << name;

    // Stored and opened again: still none.
    ASSERT_TRUE(database.UpdateFile());
    loader.Attach(nullptr, nullptr, nullptr);
    tree.SetStorage(nullptr);
    storage.reset();
    ASSERT_TRUE(database.Close());
    CModelDatabase reopened;
    ASSERT_TRUE(reopened.Open(path));
    EXPECT_EQ(0, reopened.FindItem("TreeBlobs", item, true));
    auto again = CMeshBlend::CTreeInDatabase::Create(item, &reopened);
    CTestLoader fresh;
    fresh.Attach(nullptr, nullptr, again.get());
    Draw(fresh, tree);
    EXPECT_EQ((std::vector<int>{0, 0}), EdgeSteps(fresh));
    EXPECT_EQ(0, reopened.FindItem("TreeBlobs", item, true));
}
