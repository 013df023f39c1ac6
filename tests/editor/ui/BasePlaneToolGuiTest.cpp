// The base plane defined from what the program shows, with the real mouse and keyboard: landmarks placed
// by Shift-clicks, "Define transverse (axial) plane" chosen, the status line saying the gesture, each
// numbered corner Shift-dragged onto a landmark until the plane is complete, and clicks that change
// nothing saying why. Set TESSOREL_SCREENSHOT_DIR to keep the pictures.
#include "ProjectWindowFixture.h"

#include "editor/BasePlaneToolWords.h"
#include "project/CMeshData.h"

#include <wx/uiaction.h>

#include <functional>
#include <iterator>

namespace
{

class BasePlaneToolGuiTest : public CProjectWindowFixture
{
protected:
    // "Scans": the bunny scan without landmarks.
    void MakeProject() override
    {
        m_path = (m_folder / "scans.tess").string();
        std::ifstream in(TESSOREL_TEST_DATA_DIR "/bunny.ply", std::ios::binary);
        const std::string ply{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(ply.empty());
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Scans", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        ImportSpecimen(database, "bunny", ply, CLandmarkData());
        ASSERT_TRUE(database.UpdateFile());
    }

    // Shift held while the real mouse presses at from, moves to to in steps and lets go there.
    static void ShiftDrag(wxWindow& pane, const wxPoint& from, const wxPoint& to)
    {
        wxUIActionSimulator input;
        input.MouseMove(pane.ClientToScreen(from));
        PumpUiEvents([] { return false; }, 50);
        input.KeyDown(WXK_SHIFT);
        PumpUiEvents([] { return false; }, 30);
        input.MouseDown();
        PumpUiEvents([] { return false; }, 50);
        for (int step = 1; step <= 6; ++step)
        {
            input.MouseMove(pane.ClientToScreen(from + (to - from) * step / 6));
            PumpUiEvents([] { return false; }, 40);
        }
        input.MouseUp();
        PumpUiEvents([] { return false; }, 50);
        input.KeyUp(WXK_SHIFT);
        PumpUiEvents([] { return false; }, 150);
    }

    static void ShiftClick(wxWindow& pane, const wxPoint& at) { ShiftDrag(pane, at, at); }
};

TEST_F(BasePlaneToolGuiTest, CornersShiftDraggedOntoLandmarksCompleteTheBasePlane)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "bunny", kLoadIntoA);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    PumpUiEvents([&] { return !pane.IsSearchPending(); }, 10000);
    const CLandmarkData& data = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    int width = 0;
    int height = 0;
    RenderPane(pane, width, height);

    // Five landmarks Shift-clicked onto the scan with Add single point.
    ClickWindow(pane);
    SendCommand(2051);
    const wxPoint centre(width / 2, height / 2);
    const wxPoint offsets[] = {{-30, -20}, {30, -20}, {-30, 25}, {30, 25}, {0, 0}};
    for (const wxPoint& offset : offsets)
    {
        CPaneClick probe;
        ASSERT_TRUE(pane.PickAt(centre.x + offset.x, centre.y + offset.y, probe, false, false, false))
            << "on the scan";
        ShiftClick(pane, centre + offset);
    }
    ASSERT_EQ(5, data.GetNumberOfPoints());

    // The tool says its gesture as it starts.
    SendCommand(2125);
    ASSERT_TRUE(pane.IsDefiningBasePlane());
    EXPECT_EQ(DescribeBasePlaneTool(data), view->GetStatusText());
    RenderPane(pane, width, height);
    PanePicture(pane, "base_plane_tool_started");

    // A Shift-click beside the scan and the corners changes nothing and says why.
    ShiftClick(pane, wxPoint(8, 8));
    EXPECT_EQ(DescribeMissedCorner(), view->GetStatusText());

    // Each numbered corner Shift-dragged onto a landmark.
    for (int corner = 0; corner < 4; ++corner)
    {
        SCOPED_TRACE(corner);
        RenderPane(pane, width, height);
        const wxPoint from = PixelOf(pane, data.GetBasePlane().GetCorners()[corner]);
        const wxPoint to = PixelOf(pane, data.GetPoint(corner).position);
        ShiftDrag(pane, from, to);
        EXPECT_EQ(corner, data.GetBasePlane().GetPointIndex(corner));
        EXPECT_EQ(DescribeCornerPlaced(data, corner), view->GetStatusText());
    }
    EXPECT_TRUE(data.GetBasePlane().IsComplete());
    EXPECT_EQ(5, data.GetNumberOfPoints()) << "corner editing adds no landmark point";
    RenderPane(pane, width, height);
    PanePicture(pane, "base_plane_tool_complete");
    Screenshot("base_plane_tool_complete");

    // A Shift-click on a landmark that is no corner, and a corner let go where there is no landmark, say why.
    RenderPane(pane, width, height);
    ShiftClick(pane, PixelOf(pane, data.GetPoint(4).position));
    EXPECT_EQ(DescribeLandmarkNotCorner(), view->GetStatusText());
    const wxPoint corner0 = PixelOf(pane, data.GetBasePlane().GetCorners()[0]);
    ShiftDrag(pane, corner0, wxPoint(8, 8));
    EXPECT_EQ(0, data.GetBasePlane().GetPointIndex(0));
    EXPECT_EQ(DescribeCornerNotMoved(0), view->GetStatusText());
}

} // namespace

TEST_F(BasePlaneToolGuiTest, TheToolsWordsGoWhenTheToolEndsAnyWay)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "bunny", kLoadIntoA);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    PumpUiEvents([&] { return !pane.IsSearchPending(); }, 10000);
    const auto command = [this](int id)
    {
        SendCommand(id);
        PumpUiEvents([] { return false; }, 300);
    };
    const struct
    {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"A Pane Only", [&] { command(CRegistrationView::kViewA); }},
        {"caption button A",
         [&]
         {
             ClickWindow(*view->GetButton(0));
             PumpUiEvents([] { return false; }, 300);
         }},
        {"Add single point", [&] { command(2051); }},
        {"the tool's own menu entry", [&] { command(2125); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        command(CRegistrationView::kViewAll);
        int width = 0;
        int height = 0;
        RenderPane(pane, width, height);
        ClickWindow(pane);
        command(2125);
        ASSERT_TRUE(pane.IsDefiningBasePlane());
        EXPECT_TRUE(IsBasePlaneToolText(view->GetStatusText())) << view->GetStatusText();
        // A Shift-click that meets nothing: the status line then says why, in the tool's words.
        ShiftClick(pane, wxPoint(8, 8));
        ASSERT_EQ(DescribeMissedCorner(), view->GetStatusText());
        c.end();
        EXPECT_FALSE(pane.IsDefiningBasePlane());
        EXPECT_EQ("", view->GetStatusText()) << "the tool ended; its words went with it";
    }
}
