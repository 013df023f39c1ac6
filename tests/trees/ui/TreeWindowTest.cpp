// The tree window under Xvfb on a real tree folder: the drawn tree read back from pixels, clicks and drags
// moving the cursor, modify-mode picking, playback back and forth, the extent reported once, and closing
// while a slow load runs.

#include "trees/TreeFolderFixture.h"

#include "trees/TreeHitTest.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"
#include "trees/ui/TreeWindowEvents.h"

#include "common/GuiTest.h"
#include "platform/Reporter.h"
#include "blobs/CCompositionBlob.h"
#include "blobs/CCompositionSpanningBlob.h"
#include "blobs/CLandmarkRecordSet.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace
{

// A loader whose load records the cursor and, on a worker, waits delayMs (or until stopped) before it
// tells the window and releases the lock, as the real loaders do.
class CRecordingLoader : public CTreeLoadingInterface
{
public:
    explicit CRecordingLoader(std::atomic<int>& finished) : m_finished(finished) {}
    ~CRecordingLoader() override { JoinWorkers(); }

    bool LoadMesh(bool alreadyLocked, bool inBackground) override
    {
        if (!alreadyLocked && !GetLock().Lock("CRecordingLoader::LoadMesh", true))
            return false;
        if (GetCurrentBlob() == nullptr)
        {
            GetLock().Unlock();
            return false;
        }
        loads.emplace_back(GetCurrentEdge(), GetPosition());
        auto work = [this, owner = m_owner, delay = delayMs](const std::atomic<bool>& stop)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
            while (!stop.load() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (owner != nullptr)
                owner->NotifyRedraw();
            GetLock().Unlock();
            ++m_finished;
        };
        if (!inBackground || !StartWorker(work))
            work(std::atomic<bool>(false));
        return true;
    }

    std::vector<std::pair<int, float>> loads;
    int delayMs = 0;

private:
    std::atomic<int>& m_finished;
};

class TreeWindowTest : public TreeFolder::CTreeFolderTest
{
protected:
    void SetUp() override
    {
        CTreeFolderTest::SetUp();
        WriteAllBlobs(3);
        frame = new wxFrame(nullptr, wxID_ANY, "Tree", wxDefaultPosition, wxSize(640, 400));
        window = new CEvolutionaryTreeWindow(frame, 100);
        frame->Bind(EVT_TREE_SELECTION_CHANGED,
                    [this](wxCommandEvent& e) { selections.push_back(e.GetInt()); });
        frame->Bind(EVT_TREE_EXTENT, [this](wxCommandEvent&) { ++extents; });
        frame->Bind(EVT_TREE_NODE_CLICKED, [this](wxCommandEvent&) { ++clicks; });
        frame->Bind(EVT_TREE_REDRAW, [this](wxCommandEvent&) { ++redraws; });
        auto owned = std::make_unique<CRecordingLoader>(finished);
        loader = owned.get();
        window->SetTreeStorage(storage.get(), std::move(owned));
        window->AttachLoader(true);
        frame->Show();
        Paint();
    }

    void TearDown() override
    {
        if (frame != nullptr)
            frame->Destroy();
        PumpUiEvents([] { return false; }, 20);
    }

    void Paint()
    {
        window->Refresh();
        window->Update();
        PumpUiEvents([] { return false; }, 30);
    }

    // The window's drawing read back as an image.
    wxImage Picture()
    {
        const wxSize size = window->GetClientSize();
        wxBitmap bitmap(size);
        {
            wxMemoryDC dc(bitmap);
            window->DrawInto(dc, size, false, loader->GetCurrentEdge(), loader->GetPosition());
        }
        return bitmap.ConvertToImage();
    }

    static int Count(const wxImage& image, unsigned char r, unsigned char g, unsigned char b)
    {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                n += image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b;
        return n;
    }

    void Mouse(wxEventType type, const CTreePoint& at, bool leftDown = true)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(int(at[0]), int(at[1])));
        event.m_leftDown = leftDown;
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }

    static CTreePoint Along(const CTreeLoadingInterface::CEdge& edge, float t)
    {
        return {edge.fromPoint[0] + t * (edge.toPoint[0] - edge.fromPoint[0]),
                edge.fromPoint[1] + t * (edge.toPoint[1] - edge.fromPoint[1]), 0};
    }

    void Screenshot(const char* name)
    {
        const char* folderName = std::getenv("TESSOREL_SCREENSHOT_DIR");
        if (folderName != nullptr)
        {
            wxInitAllImageHandlers();
            Picture().SaveFile(std::string(folderName) + "/" + name, wxBITMAP_TYPE_PNG);
        }
    }

    wxFrame* frame = nullptr;
    CEvolutionaryTreeWindow* window = nullptr;
    CRecordingLoader* loader = nullptr;
    std::atomic<int> finished{0};
    std::vector<int> selections;
    int extents = 0, clicks = 0, redraws = 0;
};

} // namespace

TEST_F(TreeWindowTest, DrawsTheTreeOnItsAxisWithBoxesAndLabelsInTheirColours)
{
    ASSERT_EQ(3, loader->GetEdgeCount());
    wxImage picture = Picture();
    EXPECT_GT(Count(picture, 255, 255, 255), 1000); // the panel
    EXPECT_GT(Count(picture, 128, 128, 128), 100);  // axis, ticks, caption
    EXPECT_GT(Count(picture, 64, 64, 64), 50);      // edges and node boxes
    EXPECT_GT(Count(picture, 196, 0, 0), 10);       // the frame of C, whose model is not stored
    EXPECT_EQ(0, Count(picture, 255, 128, 64));     // no current node yet

    window->SetModifyMode(true);
    window->SetCurrentNode(2);
    picture = Picture();
    EXPECT_GT(Count(picture, 255, 128, 64), 10);
    Screenshot("tree-window.png");

    // The extent was reported once, on the first paint that knew it.
    EXPECT_EQ(1, extents);
    ASSERT_TRUE(window->HasTreeExtent());
    EXPECT_FLOAT_EQ(0, window->GetTreeExtent()[0]);
    Paint();
    EXPECT_EQ(1, extents);
}

TEST_F(TreeWindowTest, ClicksSnapNearTheEndsAndDragsFollowTheEdge)
{
    const auto edges = loader->GetEdges();
    Mouse(wxEVT_LEFT_DOWN, Along(edges[1], 0.97f));
    ASSERT_FALSE(loader->loads.empty());
    EXPECT_EQ(1, loader->loads.back().first);
    EXPECT_FLOAT_EQ(1.0f, loader->loads.back().second);
    EXPECT_EQ(1, clicks);
    PumpUiEvents([&] { return !loader->IsLocked(); });
    Mouse(wxEVT_LEFT_DOWN, Along(edges[1], 0.03f));
    EXPECT_FLOAT_EQ(0.0f, loader->loads.back().second);

    // A drag is not snapped: the position is that of the point along the edge's elbow.
    PumpUiEvents([&] { return !loader->IsLocked(); });
    const CTreePoint near = Along(edges[2], 0.05f);
    Mouse(wxEVT_MOTION, near);
    EXPECT_EQ(2, loader->loads.back().first);
    const float expected = GetElbowParameter({float(int(near[0])), float(int(near[1])), 0},
                                             edges[2].fromPoint, edges[2].toPoint);
    EXPECT_FLOAT_EQ(expected, loader->loads.back().second);
    EXPECT_GT(expected, 0.0f);
    EXPECT_LT(expected, 0.1f);
    PumpUiEvents([&] { return redraws >= 3; });
    EXPECT_GE(redraws, 3);

    // Far from every edge nothing moves; in modify mode clicks pick nodes instead.
    const std::size_t before = loader->loads.size();
    Mouse(wxEVT_LEFT_DOWN, {5, 5, 0});
    EXPECT_EQ(before, loader->loads.size());
}

TEST_F(TreeWindowTest, ModifyModePicksNodesAndReportsEachChangeOnce)
{
    window->SetModifyMode(true);
    Paint();
    const CTreePoint leaf = loader->GetEdges()[1].toPoint;
    Mouse(wxEVT_LEFT_DOWN, leaf);
    Mouse(wxEVT_LEFT_DOWN, leaf);
    Mouse(wxEVT_LEFT_DOWN, {5, 5, 0});
    EXPECT_EQ((std::vector<int>{2, -1}), selections);
    EXPECT_TRUE(loader->loads.empty());
}

TEST_F(TreeWindowTest, PlaybackSweepsToTheChildAndBack)
{
    Mouse(wxEVT_LEFT_DOWN, Along(loader->GetEdges()[0], 0.02f));
    ASSERT_FLOAT_EQ(0, loader->GetPosition());
    wxKeyEvent space(wxEVT_KEY_DOWN);
    space.m_keyCode = WXK_SPACE;
    window->GetEventHandler()->ProcessEvent(space);
    EXPECT_TRUE(window->IsAnimating());
    window->StopAnimation();

    // A new window starts backward: the first tick turns at 0, then 40 ticks reach 1 and the next turns.
    std::vector<float> positions;
    for (int tick = 0; tick < 43; ++tick)
    {
        PumpUiEvents([&] { return !loader->IsLocked(); });
        ASSERT_TRUE(window->AdvanceAnimation()) << tick;
        positions.push_back(loader->GetPosition());
    }
    EXPECT_FLOAT_EQ(0, positions[0]);
    // 40 steps of 0.025 (accumulated in float) reach the child, where playback turns.
    const auto top = std::find(positions.begin(), positions.end(), 1.0f);
    ASSERT_NE(positions.end(), top);
    EXPECT_NEAR(40, top - positions.begin(), 1);
    EXPECT_LT(*(top + 1), 1.0f);
    EXPECT_NEAR(1.0f - 0.025f, *(top + 1), 1e-4f);

    window->GetEventHandler()->ProcessEvent(space);
    EXPECT_TRUE(window->IsAnimating());
    window->GetEventHandler()->ProcessEvent(space);
    EXPECT_FALSE(window->IsAnimating());

    // A tick while a load holds the lock is skipped.
    PumpUiEvents([&] { return !loader->IsLocked(); });
    ASSERT_TRUE(loader->GetLock().Lock("test", true));
    EXPECT_FALSE(window->AdvanceAnimation());
    loader->GetLock().Unlock();
}

TEST_F(TreeWindowTest, ClosingDuringASlowLoadStopsAndJoinsTheWorker)
{
    loader->delayMs = 5000;
    Mouse(wxEVT_LEFT_DOWN, Along(loader->GetEdges()[0], 0.5f));
    ASSERT_EQ(1u, loader->loads.size());
    EXPECT_TRUE(loader->IsLocked());
    const auto start = std::chrono::steady_clock::now();
    window->Destroy();
    EXPECT_EQ(1, finished.load());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // The worker's redraw was posted after the window went: it is dropped.
    const int before = redraws;
    PumpUiEvents([] { return false; }, 50);
    EXPECT_EQ(before, redraws);
}

TEST_F(TreeWindowTest, KeyMWritesEveryFrameWithItsShapeAndAPictureOfTheTree)
{
    ASSERT_TRUE(window->HasTreeExtent());
    const std::string path = folder.File("animation.blob");
    ASSERT_TRUE(window->ExportCompositionBlob(path));
    EXPECT_FALSE(loader->IsBusy());

    CCompositionSpanningBlob blob;
    ASSERT_TRUE(blob.Open(path));
    // B->A back, A->C there and back, A->root back: four passes of three steps.
    ASSERT_EQ(12, blob.GetStepCount());
    CLandmarkRecordSet set;
    CCompositionBlob::CCompItem item(&set, nullptr);
    ASSERT_TRUE(blob.ReadItem(5, 0, item));
    ASSERT_EQ(1u, set.meshes.size());
    EXPECT_EQ(4u, set.meshes[0].vertices.size());
    EXPECT_EQ(2u, set.meshes[0].triangles.size());
    ASSERT_EQ(1u, set.images.size());
    EXPECT_EQ(window->GetClientSize().GetWidth(), set.images[0].GetWidth());
    blob.Close();

    // A tree without blobs has nothing to export: a message, no file.
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    std::filesystem::remove(path);
    for (const char* name : {"From0To1.blob", "From1To2.blob", "From1To3.blob"})
        storage->DeleteBlob(name);
    window->SetTreeStorage(storage.get(), std::make_unique<CRecordingLoader>(finished));
    window->AttachLoader(true);
    Paint();
    EXPECT_FALSE(window->ExportCompositionBlob(path));
    EXPECT_EQ((std::vector<std::string>{"The tree has no morph sequences to export."}), reporter.Texts());
    EXPECT_FALSE(std::filesystem::exists(path));
}
