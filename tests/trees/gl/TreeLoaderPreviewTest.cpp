// The preview tree loader on real blob files into a real preview mesh loader: the edge's end shapes as
// source and target with the cursor as blend factor, moves along a shown edge that read nothing, the cache
// evicting the least used edge, settings changes reading again, and ends that cannot be paired.

#include "trees/CLoaderSettings.h"
#include "trees/CTreeDrawRequest.h"
#include "trees/CTreeLoaderOwner.h"
#include "trees/CTreeLoaderPreview.h"
#include "trees/TreeFolderFixture.h"
#include "trees/gl/CMeshLoader.h"

#include "trees/RecordingPainter.h"

#include <atomic>
#include <filesystem>

namespace
{

struct COwner : CTreeLoaderOwner
{
    std::atomic<int> redraws{0};
    CLoaderSettings settings;
    void NotifyRedraw() override { ++redraws; }
    CLoaderSettings* GetLoaderSettings() override { return &settings; }
};

class TreeLoaderPreviewTest : public TreeFolder::CTreeFolderTest
{
protected:
    void SetUp() override
    {
        CTreeFolderTest::SetUp();
        WriteBlob("From0To1.blob", 2, 0, 4);
        WriteBlob("From1To2.blob", 3, 10, 1);
        WriteBlob("From1To3.blob", 1, 20, 1);
        Attach();
    }

    void Attach()
    {
        loader.Attach(&owner, &meshLoader, storage.get());
        CRecordingPainter painter;
        CTreeDrawRequest request;
        request.bounds = {0, 0, 400, 300};
        request.tree = &tree;
        request.addBlobs = true;
        loader.DrawTree(painter, request);
        ASSERT_EQ(3, loader.GetEdgeCount());
    }

    bool Load(int edge, float position)
    {
        loader.SetCursor(edge, position);
        return loader.LoadMesh(false, false);
    }

    float SourceX() { return meshLoader.GetMesh()->GetVertex(0).x; }
    float TargetX() { return meshLoader.GetTargetMesh()->GetVertex(0).x; }

    COwner owner;
    CMeshLoader meshLoader;
    CTreeLoaderPreview loader;
};

} // namespace

TEST_F(TreeLoaderPreviewTest, EndShapesMorphByTheCursorAndMovesAlongTheEdgeReadNothing)
{
    ASSERT_TRUE(Load(1, 0.25f));
    EXPECT_FLOAT_EQ(10, SourceX());
    EXPECT_FLOAT_EQ(12, TargetX());
    float blend = -1;
    ASSERT_TRUE(meshLoader.GetBlend(&blend));
    EXPECT_FLOAT_EQ(0.25f, blend);
    EXPECT_FLOAT_EQ(0, meshLoader.GetSourcePoints().GetPoint(0)->x);
    EXPECT_FLOAT_EQ(2, meshLoader.GetTargetPoints().GetPoint(0)->x);
    EXPECT_FLOAT_EQ(0.5f, meshLoader.GetLandmarkPoints().GetPoint(0)->x);

    // Remove the blob file: a move along the shown edge needs nothing from it.
    std::filesystem::remove(storage->GetBlobFolder() + "From1To2.blob");
    ASSERT_TRUE(Load(1, 0.75f));
    ASSERT_TRUE(meshLoader.GetBlend(&blend));
    EXPECT_FLOAT_EQ(0.75f, blend);
    EXPECT_FLOAT_EQ(1.5f, meshLoader.GetLandmarkPoints().GetPoint(0)->x);
    EXPECT_EQ(1, loader.GetCache().GetEntry(0).useCount);
    EXPECT_FALSE(loader.IsLocked());
    EXPECT_EQ(2, owner.redraws.load());
}

TEST_F(TreeLoaderPreviewTest, OneStepBlobsBlendAShapeWithItselfAndSettingsReadAgain)
{
    ASSERT_TRUE(Load(2, 0.6f));
    EXPECT_FLOAT_EQ(20, SourceX());
    EXPECT_FLOAT_EQ(20, TargetX());
    ASSERT_TRUE(Load(0, 0.5f));
    EXPECT_FLOAT_EQ(2, meshLoader.GetLandmarkPoints().GetPoint(0)->x);

    // After a settings change the cached edge is read again into a fresh entry; the old count stays.
    loader.SetScaleAllModels(true);
    ASSERT_TRUE(Load(0, 0.5f));
    EXPECT_EQ(0, loader.GetCache().GetEntry(1).useCount);
    EXPECT_EQ(0, loader.GetCache().GetEntry(2).useCount);
    EXPECT_EQ("From0To1.blob", loader.GetCache().GetEntry(2).name);
}

TEST_F(TreeLoaderPreviewTest, EndsThatCannotBePairedShowNothingNew)
{
    ASSERT_TRUE(Load(1, 0.0f));
    // Ends of different vertex counts.
    auto blob = storage->GetBlob("From0To1.blob");
    CMeshBlend::CBlobInterface::MissingList missing;
    ASSERT_TRUE(blob->Create(2, 1, missing, true));
    CMesh small;
    small.Allocate(3, 1);
    for (int c = 0; c < 3; ++c)
        small.GetTriangle(0).SetCorner(c, &small.GetKnot(c));
    ASSERT_TRUE(blob->WriteMesh(0, 0, TreeFolder::MakeMesh(5, 0), 1.0f));
    ASSERT_TRUE(blob->WriteMesh(1, 0, small, 1.0f));
    CSimplePointSet points;
    ASSERT_TRUE(blob->WriteInfo(0, points, {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
    ASSERT_TRUE(blob->WriteInfo(1, points, {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
    blob->Close();
    Attach();
    ASSERT_TRUE(Load(0, 0.5f));
    EXPECT_FLOAT_EQ(10, SourceX());
    EXPECT_EQ(-1, loader.GetCache().Find("From0To1.blob"));
    EXPECT_FALSE(loader.IsLocked());
}
