// A large mesh loaded into pane A is shown before its search is built: the pane draws it at once, a
// Shift-click meanwhile places nothing and the progress strip says why, and once the search is handed over
// the same click places a landmark on the surface. Another load or closing the project while the search is
// built drops the search safely.
#include "ProjectWindowFixture.h"

#include "landmarks/CLandmarkData.h"

#include <wx/uiaction.h>

#include <functional>

namespace
{
constexpr const char* kPendingText = "Preparing picking in pane A...";

// Watches pane A through a load and acts at the pane's first paint with the search pending (the hand-off's
// own frame, before it is drawn): a call it queues then runs after that frame and ahead of the call the
// load's worker sends when the search is built, as a user's input during the first frame would.
class CPendingProbe : public wxEventFilter
{
public:
    CPendingProbe(CMeshDataRegistrationWindow& pane, std::function<void()> atFirstFrame)
        : m_pane(pane), m_atFirstFrame(std::move(atFirstFrame))
    {
        wxEvtHandler::AddFilter(this);
    }
    ~CPendingProbe() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventObject() != &m_pane)
            return Event_Skip;
        if (event.GetEventType() == wxEVT_PAINT && m_pane.IsSearchPending() && m_paints++ == 0)
            m_atFirstFrame();
        if (event.GetEventType() == wxEVT_LEFT_DOWN)
        {
            ++m_presses;
            m_pressedWhilePending = m_pane.IsSearchPending();
        }
        return Event_Skip;
    }
    int PaintsWhilePending() const { return m_paints; }
    int Presses() const { return m_presses; }
    bool PressedWhilePending() const { return m_pressedWhilePending; }

private:
    CMeshDataRegistrationWindow& m_pane;
    std::function<void()> m_atFirstFrame;
    int m_paints = 0;
    int m_presses = 0;
    bool m_pressedWhilePending = false;
};

// A Shift-click of the real mouse where the pointer is.
void ShiftClick()
{
    wxUIActionSimulator input;
    input.KeyDown(WXK_SHIFT);
    input.MouseClick();
    input.KeyUp(WXK_SHIFT);
}

class PaneSearchHandOffGuiTest : public CProjectWindowFixture
{
protected:
    // The skulls and a plate of 2M triangles (about half a second of search) with one landmark.
    void MakeProject() override
    {
        MakeSkulls(m_path);
        AddGridPlate(m_path, m_folder, 1001);
    }

    // Loads "grid" into pane A through the tree's command and pumps until the pane shows it.
    void LoadGridUntilShown(CRegistrationView& view)
    {
        Select(view, "grid");
        SendCommand(kLoadIntoA);
        PumpUiEvents([&] { return !view.GetPaneA()->IsLoading(); }, 300000);
        ASSERT_FALSE(view.GetPaneA()->IsLoading());
    }

    // Puts the mouse pointer over the middle of the pane.
    static void PointAtMiddle(CMeshDataRegistrationWindow& pane)
    {
        const wxSize size = pane.GetClientSize();
        wxUIActionSimulator().MouseMove(pane.ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
        PumpUiEvents([] { return false; }, 100);
    }
};
} // namespace

TEST_F(PaneSearchHandOffGuiTest, PaneDrawsAtOnceAndPicksOnceTheSearchIsThere)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    const CLandmarkData& landmarks = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    SendCommand(2051); // single points
    PointAtMiddle(pane);
    std::string shownText;
    {
        // The click is handled before any call queued for the UI thread meanwhile (the load worker's
        // among them): those wait until the press has reached the pane.
        CPendingProbe* watching = nullptr;
        CPendingProbe probe(pane,
                            [&watching, &shownText, view]()
                            {
                                wxTheApp->CallAfter(
                                    [&watching, &shownText, view]()
                                    {
                                        wxTheApp->SuspendProcessingOfPendingEvents();
                                        ShiftClick();
                                        PumpUiEvents([&] { return watching->Presses() > 0; }, 5000);
                                        shownText = view->GetStatusText();
                                        SaveScreen(wxGetTopLevelParent(view->GetPaneA())->GetScreenRect(),
                                                   "project-window-search-pending");
                                        wxTheApp->ResumeProcessingOfPendingEvents();
                                    });
                            });
        watching = &probe;
        LoadGridUntilShown(*view);
        PumpUiEvents([&] { return probe.Presses() > 0; }, 10000);
        // Painted while the search was built; the click then placed nothing, lost nothing, and the strip
        // said why.
        EXPECT_GT(probe.PaintsWhilePending(), 0);
        ASSERT_EQ(1, probe.Presses());
        ASSERT_TRUE(probe.PressedWhilePending());
    }
    EXPECT_EQ(kPendingText, shownText);
    EXPECT_EQ(1, landmarks.GetNumberOfPoints());
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> shown = RenderPane(pane, width, height);
    EXPECT_GT(DrawnPixels(shown), width * height / 10) << "the grid fills the middle of the pane";
    SavePixels(shown, width, height, "pane-a-after-pending-click");

    // The search arrives: the text goes, pane C's morph follows, and the same click places a landmark on
    // the plate, z = 0.3 - 0.05 (x^2 + y^2).
    WaitForLoads(*view);
    ASSERT_FALSE(pane.IsSearchPending());
    EXPECT_EQ("", view->GetStatusText());
    EXPECT_EQ(2000000, view->GetPaneC()->GetRedMesh().GetTriangleCount());
    ShiftClick();
    PumpUiEvents([&] { return landmarks.GetNumberOfPoints() == 2; }, 5000);
    ASSERT_EQ(2, landmarks.GetNumberOfPoints());
    const Toolbox::CPoint<float> placed = landmarks.GetPoint(1).position;
    EXPECT_NEAR(placed.z, 0.3f - 0.05f * (placed.x * placed.x + placed.y * placed.y), 2e-3f);
    PanePicture(pane, "pane-a-search-ready-landmark");
}

// Another load into pane A while the grid's search is built: the grid's search is dropped when it ends, the
// strip's text goes, and a model picks with its own search (a point set has none to wait for).
TEST_F(PaneSearchHandOffGuiTest, AnotherLoadWhileTheSearchIsBuiltDropsIt)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    for (const char* next : {"skull", "cast"})
    {
        SCOPED_TRACE(next);
        bool loadedWhilePending = false;
        {
            CPendingProbe probe(pane,
                                [&]()
                                {
                                    wxTheApp->CallAfter(
                                        [&]()
                                        {
                                            loadedWhilePending = pane.IsSearchPending();
                                            Select(*view, next);
                                            SendCommand(kLoadIntoA);
                                        });
                                });
            LoadGridUntilShown(*view);
            PumpUiEvents([&] { return loadedWhilePending; }, 10000);
        }
        ASSERT_TRUE(loadedWhilePending);
        WaitForLoads(*view);
        // The grid's worker has ended too (its search was built and dropped).
        PumpUiEvents([&] { return !Tree(*view).AreWorkersRunning(); }, 60000);
        ASSERT_FALSE(pane.IsSearchPending());
        EXPECT_EQ("", view->GetStatusText());
        const CMeshBlend::CMeshData& specimen = view->GetRegistrationDocument()->GetMeshDataA();
        EXPECT_EQ(next, specimen.GetName());
        if (specimen.GetMesh().GetTriangleCount() == 0)
            continue;
        EXPECT_EQ(8, specimen.GetMesh().GetTriangleCount());
        EXPECT_EQ(&specimen.GetMesh(), specimen.GetMeshSearch().GetMesh());
        const wxSize size = pane.GetClientSize();
        CPaneClick click;
        ASSERT_TRUE(pane.PickAt(size.x / 2, size.y / 2, click, false, false, false));
        EXPECT_TRUE(click.surface);
        EXPECT_LT(click.triangle, 8);
    }
}

// The project closed while the search is built: it closes, and the worker's late search meets nothing.
TEST_F(PaneSearchHandOffGuiTest, ClosingTheProjectWhileTheSearchIsBuilt)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    bool closedWhilePending = false;
    bool closed = false;
    CPendingProbe probe(pane,
                        [&]()
                        {
                            wxTheApp->CallAfter(
                                [&]()
                                {
                                    closedWhilePending = pane.IsSearchPending();
                                    closed = m_app->GetDocManager()->CloseDocuments(false);
                                });
                        });
    Select(*view, "grid");
    SendCommand(kLoadIntoA);
    PumpUiEvents([&] { return closed; }, 300000);
    PumpUiEvents([] { return false; }, 500);
    EXPECT_TRUE(closedWhilePending);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(m_app->GetDocManager()->GetDocuments().IsEmpty());
}
