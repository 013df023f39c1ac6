// Loading a large mesh into pane A keeps the event loop running: pane C's morph of the new pair is computed
// on a worker while the panes stay live, shows when it is ready, and a project closed or another load
// started meanwhile never meets the worker's result. The longest wait of a 20 ms timer through the load is
// printed (TESSOREL_PANE_LOAD_SIDE sets the grid's side: 1501 gives 4.5M triangles).
#include "ProjectWindowFixture.h"

#include "editor/EditLandmarksByClick.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"

#include <wx/timer.h>

#include <chrono>
#include <cstdio>

namespace
{
// The grid's side: 2 (side - 1)^2 triangles.
int GridSide()
{
    const char* side = std::getenv("TESSOREL_PANE_LOAD_SIDE");
    return side != nullptr ? std::atoi(side) : 1001;
}

int GridTriangles()
{
    return 2 * (GridSide() - 1) * (GridSide() - 1);
}

// Records the longest wait between the ticks of a 20 ms timer, which only the event loop delivers, and
// the ticks that came while pane C's morph ran on its worker.
class CGapMeter : public wxTimer
{
public:
    explicit CGapMeter(const CPointSetRegistrationWindow& paneC)
        : m_paneC(paneC), m_last(std::chrono::steady_clock::now())
    {
        Start(20);
    }
    void Notify() override
    {
        const auto now = std::chrono::steady_clock::now();
        m_longest = std::max(m_longest, std::chrono::duration<double>(now - m_last).count());
        m_last = now;
        if (m_paneC.IsMorphRunning())
            ++m_ticksWhileMorphing;
    }
    double Longest() const { return m_longest; }
    int TicksWhileMorphing() const { return m_ticksWhileMorphing; }

private:
    const CPointSetRegistrationWindow& m_paneC;
    std::chrono::steady_clock::time_point m_last;
    double m_longest = 0;
    int m_ticksWhileMorphing = 0;
};

class PaneLargeLoadGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override
    {
        MakeSkulls(m_path);
        AddGridPlate(m_path, m_folder, GridSide());
    }

    // Loads "grid" into pane A through the tree's command and pumps until pane C's morph runs on its worker.
    void LoadGridUntilMorphing(CRegistrationView& view)
    {
        Select(view, "grid");
        SendCommand(kLoadIntoA);
        PumpUiEvents([&] { return view.GetPaneC()->IsMorphRunning(); }, 300000);
        ASSERT_TRUE(view.GetPaneC()->IsMorphRunning());
    }
};
} // namespace

TEST_F(PaneLargeLoadGuiTest, PaneCMorphsOnAWorkerWhileTheEventLoopRuns)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    CGapMeter meter(*view->GetPaneC());
    const auto start = std::chrono::steady_clock::now();
    Select(*view, "grid");
    SendCommand(kLoadIntoA);
    PumpUiEvents([&] { return !pane.IsLoading() && !view->IsMorphRequested(); }, 300000);
    // A second more: the first frames and whatever follows the load run under the meter too.
    PumpUiEvents([] { return false; }, 1000);
    meter.Stop();
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("load into pane A (%d triangles): %.2f s until settled, longest event-loop gap %.2f s\n",
                GridTriangles(), total - 1.0, meter.Longest());
    ASSERT_FALSE(pane.IsLoading());
    ASSERT_EQ(GridTriangles(), view->GetRegistrationDocument()->GetMeshDataA().GetMesh().GetTriangleCount());
    EXPECT_GT(meter.TicksWhileMorphing(), 0);
    // Pane C shows the morph of the pair: A's surface in red (B is empty).
    EXPECT_EQ(GridTriangles(), view->GetPaneC()->GetRedMesh().GetTriangleCount());
    EXPECT_EQ(GridTriangles(), view->GetPaneC()->GetCombinedMesh().GetTriangleCount());
    // The grid fills the middle of the pane: a click there lands on the surface.
    const wxSize size = pane.GetClientSize();
    CPaneClick click;
    ASSERT_TRUE(pane.PickAt(size.x / 2, size.y / 2, click, false, false, false));
    EXPECT_TRUE(click.surface);
    PanePicture(pane, "pane-a-after-large-load");
    PanePicture(*view->GetPaneC(), "pane-c-after-large-load");
}

// A load into A while pane C's morph of the grid runs: the morph is given up and pane C shows the new pair.
TEST_F(PaneLargeLoadGuiTest, AnotherLoadGivesUpTheRunningMorph)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadGridUntilMorphing(*view);
    LoadInto(*view, "skull", kLoadIntoA);
    PumpUiEvents([] { return false; }, 300);
    EXPECT_FALSE(view->GetPaneC()->IsMorphRunning());
    EXPECT_EQ(8, view->GetPaneC()->GetRedMesh().GetTriangleCount());
}

// The project closed while pane C's morph runs: the window goes at once and its worker with it.
TEST_F(PaneLargeLoadGuiTest, ClosingTheProjectWhileTheMorphRuns)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadGridUntilMorphing(*view);
    EXPECT_TRUE(m_app->GetDocManager()->CloseDocuments(false));
    PumpUiEvents([] { return false; }, 500);
    EXPECT_TRUE(m_app->GetDocManager()->GetDocuments().IsEmpty());
}
