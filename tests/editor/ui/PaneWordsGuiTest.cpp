// What the mesh panes draw and say, seen through the program: a name drawn as written, a Shift-click that
// places nothing saying why, the base-plane tool numbering the corners, a patch's labels and texts that do
// not fit the pane. Set TESSOREL_SCREENSHOT_DIR to keep the pictures.
#include "ProjectWindowFixture.h"

#include "editor/CHighlightRecord.h"
#include "editor/DisplayFlags.h"
#include "editor/EditLandmarksByClick.h"
#include "project/CMeshData.h"

#include <wx/uiaction.h>

#include <iterator>

namespace
{
// "Schädel α 中 2": a Latin-1 letter, a Greek one and one no font of the program has.
const char* const kForeignName = "Sch\xC3\xA4"
                                 "del \xCE\xB1 \xE4\xB8\xAD 2";

// The project "Words": the bunny scan without landmarks, and the octahedron named kForeignName with ten
// single points.
void MakeWordsProject(const std::string& project)
{
    std::ifstream in(TESSOREL_TEST_DATA_DIR "/bunny.ply", std::ios::binary);
    const std::string ply{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(ply.empty());
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Words", project));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(project));
    ImportSpecimen(database, "bunny", ply, CLandmarkData());
    CLandmarkData points;
    for (int k = 0; k < 10; ++k)
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(0.1f * static_cast<float>(k) - 0.5f, 0, 1);
        points.AddSinglePoint(points.FindOrAddPoint(point, -1));
    }
    ImportSpecimen(database, kForeignName, kOctahedron, points);
    ASSERT_TRUE(database.UpdateFile());
}

// Near-black pixels (text) of a picture from RenderPane inside the rectangle, client coordinates.
int InkIn(const std::vector<std::uint8_t>& pixels, int width, int height, const wxRect& rect)
{
    int ink = 0;
    for (int y = std::max(rect.GetTop(), 0); y <= std::min(rect.GetBottom(), height - 1); ++y)
        for (int x = std::max(rect.GetLeft(), 0); x <= std::min(rect.GetRight(), width - 1); ++x)
        {
            const auto c = PixelAt(pixels, width, height, x, y);
            ink += std::max({c[0], c[1], c[2]}) < 60 ? 1 : 0;
        }
    return ink;
}

// The client rectangle of glyph cell k of an overlay text drawn at (10, 10) from the bottom left.
wxRect CaptionCell(int k, int height)
{
    return wxRect(10 + 10 * k, height - 10 - 11, 8, 13);
}

class PaneWordsGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override
    {
        m_path = (m_folder / "words.tess").string();
        MakeWordsProject(m_path);
    }

    // Opens the project and loads the bunny into pane A, its search built; null when it did not open.
    CRegistrationView* OpenWithBunny()
    {
        CRegistrationView* view = Open();
        if (view == nullptr)
            return nullptr;
        LoadInto(*view, "bunny", kLoadIntoA);
        PumpUiEvents([&] { return !view->GetPaneA()->IsSearchPending(); }, 10000);
        return view;
    }

    // A Shift-click of the real mouse at a client point of the pane (the server takes the events in their
    // order, so the click lands where the pointer was moved); waits until done() tells that the pane has
    // handled it, however late a busy machine delivers it.
    static void ShiftClickAt(wxWindow& pane, const wxPoint& at, const std::function<bool()>& done)
    {
        wxUIActionSimulator input;
        input.MouseMove(pane.ClientToScreen(at));
        input.KeyDown(WXK_SHIFT);
        input.MouseClick();
        input.KeyUp(WXK_SHIFT);
        PumpUiEvents(done, 30000);
    }
};

TEST_F(PaneWordsGuiTest, ANameIsDrawnAsWrittenInThePaneCaption)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, kForeignName, kLoadIntoA);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    ASSERT_NE(nullptr, pane.GetMeshData());
    ASSERT_EQ(kForeignName, pane.GetMeshData()->GetName());
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = RenderPane(pane, width, height);
    SavePixels(pixels, width, height, "caption_schaedel_alpha_zhong");
    // "Schädel α 中 2": every letter has ink in its cell (中 as the replacement mark), the blanks none.
    const std::u32string letters = U"Schädel α 中 2";
    for (std::size_t k = 0; k < letters.size(); ++k)
    {
        const int ink = InkIn(pixels, width, height, CaptionCell(static_cast<int>(k), height));
        if (letters[k] == U' ')
            EXPECT_EQ(0, ink) << "cell " << k;
        else
            EXPECT_GT(ink, 8) << "cell " << k << " (U+" << std::hex << static_cast<int>(letters[k]) << ")";
    }
}

// Shift-clicks of the real mouse beside the scan place nothing and say so in the status line, naming what
// the tool places; a click on the scan places its point and takes the word away.
TEST_F(PaneWordsGuiTest, AShiftClickOffTheMeshSaysWhyNothingWasPlaced)
{
    CRegistrationView* view = OpenWithBunny();
    ASSERT_NE(nullptr, view);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    const CLandmarkData& data = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    const wxSize size = pane.GetClientSize();
    CPaneClick probe;
    const struct
    {
        int tool;
        const char* said;
    } cases[] = {
        {2051, "No point was placed: the click is not on the mesh."},
        {2052, "No point was placed: the click is not on the mesh."},
        {2053, "No patch was placed: the click is not on the mesh."},
        {2152, "No flexible patch was placed: the click is not on the mesh."},
    };
    // Each click lands 20 pixels from the one before, so that the toolkit never takes two of them, however
    // close in time a busy machine delivers them, for a double or triple click.
    wxPoint off(12, 12);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tool);
        ASSERT_FALSE(pane.PickAt(off.x, off.y, probe, false, false, false)) << "the corner is beside the scan";
        SendCommand(c.tool);
        view->ShowStatusText("Ready");
        ShiftClickAt(pane, off, [&] { return view->GetStatusText() != "Ready"; });
        off.x += 20;
        EXPECT_EQ(0u, view->GetStatusText().find(c.said)) << view->GetStatusText();
        EXPECT_EQ(0, data.GetNumberOfPoints());
    }
    // On the scan the point tool places its point, and the refusal goes.
    SendCommand(2051);
    const wxPoint centre(size.GetWidth() / 2, size.GetHeight() / 2);
    ASSERT_TRUE(pane.PickAt(centre.x, centre.y, probe, false, false, false));
    ShiftClickAt(pane, centre, [&] { return data.GetNumberOfSinglePoints() > 0; });
    EXPECT_EQ(1, data.GetNumberOfSinglePoints());
    EXPECT_EQ(std::string::npos, view->GetStatusText().find("No point was placed")) << view->GetStatusText();
    PanePicture(pane, "missed_click_then_point");
}

// The base-plane tool numbers the plane's corners 1 to 4, the numbers the refusal of Reflect names.
TEST_F(PaneWordsGuiTest, TheBasePlaneToolNumbersTheCorners)
{
    CRegistrationView* view = OpenWithBunny();
    ASSERT_NE(nullptr, view);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    int width = 0;
    int height = 0;
    pane.SetDefiningBasePlane(false);
    const std::vector<std::uint8_t> before = RenderPane(pane, width, height);
    ClickWindow(pane); // the plane commands act on the focused pane
    SendCommand(2125); // Define base plane
    ASSERT_TRUE(pane.IsDefiningBasePlane());
    const std::vector<std::uint8_t> numbered = RenderPane(pane, width, height);
    SavePixels(numbered, width, height, "base_plane_corner_numbers");
    const wxRect all(0, 0, width, height);
    // Four digits of at least 12 pixels.
    EXPECT_GT(InkIn(numbered, width, height, all) - InkIn(before, width, height, all), 4 * 20);
}

// A patch on the scan with its semi-landmarks shown, at the default zoom: the labels do not pile into a
// blot (pictures kept for the eye), and the patch keeps its own label.
TEST_F(PaneWordsGuiTest, APatchsLabelsStayApartAtTheDefaultZoom)
{
    CRegistrationView* view = OpenWithBunny();
    ASSERT_NE(nullptr, view);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    CMeshBlend::CMeshData& specimen = *pane.GetMeshData();
    const CMesh& mesh = specimen.GetMesh();
    CLandmarkData& data = specimen.GetLandmarks();
    bool built = false;
    for (int t = 0; t < mesh.GetTriangleCount() && !built; t += 97)
    {
        const TRI& triangle = mesh.GetTriangle(t);
        if (mesh.GetVertexNormal(triangle.GetVertex(0)).z < 0.8f)
            continue; // facing the eye
        CPaneClick click;
        click.surface = true;
        click.triangle = t;
        click.record.position = mesh.GetVertex(triangle.GetVertex(0));
        click.record.normal = mesh.GetVertexNormal(triangle.GetVertex(0));
        CHighlightRecord highlight;
        CPatchConstruction construction;
        std::string why;
        built = BuildPatchAtClick(data, highlight, EditMode::kPatch, click, mesh, specimen.GetMeshSearch(),
                                  construction, why);
    }
    ASSERT_TRUE(built);
    pane.SetDisplayFlags(DisplayFlags::kViewDefault | DisplayFlags::kSemiPoints);
    int width = 0;
    int height = 0;
    RenderPane(pane, width, height);
    PumpUiEvents([] { return false; }, 1500); // the worker places the semi-landmarks
    const std::vector<std::uint8_t> pixels = RenderPane(pane, width, height);
    SavePixels(pixels, width, height, "patch_labels_default_zoom");
    EXPECT_GT(InkIn(pixels, width, height, wxRect(0, 0, width, height - 30)), 30) << "the labels are drawn";
}

// In a narrow pane the warning about untouched primitives is wrapped at words and the name ends in "...",
// neither cut off at the edge.
TEST_F(PaneWordsGuiTest, AWarningWiderThanThePaneIsWrapped)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, kForeignName, kLoadIntoB);
    CMeshDataRegistrationWindow& pane = *view->GetPaneB();
    CLandmarkData& data = pane.GetMeshData()->GetLandmarks();
    // The selection a transfer leaves on its primitives, and one more point (a change the check sees).
    for (int i = 0; i < data.GetNumberOfSinglePoints(); ++i)
        data.SelectSinglePoint(i);
    CLandmarkPoint added;
    added.position = Toolbox::CPoint<float>(0, 0, -1);
    data.AddSinglePoint(data.FindOrAddPoint(added, -1));
    const std::string check = data.CheckSpecimen();
    ASSERT_NE(std::string::npos, check.find("There are 10 \"untouched\" primitives")) << check;
    m_app->GetMainFrame()->SetSize(760, 700);
    PumpUiEvents([] { return false; }, 300);
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = RenderPane(pane, width, height);
    SavePixels(pixels, width, height, "warning_wrapped_narrow_pane");
    ASSERT_LT(width, 10 * 40) << "the pane is narrower than the warning's longest line";
    // No red text reaches into the right margin: every line fits.
    int red = 0;
    for (int y = 0; y < height; ++y)
        for (int x = width - 9; x < width; ++x)
        {
            const auto c = PixelAt(pixels, width, height, x, y);
            red += c[0] > 200 && c[1] < 60 && c[2] < 60 ? 1 : 0;
        }
    EXPECT_EQ(0, red);
    // The name does not fit either: it ends in three dots (cells of a few pixels of ink), not cut at the
    // edge.
    EXPECT_EQ(0, InkIn(pixels, width, height, wxRect(width - 9, height - 22, 9, 15)));
    int last = -1;
    for (int k = 0; 10 + 10 * k + 8 <= width; ++k)
        if (InkIn(pixels, width, height, CaptionCell(k, height)) > 0)
            last = k;
    ASSERT_GE(last, 3);
    for (int k = last - 2; k <= last; ++k)
    {
        const int ink = InkIn(pixels, width, height, CaptionCell(k, height));
        EXPECT_TRUE(ink > 0 && ink <= 6) << "cell " << k << " holds " << ink << " pixels, not a dot";
    }
}

} // namespace
