// The per-pane semi-landmark worker on a real specimen: publication on the UI thread, reuse of unchanged
// primitives, coalesced requests during rapid drags with no stale entries, stale results dropped, and
// destruction or rebinding while a computation runs.

#include "editor/CSemiLandmarkWorker.h"

#include "editor/BumpyPlate.h"
#include "editor/ComputeSemiLandmarks.h"

#include "platform/UiThread.h"

#include "common/QueueingDispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace
{
using namespace EditorTestSupport;
using Cache = CSemiLandmarkCache;

class CSemiLandmarkWorkerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Platform::SetUiDispatcher(&dispatcher);
        MakeBumpyPlate(specimen, 81, 10.0f);
        CLandmarkData& set = specimen.GetLandmarks();
        set.AddSinglePoint(AddPointAbove(set, -8, -8));
        for (int c = 0; c < 4; ++c)
            AddCurveAbove(set, -8, -6.1f + 1.5f * c, 6);
        for (int p = 0; p < 3; ++p)
            AddPatchAbove(set, 1.1f, -8.1f + 5.0f * p, 4, 9);
    }
    void TearDown() override { Platform::SetUiDispatcher(nullptr); }

    // Runs the UI queue until the worker's cache has the specimen's current revision.
    bool PumpUntilCurrent(CSemiLandmarkWorker& worker)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            dispatcher.RunQueued();
            if (worker.CopyCache().revision == specimen.GetLandmarks().GetRevision())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The cache a fresh computation gives for the specimen as it stands.
    Cache FreshCache()
    {
        Cache fresh;
        ComputeSemiLandmarks(
            specimen, Cache(), false, [] { return false; }, fresh);
        return fresh;
    }

    static void ExpectSameEntries(const Cache& expected, const Cache& actual)
    {
        ASSERT_EQ(expected.GetEntryCount(), actual.GetEntryCount());
        EXPECT_EQ(expected.owners, actual.owners);
        EXPECT_EQ(expected.counts, actual.counts);
        for (int e = 0; e < expected.GetEntryCount(); ++e)
        {
            EXPECT_EQ(*expected.surfacePoints.GetPoint(e), *actual.surfacePoints.GetPoint(e))
                << "entry " << e;
            EXPECT_EQ(*expected.referencePoints.GetPoint(e), *actual.referencePoints.GetPoint(e))
                << "entry " << e;
        }
    }

    // Moves landmark point p by (dx, dy), as a drag on the surface does.
    void MovePoint(int p, float dx, float dy)
    {
        CLandmarkPoint record = specimen.GetLandmarks().GetPoint(p);
        record.position =
            Toolbox::CPoint<float>(record.position.x + dx, record.position.y + dy, record.position.z);
        specimen.GetLandmarks().SetPointRecord(p, record);
    }

    CQueueingDispatcher dispatcher;
    CMeshBlend::CMeshData specimen;
    int repaints = 0;
};

} // namespace

TEST_F(CSemiLandmarkWorkerTest, PublishesOnTheUiThreadAndReusesUnchangedPrimitives)
{
    CSemiLandmarkWorker worker([this] { ++repaints; });
    worker.Bind(&specimen);
    ASSERT_TRUE(worker.Request());
    EXPECT_FALSE(worker.Request()) << "the same revision is requested once";
    ASSERT_TRUE(PumpUntilCurrent(worker));
    EXPECT_EQ(1, repaints);
    EXPECT_FALSE(specimen.GetLandmarks().IsModified()) << "publication clears the changed flags";
    const Cache first = worker.CopyCache();
    ExpectSameEntries(FreshCache(), first);
    EXPECT_EQ(1 + 4 * 10 + 3 * 81, first.GetEntryCount());
    EXPECT_EQ(first.report, "") << "a clean specimen has nothing to report";

    // Moving the first curve's end changes its samples only; the others are reused unchanged.
    MovePoint(specimen.GetLandmarks().GetCurve(0).GetPointIndex(2), 0.5f, 0);
    ASSERT_TRUE(worker.Request());
    ASSERT_TRUE(PumpUntilCurrent(worker));
    const Cache second = worker.CopyCache();
    ExpectSameEntries(FreshCache(), second);
    EXPECT_NE(*first.surfacePoints.GetPoint(10), *second.surfacePoints.GetPoint(10));
}

TEST_F(CSemiLandmarkWorkerTest, RapidDragsLeaveNoStaleEntries)
{
    CSemiLandmarkWorker worker([this] { ++repaints; });
    worker.Bind(&specimen);
    const int curvePoint = specimen.GetLandmarks().GetCurve(1).GetPointIndex(1);
    const int patchPoint = specimen.GetLandmarks().GetPatch(2).GetPointIndices()[4];
    for (int move = 0; move < 400; ++move)
    {
        MovePoint(curvePoint, move % 2 ? 0.01f : -0.005f, 0.002f);
        MovePoint(patchPoint, 0, move % 3 ? 0.003f : -0.004f);
        worker.Request();
        if (move % 7 == 0)
            dispatcher.RunQueued(); // the UI thread paints now and then during the drag
    }
    ASSERT_TRUE(PumpUntilCurrent(worker));
    EXPECT_LT(worker.GetPublicationCount(), 400) << "requests coalesce";
    ExpectSameEntries(FreshCache(), worker.CopyCache());
}

TEST_F(CSemiLandmarkWorkerTest, AResultForAnOlderRevisionIsNotPublished)
{
    CSemiLandmarkWorker worker([this] { ++repaints; });
    worker.Bind(&specimen);
    ASSERT_TRUE(worker.Request());
    MovePoint(0, 0.001f, 0); // an edit while the worker computes
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (dispatcher.QueuedCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(1, dispatcher.RunQueued());
    EXPECT_EQ(0, worker.GetPublicationCount()) << "the result was older than the set";
    EXPECT_EQ(0, repaints);
    EXPECT_TRUE(specimen.GetLandmarks().IsModified()) << "flags stay set while nothing is published";
    ASSERT_TRUE(worker.Request());
    ASSERT_TRUE(PumpUntilCurrent(worker));
    ExpectSameEntries(FreshCache(), worker.CopyCache());
}

TEST_F(CSemiLandmarkWorkerTest, ClosingOrRebindingMidRunIsSafe)
{
    // Closing: the worker goes while computing; its queued publication is dropped afterwards.
    {
        CSemiLandmarkWorker worker([this] { ++repaints; });
        worker.Bind(&specimen);
        worker.Request();
    }
    dispatcher.RunQueued();
    EXPECT_EQ(0, repaints);

    // Loading another specimen into the pane: the cache empties and the same revision computes again.
    CSemiLandmarkWorker worker([this] { ++repaints; });
    worker.Bind(&specimen);
    ASSERT_TRUE(worker.Request());
    ASSERT_TRUE(PumpUntilCurrent(worker));
    CMeshBlend::CMeshData other;
    MakeBumpyPlate(other, 11, 10.0f);
    AddCurveAbove(other.GetLandmarks(), -2, 0, 4);
    worker.Bind(&other);
    EXPECT_EQ(-1, worker.CopyCache().revision);
    EXPECT_EQ(-1, worker.GetLastRequestedRevision());
    ASSERT_TRUE(worker.Request());
    worker.Bind(nullptr); // closing mid-run
    dispatcher.RunQueued();
    EXPECT_EQ(0, worker.CopyCache().GetEntryCount());
    EXPECT_FALSE(worker.Request()) << "nothing bound";
}
