// The accurate tree loader on real blob files into a real ring mesh loader: the shape at the cursor (a
// stored step, or the blend of the stored steps either side), with the cursor's place, no second load of
// the same place, empty steps bridged, and loads on workers joined before the loader goes.

#include "RecordingPainter.h"
#include "TreeFolderFixture.h"

#include "trees/CLoaderSettings.h"
#include "trees/CMeshDoubler.h"
#include "trees/CTreeDrawRequest.h"
#include "trees/CTreeLoaderAccurate.h"
#include "trees/CTreeLoaderOwner.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

// The window's part: counts the redraws and owns the settings.
struct COwner : CTreeLoaderOwner
{
    std::atomic<int> redraws{0};
    CLoaderSettings settings;
    void NotifyRedraw() override { ++redraws; }
    CLoaderSettings* GetLoaderSettings() override { return &settings; }
};

class TreeLoaderAccurateTest : public TreeFolder::CTreeFolderTest
{
protected:
    void SetUp() override
    {
        CTreeFolderTest::SetUp();
        WriteBlob("From0To1.blob", 3, 0, 1);
        WriteBlob("From1To2.blob", 3, 10, 1);
        // Only the end steps hold a shape, as the tree alignment writes them.
        auto blob = storage->GetBlob("From1To3.blob");
        CMeshBlend::CBlobInterface::MissingList missing;
        ASSERT_TRUE(blob->Create(3, 1, missing, true));
        for (const int step : {0, 2})
        {
            ASSERT_TRUE(blob->WriteMesh(step, 0, TreeFolder::MakeMesh(20.0f + float(step), 0), 1.0f));
            CSimplePointSet points;
            points.AddPoint(Toolbox::CPoint<float>(0, 0, 0), false, 0);
            ASSERT_TRUE(blob->WriteInfo(step, points, {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
        }
        blob->Close();
        loader.Attach(&owner, &doubler, storage.get());
        CRecordingPainter painter;
        CTreeDrawRequest request;
        request.bounds = {0, 0, 400, 300};
        request.tree = &tree;
        request.addBlobs = true;
        loader.DrawTree(painter, request);
        ASSERT_EQ(3, loader.GetEdgeCount());
    }

    float ShownX()
    {
        return doubler.GetMesh()->GetVertexCount() > 0 ? doubler.GetMesh()->GetVertex(0).x : -1.0f;
    }

    COwner owner;
    CMeshDoubler doubler;
    CTreeLoaderAccurate loader;
};

} // namespace

TEST_F(TreeLoaderAccurateTest, ShowsTheShapeAtTheCursorWithItsPlaceOnce)
{
    EXPECT_EQ(&owner.settings, doubler.GetLoaderSettings());
    struct Case
    {
        int edge;
        float position;
        float x; // the shown shape's first vertex
        float landmark;
    };
    // Edge 1's steps 0, 1, 2 stand at 0, 0.5 and 1; between them the shape is their blend.
    for (const Case& c : {Case{1, 1.0f, 12, 2}, Case{1, 0.5f, 11, 1}, Case{1, 0.0f, 10, 0},
                          Case{0, 0.7f, 1.4f, 1.4f}, Case{0, 0.9f, 1.8f, 1.8f}, Case{0, 1.0f, 2, 2}})
    {
        SCOPED_TRACE(std::to_string(c.edge) + " at " + std::to_string(c.position));
        loader.SetCursor(c.edge, c.position);
        ASSERT_TRUE(loader.LoadMesh(false, false));
        EXPECT_NEAR(c.x, ShownX(), 1e-5f);
        EXPECT_NEAR(c.landmark, doubler.GetLandmarkPoints().GetPoint(0)->x, 1e-5f);
        const CMeshLoadingInterface::CPlace& place = doubler.GetPlace();
        EXPECT_EQ(c.edge, place.edge);
        EXPECT_EQ(loader.GetEdgeFrom(c.edge), place.from);
        EXPECT_EQ(loader.GetEdgeTo(c.edge), place.to);
        EXPECT_FLOAT_EQ(c.position, place.position);
        EXPECT_FALSE(loader.IsLocked());
    }
    // The same place again asks for nothing.
    const int ring = doubler.GetCurrentIndex();
    EXPECT_TRUE(loader.LoadMesh(false, false));
    EXPECT_EQ(ring, doubler.GetCurrentIndex());
    EXPECT_EQ(6, owner.redraws.load());
}

// The tree alignment stores only an edge's two end steps: every place between shows their blend.
TEST_F(TreeLoaderAccurateTest, EmptyStepsAreBridgedByTheStoredStepsAround)
{
    loader.SetCursor(2, 1.0f);
    ASSERT_TRUE(loader.LoadMesh(false, false));
    EXPECT_FLOAT_EQ(22, ShownX());
    for (const float position : {0.5f, 0.25f, 0.0f})
    {
        loader.SetCursor(2, position);
        EXPECT_TRUE(loader.LoadMesh(false, false));
        EXPECT_NEAR(20.0f + 2 * position, ShownX(), 1e-5f) << position;
        EXPECT_FLOAT_EQ(position, doubler.GetPlace().position);
    }
    EXPECT_FALSE(loader.IsLocked());

    // No edge under the cursor: refused, and a lock handed over is given back.
    loader.SetCursor(7, 0.5f);
    ASSERT_TRUE(loader.GetLock().Lock("handler", true));
    EXPECT_FALSE(loader.LoadMesh(true, true));
    EXPECT_FALSE(loader.IsLocked());
}

TEST_F(TreeLoaderAccurateTest, BackgroundLoadsEndOnTheirWorkersAndAreJoined)
{
    const auto waitForLoad = [&]
    {
        while (loader.IsLocked())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    for (int k = 0; k <= 10; ++k)
    {
        waitForLoad();
        ASSERT_TRUE(loader.GetLock().Lock("handler", true));
        loader.SetCursor(1, float(k) / 10.0f);
        loader.LoadMesh(true, true);
    }
    waitForLoad();
    loader.JoinWorkers();
    EXPECT_FALSE(loader.IsLocked());
    EXPECT_FLOAT_EQ(12, ShownX());
    EXPECT_GE(owner.redraws.load(), 3);
}
