// Landmark editing in the real program: a generated project opened, its plate loaded into pane A, the
// landmark tools chosen by command, Shift-clicks and drags simulated on pane A, the landmark data, the
// semi-landmarks and the pixels checked, and the landmarks found again after saving and reopening.
#include "ProjectWindowFixture.h"

#include "common/WriteGridPly.h"
#include "editor/CSemiLandmarkWorker.h"
#include "editor/DisplayFlags.h"
#include "editor/ui/CTransparencyDialog.h"
#include "toolbox/gl/CMeshDetailLevels.h"

#include <wx/slider.h>
#include <wx/uiaction.h>

#include <GL/glu.h>

#include <array>
#include <chrono>
#include <functional>

namespace
{
// The project "Plates" with the model "plate": a gently curved 4 x 2 grid facing the viewer.
void MakePlates(const std::filesystem::path& folder, const std::string& path)
{
    const std::string ply = (folder / "plate.ply").string();
    ASSERT_TRUE(WriteGridPly(ply, 41, 21));
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Plates", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    CImportQuestions questions;
    int id = 0;
    ASSERT_TRUE(database.ImportModelFile(ply, 0, questions, id));
    ASSERT_TRUE(database.UpdateFile());
}

class LandmarkEditingGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override
    {
        m_path = (m_folder / "plates.tess").string();
        MakePlates(m_folder, m_path);
    }

    // Opens the project and loads the plate into pane A, which gets the focus; the data bounds are hidden
    // so that only the surface and the landmarks draw.
    CRegistrationView* OpenAndLoad()
    {
        CRegistrationView* view = Open();
        if (view == nullptr)
            return nullptr;
        LoadInto(*view, "plate", TreeCommandRules::kLoadIntoA);
        PumpUiEvents([] { return false; }, 100);
        if (view->GetPaneA()->AreDataBoundsShown())
            SendCommand(2043);
        // Pane A alone and the biggest landmarks, so that the glyphs cover a few pixels.
        SendCommand(CRegistrationView::kViewA);
        SendCommand(2153);
        PumpUiEvents([] { return false; }, 100);
        view->GetPaneA()->SetFocus();
        return view;
    }

    // A mouse event of the pane at client pixel (x, y), with Shift held as the user does for editing.
    static void Mouse(CMeshDataRegistrationWindow& pane, wxEventType type, int x, int y, bool shift = true,
                      bool left = true)
    {
        wxMouseEvent event(type);
        event.SetEventObject(&pane);
        event.SetPosition(wxPoint(x, y));
        event.m_shiftDown = shift;
        event.m_leftDown = left && type != wxEVT_LEFT_UP;
        pane.GetEventHandler()->ProcessEvent(event);
    }

    static void Click(CMeshDataRegistrationWindow& pane, int x, int y)
    {
        Mouse(pane, wxEVT_LEFT_DOWN, x, y);
        Mouse(pane, wxEVT_LEFT_UP, x, y);
    }

    // Draws the pane once and answers the colour at client pixel (x, y).
    static std::array<int, 3> PixelAt(CRegistrationWindow& pane, int x, int y)
    {
        int width = 0;
        int height = 0;
        const std::vector<std::uint8_t> pixels = RenderPane(pane, width, height);
        return ::PixelAt(pixels, width, height, x, y);
    }
};

bool Near(const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b, float tolerance)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance;
}
} // namespace

TEST_F(LandmarkEditingGuiTest, ShiftClickPlacesASinglePointThatSurvivesSaveAndReopen)
{
    CRegistrationView* view = OpenAndLoad();
    ASSERT_NE(view, nullptr);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    const CLandmarkData& data = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    ASSERT_EQ(data.GetNumberOfPoints(), 0);
    const wxSize size = pane.GetClientSize();
    const int x = size.GetWidth() / 2 + 7;
    const int y = size.GetHeight() / 2 + 5;
    const std::array<int, 3> before = PixelAt(pane, x, y);
    EXPECT_GT(before[0], before[2] + 40) << "the orange surface under the click";

    SendCommand(2051);
    EXPECT_EQ(pane.GetEditMode(), 0);
    // Without Shift the click belongs to the trackball and places nothing.
    Mouse(pane, wxEVT_LEFT_DOWN, x, y, false);
    Mouse(pane, wxEVT_LEFT_UP, x, y, false);
    EXPECT_EQ(data.GetNumberOfPoints(), 0);
    Click(pane, x, y);
    ASSERT_EQ(data.GetNumberOfPoints(), 1);
    ASSERT_EQ(data.GetNumberOfSinglePoints(), 1);
    EXPECT_EQ(data.GetSinglePoint(0).GetPointIndex(), 0);
    const Toolbox::CPoint<float> placed = data.GetPoint(0).position;
    // On the plate: z = 0.3 - 0.05 (x^2 + y^2), near its centre.
    EXPECT_NEAR(placed.z, 0.3f - 0.05f * (placed.x * placed.x + placed.y * placed.y), 2e-3f);
    EXPECT_LT(std::abs(placed.x), 0.5f);
    const std::array<int, 3> after = PixelAt(pane, x, y);
    EXPECT_GT(after[2], after[0] + 40) << "the blue glyph of the point";
    PanePicture(pane, "single-point");

    SendCommand(wxID_SAVE);
    m_app->GetDocManager()->CloseDocuments(false);
    PumpUiEvents([] { return false; }, 100);
    view = OpenAndLoad();
    ASSERT_NE(view, nullptr);
    const CLandmarkData& reopened = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    ASSERT_EQ(reopened.GetNumberOfPoints(), 1);
    EXPECT_EQ(reopened.GetNumberOfSinglePoints(), 1);
    EXPECT_TRUE(Near(reopened.GetPoint(0).position, placed, 1e-5f));
}

// A curve-tool click after a finished curve starts the next curve. Left unfinished, its point goes when
// another tool is taken and is not stored by Save: after reopening every point belongs to the curve.
TEST_F(LandmarkEditingGuiTest, AnUnfinishedCurveLeavesNoPointBehind)
{
    CRegistrationView* view = OpenAndLoad();
    ASSERT_NE(view, nullptr);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    const CLandmarkData& data = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    const int cx = pane.GetClientSize().GetWidth() / 2;
    const int cy = pane.GetClientSize().GetHeight() / 2;
    SendCommand(2052);
    for (const int dx : {-60, 3, 70, 35})
        Click(pane, cx + dx, cy + 9);
    ASSERT_EQ(data.GetNumberOfCurves(), 1);
    ASSERT_EQ(data.GetNumberOfPoints(), 4);
    SendCommand(2051);
    EXPECT_EQ(data.GetNumberOfPoints(), 3) << "another tool ends the unfinished curve";

    // Ctrl+S with a curve under way: its point is kept, as a single point, and the status line says so.
    SendCommand(2052);
    Click(pane, cx + 35, cy + 9);
    ASSERT_EQ(data.GetNumberOfPoints(), 4);
    pane.SetFocus();
    PumpUiEvents([&pane] { return pane.HasFocus(); }, 2000);
    wxUIActionSimulator keys;
    keys.Char('S', wxMOD_CONTROL);
    PumpUiEvents([&data] { return data.GetNumberOfSinglePoints() == 1; }, 5000);
    EXPECT_EQ(data.GetNumberOfPoints(), 4);
    EXPECT_EQ(data.GetNumberOfSinglePoints(), 1) << "the curve's point is kept as a single point";
    EXPECT_NE(view->GetStatusText().find("Kept as single point s1"), std::string::npos)
        << view->GetStatusText();

    // File > Close with two points of a new curve under way: both are kept.
    Click(pane, cx - 30, cy + 9);
    Click(pane, cx + 52, cy + 9);
    ASSERT_EQ(data.GetNumberOfPoints(), 6);
    ChooseFileClose();
    PumpUiEvents([this] { return OpenDocuments() == 0; }, 10000);
    ASSERT_EQ(OpenDocuments(), 0u);
    view = OpenAndLoad();
    ASSERT_NE(view, nullptr);
    const CLandmarkData& reopened = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    EXPECT_EQ(reopened.GetNumberOfPoints(), 6);
    EXPECT_EQ(reopened.GetNumberOfCurves(), 1);
    EXPECT_EQ(reopened.GetNumberOfSinglePoints(), 3);
    for (int i = 0; i < reopened.GetNumberOfPoints(); ++i)
    {
        int index = -1;
        int kind = 0;
        EXPECT_TRUE(reopened.FindPrimitiveUsingPoint(i, index, kind))
            << "point " << i << " is in no primitive";
    }
}

TEST_F(LandmarkEditingGuiTest, EachToolBuildsItsPrimitive)
{
    CRegistrationView* view = OpenAndLoad();
    ASSERT_NE(view, nullptr);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    const CLandmarkData& data = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    const int cx = pane.GetClientSize().GetWidth() / 2;
    const int cy = pane.GetClientSize().GetHeight() / 2;
    struct Row
    {
        const char* name;
        int tool;
        std::vector<std::pair<int, int>> clicks; // offsets from the centre
        std::function<int(const CLandmarkData&)> count;
        int points; // landmark points afterwards
    };
    const Row rows[] = {
        {"curve",
         2052,
         {{-60, 7}, {3, 9}, {70, 11}},
         [](const CLandmarkData& d) { return d.GetNumberOfCurves(); },
         3},
        {"dimension",
         2087,
         {{-50, 40}, {50, 43}},
         [](const CLandmarkData& d) { return d.GetNumberOfDimensions(); },
         5},
        {"patch", 2053, {{5, 3}}, [](const CLandmarkData& d) { return d.GetNumberOfPatches(); }, 14},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        SendCommand(row.tool);
        for (const auto& [dx, dy] : row.clicks)
            Click(pane, cx + dx, cy + dy);
        EXPECT_EQ(row.count(data), 1);
        EXPECT_EQ(data.GetNumberOfPoints(), row.points);
    }
    EXPECT_TRUE(data.GetCurve(0).IsComplete());
    EXPECT_TRUE(data.GetPatch(0).IsComplete());
    // The dimension's ends are single points as well.
    EXPECT_EQ(data.GetNumberOfSinglePoints(), 2);
    // The end of the patch drag switched both mesh panes to point selection.
    PumpUiEvents([] { return false; }, 50);
    EXPECT_EQ(pane.GetEditMode(), 4);
    EXPECT_EQ(view->GetPaneB()->GetEditMode(), 4);

    // The worker publishes the curve's and the patch's semi-landmarks after a paint asks for them.
    CSemiLandmarkWorker& worker = pane.GetSemiLandmarkWorker();
    PixelAt(pane, cx, cy);
    PumpUiEvents([&] { return worker.CopyCache().revision == data.GetRevision(); }, 10000);
    const CSemiLandmarkCache cache = worker.CopyCache();
    ASSERT_EQ(cache.revision, data.GetRevision());
    int curveEntries = 0;
    int patchEntries = 0;
    for (const auto& [kind, index] : cache.owners)
    {
        curveEntries += kind == 1;
        patchEntries += kind == 2;
    }
    EXPECT_GT(curveEntries, 3);
    EXPECT_GT(patchEntries, 9);
    PanePicture(pane, "primitives");

    // Onto surface: the curve and the patch are drawn along their surface traces, which the drawing built.
    SendCommand(2048);
    ASSERT_NE(pane.GetDisplayFlags() & DisplayFlags::kOntoSurface, 0u);
    PixelAt(pane, cx, cy);
    EXPECT_FALSE(data.GetCurve(0).NeedsProjection());
    EXPECT_GE(data.GetCurve(0).GetProjection().size(), 4u);
    EXPECT_FALSE(data.GetPatch(0).NeedsProjection());
    for (const auto& trace : data.GetPatch(0).GetProjection())
        EXPECT_GE(trace.size(), 4u);
    PanePicture(pane, "primitives-onto-surface");
    SendCommand(2048);

    // An edit starts a new computation; closing the project while it runs waits for it.
    SendCommand(2054);
    Mouse(pane, wxEVT_LEFT_DOWN, cx + 3, cy + 9);
    Mouse(pane, wxEVT_MOTION, cx + 9, cy + 15);
    PixelAt(pane, cx, cy);
    m_app->GetDocManager()->CloseDocuments(false);
    PumpUiEvents([] { return false; }, 100);
}

TEST_F(LandmarkEditingGuiTest, BasePlaneCornersTakeLandmarkPoints)
{
    CRegistrationView* view = OpenAndLoad();
    ASSERT_NE(view, nullptr);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    const CLandmarkData& data = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    const int cx = pane.GetClientSize().GetWidth() / 2;
    const int cy = pane.GetClientSize().GetHeight() / 2;
    SendCommand(2051);
    Click(pane, cx + 3, cy + 5);
    ASSERT_EQ(data.GetNumberOfPoints(), 1);
    SendCommand(2125);
    ASSERT_TRUE(pane.IsDefiningBasePlane());
    // Drawing the base plane places its corners; a Shift-drag takes corner 0 onto the landmark point.
    PixelAt(pane, cx, cy);
    const wxPoint corner = PixelOf(pane, data.GetBasePlane().GetCorners()[0]);
    const wxPoint point = PixelOf(pane, data.GetPoint(0).position);
    Mouse(pane, wxEVT_LEFT_DOWN, corner.x, corner.y);
    Mouse(pane, wxEVT_MOTION, (corner.x + point.x) / 2, (corner.y + point.y) / 2);
    Mouse(pane, wxEVT_MOTION, point.x, point.y);
    Mouse(pane, wxEVT_LEFT_UP, point.x, point.y);
    EXPECT_EQ(data.GetBasePlane().GetPointIndex(0), 0);
    EXPECT_EQ(data.GetNumberOfPoints(), 1) << "corner editing adds no landmark point";
    PanePicture(pane, "base-plane-definition");
}

TEST_F(LandmarkEditingGuiTest, FlexiblePatchToolAndShiftDoubleClickUnsetsACell)
{
    CRegistrationView* view = OpenAndLoad();
    ASSERT_NE(view, nullptr);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    CLandmarkData& data = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    const int cx = pane.GetClientSize().GetWidth() / 2;
    const int cy = pane.GetClientSize().GetHeight() / 2;
    SendCommand(2152);
    Click(pane, cx + 5, cy + 3);
    ASSERT_EQ(data.GetNumberOfFlexiblePatches(), 1);
    ASSERT_TRUE(data.GetFlexiblePatch(0).IsComplete());
    PumpUiEvents([] { return false; }, 50);
    EXPECT_EQ(pane.GetEditMode(), 4);
    // A point that a user placed (a set cell) becomes unset again by a Shift-double-click on it.
    const CFlexiblePatch& patch = data.GetFlexiblePatch(0);
    const int point = patch.GetPointIndex(patch.GetRows() / 2 - 2, patch.GetColumns() / 2 + 3);
    data.SetPoint(point, data.GetPoint(point), false);
    bool set = false;
    bool control = false;
    ASSERT_TRUE(data.GetFlexiblePatchPointFlags(point, set, control));
    ASSERT_TRUE(set);
    ASSERT_FALSE(control);
    PixelAt(pane, cx, cy);
    const wxPoint at = PixelOf(pane, data.GetPoint(point).position);
    Mouse(pane, wxEVT_LEFT_DCLICK, at.x, at.y);
    Mouse(pane, wxEVT_LEFT_UP, at.x, at.y);
    set = false;
    data.GetFlexiblePatchPointFlags(point, set, control);
    EXPECT_FALSE(set);
    PanePicture(pane, "flexible-patch");
}

// The reference plane's staffs stand across the plane where the pane draws them: a Shift-press a quarter
// of the way down a staff brings the plane there (offset 1 - 2 x 0.25).
TEST_F(LandmarkEditingGuiTest, ShiftPressOnAStaffMovesTheReferencePlane)
{
    CRegistrationView* view = OpenAndLoad();
    ASSERT_NE(view, nullptr);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    CLandmarkData& data = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    const int cx = pane.GetClientSize().GetWidth() / 2;
    const int cy = pane.GetClientSize().GetHeight() / 2;
    SendCommand(2051);
    for (const auto& [dx, dy] : {std::pair{-8, -8}, std::pair{8, -8}, std::pair{-8, 8}, std::pair{8, 8}})
        Click(pane, cx + dx, cy + dy);
    ASSERT_EQ(data.GetNumberOfPoints(), 4);
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(data.SetBasePlanePoint(k, k));
    // Sagittal: the staffs lie across the screen, not along the line of sight.
    pane.ShowReferencePlane(2);
    PixelAt(pane, cx, cy);
    const CBasePlane::CSegment staff = data.GetBasePlane().GetAxes()[0];
    ASSERT_GT(staff.start.Distance(staff.end), 0.0f) << "the drawing stores the staffs";
    const wxPoint at = PixelOf(pane, staff.start + (staff.end - staff.start) * 0.25f);
    Mouse(pane, wxEVT_LEFT_DOWN, at.x, at.y);
    Mouse(pane, wxEVT_LEFT_UP, at.x, at.y);
    EXPECT_NEAR(pane.GetPlaneOffset(), 0.5f, 0.1f);
    PanePicture(pane, "reference-plane-dragged");
}

// The flexible patch relaxes in every frame the pane draws, also with the knots hidden.
TEST_F(LandmarkEditingGuiTest, FlexiblePatchRelaxesWithKnotsHidden)
{
    CRegistrationView* view = OpenAndLoad();
    ASSERT_NE(view, nullptr);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    CLandmarkData& data = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    const int cx = pane.GetClientSize().GetWidth() / 2;
    const int cy = pane.GetClientSize().GetHeight() / 2;
    SendCommand(2152);
    Click(pane, cx + 5, cy + 3);
    ASSERT_EQ(data.GetNumberOfFlexiblePatches(), 1);
    SendCommand(2026);
    ASSERT_EQ(pane.GetDisplayFlags() & DisplayFlags::kKnots, 0u);
    for (int frame = 0; frame < 200 && data.UpdateFlexiblePatches(); ++frame)
        ;
    // A control cell pulled off the plate: the unset points around it must follow.
    const CFlexiblePatch& patch = data.GetFlexiblePatch(0);
    const int moved = patch.GetPointIndex(patch.GetRows() / 2, patch.GetColumns() / 2);
    const int follower = patch.GetPointIndex(patch.GetRows() / 2, patch.GetColumns() / 2 + 1);
    bool set = false, control = false;
    ASSERT_TRUE(data.GetFlexiblePatchPointFlags(follower, set, control));
    ASSERT_FALSE(set);
    CLandmarkPoint record = data.GetPoint(moved);
    record.position = record.position + record.normal * 0.5f;
    data.SetPoint(moved, record, false);
    const Toolbox::CPoint<float> before = data.GetPoint(follower).position;
    PixelAt(pane, cx, cy);
    EXPECT_GT(data.GetPoint(follower).position.Distance(before), 0.0f) << "a frame relaxes the patch";
}

TEST_F(LandmarkEditingGuiTest, KeysMoveThePlaneOffsetOrTheColouringLevel)
{
    CRegistrationView* view = OpenAndLoad();
    ASSERT_NE(view, nullptr);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    const auto press = [&pane](int code)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetEventObject(&pane);
        pane.GetEventHandler()->ProcessEvent(key);
    };
    // Without a plane the keys step the patch-colouring level within 1 to 9.
    press(WXK_DOWN);
    press('_');
    EXPECT_EQ(pane.GetColouringLevel(), 3);
    for (int i = 0; i < 4; ++i)
        press(WXK_UP);
    EXPECT_EQ(pane.GetColouringLevel(), 1);
    // With a plane shown they move it in fine steps, beyond the range the mouse gives.
    pane.ShowReferencePlane(2);
    pane.SetPlaneOffset(1.0f);
    press(WXK_UP);
    EXPECT_FLOAT_EQ(pane.GetPlaneOffset(), 1.002f);
    press('-');
    press(WXK_LEFT);
    EXPECT_FLOAT_EQ(pane.GetPlaneOffset(), 0.998f);
    EXPECT_EQ(pane.GetColouringLevel(), 1);
}

TEST_F(LandmarkEditingGuiTest, SelectDragJoinAndDeletePoints)
{
    CRegistrationView* view = OpenAndLoad();
    ASSERT_NE(view, nullptr);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    const CLandmarkData& data = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    const int cx = pane.GetClientSize().GetWidth() / 2;
    const int cy = pane.GetClientSize().GetHeight() / 2;
    SendCommand(2051);
    Click(pane, cx - 40, cy + 3);
    Click(pane, cx + 40, cy + 5);
    ASSERT_EQ(data.GetNumberOfPoints(), 2);
    // A Shift-click near an existing point selects it instead of adding one.
    Click(pane, cx - 40, cy + 3);
    EXPECT_EQ(data.GetNumberOfPoints(), 2);

    SendCommand(2054);
    Mouse(pane, wxEVT_LEFT_DOWN, cx - 40, cy + 3);
    EXPECT_EQ(pane.GetHighlight().selectedPoints, std::vector<int>{0});
    EXPECT_EQ(pane.GetHighlight().grabbedPoint, 0);
    // Hundreds of drag moves while the worker computes; the point ends where the last move put it.
    for (int step = 0; step <= 200; ++step)
    {
        Mouse(pane, wxEVT_MOTION, cx - 40 + step % 50, cy + 3 + step % 20);
        if (step % 40 == 0)
            PixelAt(pane, cx, cy);
    }
    Mouse(pane, wxEVT_LEFT_UP, cx - 40 + 200 % 50, cy + 3 + 200 % 20);
    const Toolbox::CPoint<float> dragged = data.GetPoint(0).position;
    EXPECT_GT(dragged.y, -0.5f);
    EXPECT_NEAR(dragged.z, 0.3f - 0.05f * (dragged.x * dragged.x + dragged.y * dragged.y), 2e-3f);
    // A drag off the plate leaves the point where it was.
    Mouse(pane, wxEVT_LEFT_DOWN, cx - 40, cy + 3);
    Mouse(pane, wxEVT_MOTION, 2, 2);
    Mouse(pane, wxEVT_LEFT_UP, 2, 2);
    EXPECT_TRUE(Near(data.GetPoint(0).position, dragged, 1e-6f));

    // Select both and join them: one point, used by both single points.
    pane.ClearHighlight();
    Mouse(pane, wxEVT_LEFT_DOWN, cx - 40, cy + 3);
    Mouse(pane, wxEVT_LEFT_UP, cx - 40, cy + 3);
    EXPECT_FALSE(pane.CanJoinSelectedPoints());
    Click(pane, cx + 40, cy + 5);
    ASSERT_EQ(pane.GetHighlight().selectedPoints.size(), 2u);
    EXPECT_TRUE(pane.CanJoinSelectedPoints());
    SendCommand(2055);
    EXPECT_EQ(data.GetNumberOfPoints(), 1);
    EXPECT_TRUE(pane.GetHighlight().selectedPoints.empty());

    // The Delete key deletes the selected point with its single points.
    Click(pane, cx - 40, cy + 3);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_DELETE;
    key.SetEventObject(&pane);
    pane.GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(data.GetNumberOfPoints(), 0);
    EXPECT_FALSE(data.GetSinglePoint(0).IsComplete());
}

TEST_F(LandmarkEditingGuiTest, DisplayCommandsAndOpacityDialog)
{
    CRegistrationView* view = OpenAndLoad();
    ASSERT_NE(view, nullptr);
    const std::uint32_t start = view->GetDisplayFlags();
    SendCommand(2024);
    EXPECT_EQ(view->GetDisplayFlags(), start ^ 0x8u);
    EXPECT_EQ(view->GetPaneA()->GetDisplayFlags(), start ^ 0x8u);
    // Bigger font twice from Normal reaches Biggest; a third step does nothing.
    for (int i = 0; i < 3; ++i)
        SendCommand(2144);
    EXPECT_NE(view->GetDisplayFlags() & 0x80000u, 0u);
    EXPECT_EQ(view->GetDisplayFlags() & 0x200000u, 0u);
    SendCommand(2157);
    EXPECT_NE(view->GetDisplayFlags() & 0x10000000u, 0u);
    EXPECT_EQ(view->GetDisplayFlags() & 0x4000000u, 0u);

    SendCommand(2077);
    CTransparencyDialog* dialog = view->GetOpacityDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetSlider()->GetValue(), 80);
    dialog->GetSlider()->SetValue(35);
    wxCommandEvent scroll(wxEVT_SLIDER, CTransparencyDialog::kSliderId);
    scroll.SetInt(35);
    scroll.SetEventObject(dialog->GetSlider());
    dialog->GetSlider()->GetEventHandler()->ProcessEvent(scroll);
    EXPECT_FLOAT_EQ(view->GetOpacity(), 0.35f);
    EXPECT_FLOAT_EQ(view->GetPaneA()->GetOpacity(), 0.35f);
    EXPECT_FLOAT_EQ(view->GetPaneC()->GetOpacity(), 0.35f);
    // Turning Transparent off hides the dialog.
    SendCommand(2029);
    EXPECT_FALSE(dialog->IsShown());
}

// While the user turns pane A, a large mesh is drawn from its coarse level; a landmark placed then still
// lands on the full mesh, and 0.3 s after the last input the pane rests and draws the full mesh again.
// The sizes are lowered so that the plate (1,600 triangles) counts as large.
TEST_F(LandmarkEditingGuiTest, TurningDrawsTheCoarseLevelAndPlacingHitsTheFullMesh)
{
    const CMeshDetailLevels::CSizes sizes = CMeshDetailLevels::GetSizes();
    CMeshDetailLevels::SetSizes({1000, 200});
    CRegistrationView* view = OpenAndLoad();
    ASSERT_NE(view, nullptr);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    OpenGL::COpenGLContext& context = pane.GetContext();
    for (int frame = 0; frame < 2; ++frame)
    {
        // The first frame asks for the level, the second takes its copy.
        pane.Refresh(false);
        pane.Update();
        ASSERT_TRUE(CMeshDetailLevels::WaitForBuilds(std::chrono::seconds(30)));
    }
    const wxSize size = pane.GetClientSize();
    const wxPoint centre(size.GetWidth() / 2, size.GetHeight() / 2);

    // A real drag of the left button turns the pane; the frame drawn while it moves is the coarse level.
    wxUIActionSimulator mouse;
    mouse.MouseMove(pane.ClientToScreen(centre));
    PumpUiEvents([] { return false; }, 50);
    mouse.MouseDown();
    mouse.MouseMove(pane.ClientToScreen(centre + wxPoint(8, 1)));
    mouse.MouseMove(pane.ClientToScreen(centre + wxPoint(16, 2)));
    PumpUiEventsUntilSeen([&] { return context.IsMoving(); }, 10000);
    ASSERT_TRUE(context.IsMoving()) << "the drag did not reach the pane's trackball";
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> moving = RenderPane(pane, width, height);
    // Held still, the pane rests 0.3 s after the last input; released then, it does not spin on.
    PumpUiEvents([&] { return !context.IsMoving(); }, 3000);
    EXPECT_FALSE(context.IsMoving()) << "the pane rests 0.3 s after the last input";
    mouse.MouseUp();
    PumpUiEvents([] { return false; }, 50);
    const std::vector<std::uint8_t> resting = RenderPane(pane, width, height);
    int differing = 0;
    for (std::size_t i = 0; i < moving.size(); i += 3)
        differing += std::memcmp(&moving[i], &resting[i], 3) != 0 ? 1 : 0;
    EXPECT_GT(differing, 0) << "while turning the coarse level was drawn";
    SavePixels(moving, width, height, "pane-turning-coarse");
    SavePixels(resting, width, height, "pane-resting-full");

    // Placing a landmark while the pane moves (a wheel step, as the user zooms, just before): on the full
    // plate, within the full grid's own deviation from z = 0.3 - 0.05 (x^2 + y^2) (the coarse level's
    // triangles deviate about ten times as much).
    SendCommand(2051);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(&pane);
    wheel.SetPosition(centre);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    pane.GetEventHandler()->ProcessEvent(wheel);
    pane.Update(); // the pane on the screen shows the coarse level
    ASSERT_TRUE(context.IsMoving());
    const CLandmarkData& data = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    Click(pane, centre.x + 7, centre.y + 5);
    ASSERT_EQ(data.GetNumberOfPoints(), 1);
    const Toolbox::CPoint<float> placed = data.GetPoint(0).position;
    EXPECT_NEAR(placed.z, 0.3f - 0.05f * (placed.x * placed.x + placed.y * placed.y), 2e-4f);
    PumpUiEvents([&] { return !context.IsMoving(); }, 3000);
    CMeshDetailLevels::SetSizes(sizes);
}
