// The tree loader's model part on a real tree folder with real blob files: edges and blob names, the
// animation sequence, the extent and the rescaled display tree, the layout on the time axis, hit tests,
// the cursor's step and the preview cache.

#include "RecordingPainter.h"
#include "TreeFolderFixture.h"

#include "trees/CEvolutionaryCache.h"
#include "trees/CEvolutionaryTree.h"
#include "trees/CTreeDrawRequest.h"
#include "trees/CTreeLoadingInterface.h"
#include "trees/TreeHitTest.h"
#include "trees/TreeInterpolation.h"

#include "project/CTreeOnDisk.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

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

class TreeLoaderTest : public TreeFolder::CTreeFolderTest
{
protected:
    void Draw(CTreeLoadingInterface& loader, CRecordingPainter& painter, const CEvolutionaryTree& shown,
              bool addBlobs = true, float scale = 1)
    {
        CTreeDrawRequest request;
        request.bounds = {0, 0, 400, 300};
        request.scale = scale;
        request.tree = &shown;
        request.addBlobs = addBlobs;
        request.hitBoxes = &hitBoxes;
        request.currentNode = currentNode;
        loader.DrawTree(painter, request);
    }

    std::vector<CNodeHitBox> hitBoxes;
    int currentNode = -1;
};

} // namespace

TEST_F(TreeLoaderTest, SequenceStartsAtTheFirstLeafAndEndsBackAtTheRoot)
{
    WriteAllBlobs(3);
    CTestLoader loader;
    loader.Attach(nullptr, nullptr, storage.get());
    CRecordingPainter painter;
    Draw(loader, painter, tree);
    ASSERT_EQ(3, loader.GetEdgeCount());

    std::vector<CTreeLoadingInterface::CFrame> frames;
    loader.BuildSequenceFromRoot(frames, &tree);
    std::vector<std::array<int, 3>> seen; // edge from, edge to, step
    for (const auto& frame : frames)
    {
        seen.push_back({loader.GetEdgeFrom(frame.edge), loader.GetEdgeTo(frame.edge), frame.step});
        EXPECT_FLOAT_EQ(float(frame.step) / 2.0f, frame.t);
    }
    const std::vector<std::array<int, 3>> expected = {{1, 2, 2}, {1, 2, 1}, {1, 2, 0}, {1, 3, 0},
                                                      {1, 3, 1}, {1, 3, 2}, {1, 3, 2}, {1, 3, 1},
                                                      {1, 3, 0}, {0, 1, 2}, {0, 1, 1}, {0, 1, 0}};
    EXPECT_EQ(expected, seen);
    EXPECT_FALSE(loader.IsLocked());

    // Without blob entries (nothing attached while drawing) and for a lone root there is nothing to play.
    CTestLoader bare;
    bare.Attach(nullptr, nullptr, storage.get());
    Draw(bare, painter, tree, false);
    bare.BuildSequenceFromRoot(frames, &tree);
    EXPECT_TRUE(frames.empty());
    CEvolutionaryTree lone;
    lone.DeleteSubtree(2);
    loader.BuildSequenceFromRoot(frames, &lone);
    EXPECT_TRUE(frames.empty());
}

TEST_F(TreeLoaderTest, BlobNamesFollowTheHighestStoredKind)
{
    struct Case
    {
        const char* file;
        int stage;
        const char* name;
    };
    for (const Case& c : {Case{nullptr, 0, "From0To1.blob"}, Case{"e.From0To1.blob", 2, "From0To1.blob"},
                          Case{"b.e.From0To1.blob", 3, "b.e.From0To1.blob"}})
    {
        std::filesystem::create_directories(storage->GetBlobFolder());
        if (c.file != nullptr)
            std::ofstream(storage->GetBlobFolder() + c.file, std::ios::binary) << "x";
        CTestLoader loader;
        loader.Attach(nullptr, nullptr, storage.get());
        EXPECT_EQ(c.stage, loader.GetBlobStage()) << c.stage;
        EXPECT_EQ(c.name, loader.GetBlobName(0, 1)) << c.stage;
    }
    CTestLoader loader;
    loader.Attach(nullptr, nullptr, storage.get());
    loader.SetBlobStage(1);
    EXPECT_EQ(1, loader.GetBlobStage());
    EXPECT_EQ("From0To1.blob", loader.GetBlobName(0, 1));
}

TEST_F(TreeLoaderTest, BoundsCoverEveryFirstStepAndBranchesFollowTheShapeChange)
{
    // Shape change along the edges: 2 to A, 1 to B, none to C (a blob of one step).
    WriteBlob("From0To1.blob", 2, 0, 2);
    WriteBlob("From1To2.blob", 3, -5, 0.5f);
    WriteBlob("From1To3.blob", 1, 7, 1);
    CTestLoader loader;
    loader.Attach(nullptr, nullptr, storage.get());
    CRecordingPainter painter;
    Draw(loader, painter, tree);

    CEvolutionaryTree display = tree;
    std::array<float, 6> extent{};
    ASSERT_TRUE(loader.DetermineTreeBounds(&display, extent));
    const std::array<float, 6> expected{-5, 10, 0, 1, 0, 1.5f};
    EXPECT_EQ(expected, extent);
    EXPECT_FLOAT_EQ(10, display.GetTime(0));
    EXPECT_FLOAT_EQ(6, display.GetTime(1)); // the greatest change keeps its length 4
    EXPECT_FLOAT_EQ(4, display.GetTime(2)); // half the change, half the length
    EXPECT_FLOAT_EQ(6, display.GetTime(3)); // no change, no length

    // Only once per dirty flag.
    CEvolutionaryTree again = tree;
    EXPECT_FALSE(loader.DetermineTreeBounds(&again, extent));
    EXPECT_FLOAT_EQ(0, again.GetTime(2));
}

TEST_F(TreeLoaderTest, NoShapeChangeAnywhereKeepsTheTimes)
{
    for (const char* name : {"From0To1.blob", "From1To2.blob", "From1To3.blob"})
        WriteBlob(name, 2, 0, 0);
    CTestLoader loader;
    loader.Attach(nullptr, nullptr, storage.get());
    CRecordingPainter painter;
    Draw(loader, painter, tree);
    CEvolutionaryTree display = tree;
    std::array<float, 6> extent{};
    loader.DetermineTreeBounds(&display, extent);
    for (int id = 0; id < 4; ++id)
        EXPECT_FLOAT_EQ(tree.GetTime(id), display.GetTime(id)) << id;
}

TEST(ShapeDistanceTest, CentredPointsPresentAtBothEnds)
{
    CSimplePointSet a, b, shorter;
    a.AddPoint({0, 0, 0}, false, 0);
    a.AddPoint({1, 0, 0}, false, 0);
    a.AddPoint({5, 5, 5}, true, 0);
    b.AddPoint({10, 3, 0}, false, 0);
    b.AddPoint({11, 4, 0}, false, 0);
    b.AddPoint({0, 0, 0}, false, 0);
    shorter.AddPoint({0, 0, 0}, false, 0);
    // Centres (10, 0, 0) and (0, 0, 0): each present point moved by (0, 3, 0) and (0, 4, 0).
    EXPECT_FLOAT_EQ(5, ShapeDistance(a, b, {0, 0, 0}, {10, 0, 0}));
    EXPECT_FLOAT_EQ(0, ShapeDistance(CSimplePointSet(), b, {0, 0, 0}, {0, 0, 0}));
    EXPECT_FLOAT_EQ(0, ShapeDistance(a, shorter, {0, 0, 0}, {0, 0, 0}));
}

TEST_F(TreeLoaderTest, LayoutPutsTheRootAtItsAgeAndTheLeavesAtZero)
{
    CTestLoader loader;
    loader.Attach(nullptr, nullptr, storage.get());
    CRecordingPainter painter;
    currentNode = 2;
    Draw(loader, painter, tree);

    ASSERT_EQ(3, loader.GetEdgeCount());
    const auto& edges = loader.GetEdges();
    // Root at the left, A at 4/10 of the axis, the leaves at its right end, each in the middle of its rows.
    const float left = edges[0].fromPoint[0];
    const float right = edges[1].toPoint[0];
    EXPECT_EQ(edges[1].toPoint[0], edges[2].toPoint[0]);
    EXPECT_NEAR(left + (right - left) * 0.4f, edges[0].toPoint[0], 1.0f);
    EXPECT_EQ(edges[0].toPoint, edges[1].fromPoint);
    EXPECT_LT(edges[1].toPoint[1], edges[0].toPoint[1]);
    EXPECT_GT(edges[2].toPoint[1], edges[0].toPoint[1]);

    // Labels: A's time, the current leaf in orange, C (model not stored) framed in red.
    ASSERT_NE(nullptr, painter.LastText("6.0"));
    EXPECT_EQ((CTreeRgb{255, 128, 64}), painter.LastText("B")->colour);
    EXPECT_EQ((CTreeRgb{0, 0, 0}), painter.LastText("C")->colour);
    int redFrames = 0;
    for (const auto& frame : painter.frames3d)
        redFrames += frame.colour == CTreeRgb{196, 0, 0};
    EXPECT_EQ(1, redFrames);
    // The axis label ends inside the window, not cut off at its right edge.
    const CRecordingPainter::CText* label = painter.LastText("millions of years ago");
    ASSERT_NE(nullptr, label);
    painter.SetFont(label->font);
    EXPECT_LE(label->x + painter.MeasureText(label->text).first, 400);
    // Ticks on round ages, each number whole inside the window.
    for (const char* tick : {"8", "4", "0"})
    {
        const CRecordingPainter::CText* number = painter.LastText(tick);
        ASSERT_NE(nullptr, number) << tick;
        painter.SetFont(number->font);
        const int half = painter.MeasureText(number->text).first / 2;
        EXPECT_GE(number->x - half, 0) << tick;
        EXPECT_LE(number->x + half, 400) << tick;
    }
    // Two hit boxes per node (box and label).
    EXPECT_EQ(8u, hitBoxes.size());
}

// An internal node's time is drawn in a readable font at every window size: not below 9 points and not
// below three quarters of the leaf names' font.
TEST_F(TreeLoaderTest, InternalNodeTimesStayReadableAtEveryScale)
{
    for (const float scale : {0.25f, 1.0f, 2.4f, 10.0f})
    {
        SCOPED_TRACE(scale);
        CTestLoader loader;
        loader.Attach(nullptr, nullptr, storage.get());
        CRecordingPainter painter;
        Draw(loader, painter, tree, true, scale);
        const CRecordingPainter::CText* time = painter.LastText("6.0");
        const CRecordingPainter::CText* leaf = painter.LastText("B");
        ASSERT_NE(nullptr, time);
        ASSERT_NE(nullptr, leaf);
        EXPECT_GE(time->font, 90);
        EXPECT_GE(4 * time->font, 3 * leaf->font);
    }
}

TEST_F(TreeLoaderTest, TopDownLayoutSharesEachNodesWidthAmongItsChildren)
{
    CTestLoader loader;
    loader.Attach(nullptr, nullptr, storage.get());
    CRecordingPainter painter;
    painter.SetFont(100);
    CTreeDrawRequest request;
    request.tree = &tree;
    loader.DrawSubtreeTopDown(painter, request, 0, CTreeRect{0, 0, 400, 300});
    // Root (10) at the top centre; A (branch 4) below it; B and C (branch 6 from A at 6) at the bottom,
    // in the middles of A's two halves.
    ASSERT_EQ(3, loader.GetEdgeCount());
    const auto& edges = loader.GetEdges();
    EXPECT_EQ((CTreePoint{200, 0, 0}), edges[0].fromPoint);
    EXPECT_EQ((CTreePoint{200, 120, 0}), edges[0].toPoint);
    EXPECT_EQ((CTreePoint{200, 120, 0}), edges[1].fromPoint);
    EXPECT_EQ((CTreePoint{100, 300, 0}), edges[1].toPoint);
    EXPECT_EQ((CTreePoint{300, 300, 0}), edges[2].toPoint);
    EXPECT_EQ(3u, painter.lines.size());
    // Labels: the first four characters, written for nodes with a model; C's model is not stored.
    EXPECT_EQ(nullptr, painter.LastText("Root"));
    EXPECT_NE(nullptr, painter.LastText("B"));
    EXPECT_NE(nullptr, painter.LastText("C"));
    int red = 0;
    for (const auto& frame : painter.frames3d)
        red += frame.colour == CTreeRgb{196, 0, 0};
    EXPECT_EQ(1, red);
    EXPECT_EQ(4u, painter.frames3d.size());
}

TEST_F(TreeLoaderTest, LoneRootAndTimesOfZeroDrawWithoutDividingByZero)
{
    CTestLoader loader;
    CRecordingPainter painter;
    CEvolutionaryTree lone;
    lone.DeleteSubtree(2);
    Draw(loader, painter, lone);
    EXPECT_EQ(0, loader.GetEdgeCount());
    ASSERT_NE(nullptr, painter.LastText("Root"));
    EXPECT_EQ((CTreeRgb{196, 0, 0}), painter.LastText("Root")->colour);
    EXPECT_NE(nullptr, painter.LastText("millions of years ago"));

    // Every time 0: children stand at their parent's time, except that one on its parent's row stands
    // just right of the parent's label, apart from it; the axis has its one tick.
    CEvolutionaryTree flat = tree;
    for (int id : {3, 2, 1, 0})
        flat.SetTime(id, 0);
    CRecordingPainter flatPainter;
    Draw(loader, flatPainter, flat);
    ASSERT_EQ(3, loader.GetEdgeCount());
    for (const auto& edge : loader.GetEdges())
    {
        SCOPED_TRACE(edge.to);
        const bool sameRow = edge.fromPoint[1] == edge.toPoint[1];
        EXPECT_EQ(sameRow, edge.to == 1);
        if (sameRow)
            EXPECT_GT(edge.toPoint[0], edge.fromPoint[0] + 10);
        else
            EXPECT_EQ(edge.fromPoint[0], edge.toPoint[0]);
        EXPECT_FALSE(std::isnan(edge.toPoint[1]));
    }
    int edge = -1;
    float position = -1;
    ASSERT_TRUE(loader.HitTestEdge(edge == -1 ? loader.GetEdges()[0].fromPoint[0] : 0,
                                   loader.GetEdges()[0].fromPoint[1], edge, position));
    EXPECT_FALSE(std::isnan(position));
}

TEST_F(TreeLoaderTest, ClicksFindTheNearestEdgeWithin40Units)
{
    CTestLoader loader;
    CRecordingPainter painter;
    Draw(loader, painter, tree);
    const auto& b = loader.GetEdges()[1]; // A -> B
    int edge = -1;
    float position = -1;
    ASSERT_TRUE(loader.HitTestEdge(b.toPoint[0] - 1, b.toPoint[1], edge, position));
    EXPECT_EQ(1, edge);
    EXPECT_GT(position, 0.9f);
    EXPECT_FALSE(loader.HitTestEdge(b.toPoint[0] + 100, b.toPoint[1] + 100, edge, position));
}

TEST(TreeHitTestTest, ElbowParameter)
{
    struct Case
    {
        CTreePoint p, q, r;
        float t;
    };
    for (const Case& c : {
             Case{{25, 10, 0}, {0, 10, 0}, {100, 10, 0}, 0.25f}, // on a horizontal edge
             Case{{0, 30, 0}, {0, 10, 0}, {60, 50, 0}, 0.2f},    // down the elbow's first leg (20 of 100)
             Case{{30, 50, 0}, {0, 10, 0}, {60, 50, 0}, 0.7f},   // along its second leg
             Case{{5, 5, 0}, {3, 3, 0}, {3, 3, 0}, 0.0f},        // an edge of no length
         })
        EXPECT_NEAR(c.t, GetElbowParameter(c.p, c.q, c.r), 1e-5f) << c.p[0] << "," << c.p[1];
}

TEST(TreeAxisTest, TicksEveryFourOnRoundAgesAndTheRootAge)
{
    // Ages 8, 4, 0: the root's 10 would crowd 8.
    EXPECT_EQ((std::vector<int>{2, 6, 10}), ComputeAxisTicks(10));
    EXPECT_EQ((std::vector<int>{0, 3}), ComputeAxisTicks(3));
    EXPECT_EQ((std::vector<int>{0, 4}), ComputeAxisTicks(4));
    EXPECT_EQ((std::vector<int>{0}), ComputeAxisTicks(0));
    EXPECT_TRUE(ComputeAxisTicks(-1).empty());
}

// A long axis gets ticks its numbers can be read at: a root at 1003 million years in 400 pixels with
// numbers 30 pixels wide has a tick every 200 (every 4 gave 251 ticks smeared into grey), on the round ages
// 1000, 800, ..., 0 (not 1003, 803, ..., 203, 0).
TEST(TreeAxisTest, TicksOfALongAxisStandAsFarApartAsTheirNumbersNeed)
{
    EXPECT_EQ(4, ChooseAxisTickStep(10, 400, 20));
    EXPECT_EQ(200, ChooseAxisTickStep(1003, 400, 30));
    EXPECT_EQ(20, ChooseAxisTickStep(120, 200, 20));
    EXPECT_EQ((std::vector<int>{3, 203, 403, 603, 803, 1003}), ComputeAxisTicks(1003, 200));
    // Ages 100, 50, 0: the root's 120 would crowd 100.
    EXPECT_EQ((std::vector<int>{20, 70, 120}), ComputeAxisTicks(120, 50));
    for (const int m : {7, 45, 1003, 250000})
        for (const int width : {60, 300, 1200})
        {
            const std::vector<int> ticks = ComputeAxisTicks(m, ChooseAxisTickStep(m, width, 24));
            ASSERT_GE(ticks.size(), 2u);
            EXPECT_EQ(m, ticks.back());
            for (std::size_t i = 1; ticks.size() > 2 && i < ticks.size(); ++i)
                EXPECT_GE(double(width) * (ticks[i] - ticks[i - 1]) / m, 24.0) << m << " " << width;
        }
}

TEST(TreeCursorTest, StepUnderTheCursorIsClampedToTheBlob)
{
    struct Case
    {
        int steps;
        float position;
        int step;
    };
    for (const Case& c : {Case{5, 1.0f, 4}, Case{5, 0.0f, 0}, Case{5, 0.5f, 2}, Case{5, -0.1f, 0},
                          Case{1, 0.7f, 0}, Case{40, 0.999f, 39}})
        EXPECT_EQ(c.step, GetStepAtPosition(c.steps, c.position)) << c.steps << " " << c.position;
    EXPECT_FLOAT_EQ(0, GetStepParameter(0, 1));
    EXPECT_FLOAT_EQ(0.5f, GetStepParameter(1, 3));
}

TEST(TreeInterpolationTest, BlendsBetweenTheEndShapes)
{
    std::array<int, 4> ints{};
    LerpInt4(0.5f, {0, 1, 2, 3}, {10, 2, 2, -3}, ints);
    EXPECT_EQ((std::array<int, 4>{5, 1, 2, 0}), ints);
    std::array<float, 3> centre{};
    LerpVec3(0.25f, {0, 4, 8}, {4, 0, 8}, centre);
    EXPECT_EQ((std::array<float, 3>{1, 3, 8}), centre);

    CSimplePointSet a, b, out, other;
    a.AddPoint({0, 0, 0}, false, 0);
    b.AddPoint({4, 0, 0}, false, 0);
    ASSERT_TRUE(BlendMeshPair(0.25f, a, b, out));
    EXPECT_FLOAT_EQ(1, out.GetPoint(0)->x);
    other.AddPoint({0, 0, 0}, false, 0);
    other.AddPoint({0, 0, 0}, false, 0);
    EXPECT_FALSE(BlendMeshPair(0.5f, a, other, out));
}

TEST(EvolutionaryCacheTest, MissesTakeEmptyEntriesFirstThenTheLeastUsed)
{
    CEvolutionaryCache cache;
    CEvolutionaryCache::CMeshState *a = nullptr, *b = nullptr;
    bool found = true;
    EXPECT_EQ(0, cache.Acquire("From0To1.blob", a, b, found));
    EXPECT_FALSE(found);
    EXPECT_EQ(&cache.GetEntry(0).a, a);
    EXPECT_EQ(0, cache.Acquire("FROM0TO1.BLOB", a, b, found)); // names ignore case
    EXPECT_TRUE(found);
    EXPECT_EQ(1, cache.Acquire("x", a, b, found));
    EXPECT_EQ(2, cache.Acquire("y", a, b, found));
    EXPECT_EQ(3, cache.Acquire("z", a, b, found));
    cache.Acquire("y", a, b, found);
    // Use counts 1, 0, 1, 0: the highest index among the least used goes.
    EXPECT_EQ(3, cache.FindVictim());
    EXPECT_EQ(3, cache.Acquire("w", a, b, found));
    EXPECT_EQ(-1, cache.Find("z"));
    cache.Reset(2);
    EXPECT_EQ(2, cache.FindVictim());

    // After a settings change nothing is found again, but the use counts stay.
    cache.ClearNames();
    EXPECT_EQ(-1, cache.Find("From0To1.blob"));
    EXPECT_EQ(1, cache.GetEntry(0).useCount);
}

TEST_F(TreeLoaderTest, DestroyIsRefusedWhileAHandlerHoldsTheLock)
{
    CTestLoader loader;
    ASSERT_TRUE(loader.GetLock().Lock("handler", true));
    EXPECT_FALSE(loader.OnDestroy());
    EXPECT_TRUE(loader.IsLocked());
    EXPECT_FALSE(loader.FreeBlobData());
    loader.GetLock().Unlock();
    EXPECT_TRUE(loader.OnDestroy());
    EXPECT_FALSE(loader.IsLocked());
}
