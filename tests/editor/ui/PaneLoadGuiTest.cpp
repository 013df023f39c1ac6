// What a specimen loaded into a mesh pane shows: a mesh that draws nothing (no finite vertex, no faces,
// only faces without area) and a load that fails say why in the pane and keep its grid box; one vertex that
// is not finite leaves the scan, its grid box and pane C whole; a pane loaded while hidden frames its
// specimen once it is shown; a patch click on the scan that builds nothing says why; a scan turned where its
// pane is wide stays whole when the pane becomes narrow. Set TESSOREL_SCREENSHOT_DIR to keep the pictures.
#include "ProjectWindowFixture.h"

#include "toolbox/CPlyFile.h"

#include <cstring>
#include <functional>
#include <limits>

namespace
{
using Point = Toolbox::CPoint<float>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The octahedron's text with the vertex lines given in place of its own.
std::string OctahedronWith(const std::string& vertices, const std::string& faces = "")
{
    std::string text = kOctahedron;
    const std::size_t begin = text.find("end_header\n") + 11;
    const std::size_t end = text.find("3 0 2 4");
    text.replace(begin, end - begin, vertices);
    if (!faces.empty())
        text.replace(text.find("3 0 2 4"), std::string::npos, faces);
    return text;
}

// The real scan as binary PLY bytes, with vertex nan (if 0 or more) made not a number.
std::string BunnyPly(int nan)
{
    CMesh mesh;
    std::string error;
    EXPECT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", mesh, CProgressManager(), error))
        << error;
    Toolbox::CMemoryFile bytes;
    EXPECT_TRUE(CPlyFile::Write(bytes, mesh, true, CProgressManager(), error)) << error;
    std::string text(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.Tell());
    if (nan >= 0)
    {
        // The writers refuse such a position, so it is put into the written bytes (x, y, z of the vertex).
        const std::size_t body = text.find('\n', text.find("end_header")) + 1;
        const std::size_t stride = text.find("property uchar red") < body ? 15 : 12;
        for (int k = 0; k < 3; ++k)
            std::memcpy(&text[body + static_cast<std::size_t>(nan) * stride + 4 * k], &kNaN, 4);
    }
    return text;
}

// The project "Scans": the bunny, the bunny with one vertex not a number, meshes that draw nothing (no
// finite vertex; vertices without faces; faces whose corners meet), "far", the octahedron 100 times
// as large, far from the origin, and "broken", whose payload is no mesh.
void MakeScans(const std::string& path)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Scans", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    std::string nan;
    for (int v = 0; v < 6; ++v)
        nan += "nan nan nan\n";
    std::string far;
    for (const char* v : {"1 0 0", "-1 0 0", "0 1 0", "0 -1 0", "0 0 1", "0 0 -1"})
    {
        float x = 0, y = 0, z = 0;
        std::sscanf(v, "%f %f %f", &x, &y, &z);
        far += std::to_string(300 + 100 * x) + " " + std::to_string(200 + 100 * y) + " " +
               std::to_string(100 + 100 * z) + "\n";
    }
    std::string cloud = OctahedronWith("1 0 0\n-1 0 0\n0 1 0\n0 -1 0\n0 0 1\n0 0 -1\n", "\n");
    cloud.replace(cloud.find("element face 8"), 14, "element face 0");
    const std::pair<const char*, std::string> models[] = {
        {"bunny", BunnyPly(-1)},
        {"bunny1nan", BunnyPly(1234)},
        {"allnan", OctahedronWith(nan)},
        {"cloud", cloud},
        {"flat", OctahedronWith("1 0 0\n-1 0 0\n0 1 0\n0 -1 0\n0 0 1\n0 0 -1\n",
                                "3 0 0 2\n3 1 1 2\n3 2 2 4\n3 3 3 5\n3 4 4 0\n3 5 5 1\n3 0 0 3\n3 1 1 4\n")},
        {"far", OctahedronWith(far)},
        {"broken", "not a mesh"},
    };
    for (const auto& [name, ply] : models)
        ImportSpecimen(database, name, ply, CLandmarkData());
    ASSERT_TRUE(database.UpdateFile());
}

class PaneLoadGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override
    {
        m_path = (m_folder / "scans.tess").string();
        MakeScans(m_path);
    }

    // The pane's picture as it draws it, saved as name.png when pictures are kept.
    static std::vector<std::uint8_t> Picture(CRegistrationWindow& pane, const std::string& name, int& width,
                                             int& height)
    {
        std::vector<std::uint8_t> pixels = RenderPane(pane, width, height);
        SavePixels(pixels, width, height, name);
        return pixels;
    }

    static bool IsFiniteBox(const CRegistrationWindow::CExtent& e)
    {
        for (float value : e)
            if (!std::isfinite(value))
                return false;
        return e[1] > e[0] && e[3] > e[2] && e[5] > e[4];
    }

    // The id of the View menu's item of that text (the menu the user opens), or wxNOT_FOUND.
    int ViewMenuItem(const std::string& text) const
    {
        return m_app->GetMainFrame()->GetMenuBar()->FindMenuItem("View", text);
    }
};

// Where the corners of the pane's box fall in its picture, with the matrices of its last frame: the
// fraction of them in front of the eye and inside the viewport.
double CornersInView(CRegistrationWindow& pane)
{
    return FractionInView(pane, BoxCorners(pane.GetBounds()));
}

// Red pixels (the pane's warnings) in the top rows of a picture from RenderPane.
int RedInkAtTheTop(const std::vector<std::uint8_t>& pixels, int width, int height, int rows)
{
    int ink = 0;
    for (int y = 0; y < std::min(rows, height); ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto c = PixelAt(pixels, width, height, x, y);
            ink += c[0] > 200 && c[1] < 80 && c[2] < 80 ? 1 : 0;
        }
    return ink;
}
} // namespace

// Loaded into pane A, a mesh that draws nothing says why in a warning and in the strip, and the pane still
// frames a box whose grid it draws; a specimen that draws whole afterwards takes the strip's text away.
TEST_F(PaneLoadGuiTest, AMeshThatDrawsNothingSaysWhyAndKeepsItsGridBox)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    struct Case
    {
        const char* model;
        const char* reason; // a piece of the message
    };
    const Case cases[] = {
        // A mesh with no finite vertex is refused by its reader: a failed load (DescribePaneAfterLoadTest).
        {"cloud", "6 vertices but no triangles"},
        {"flat", "none of the mesh's 8 triangles can be drawn: 8 have no area"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.model);
        const std::size_t before = m_reporter.Texts().size();
        LoadInto(*view, c.model, kLoadIntoA);
        const std::vector<std::string> texts = m_reporter.Texts();
        ASSERT_EQ(before + 1, texts.size()) << "one warning";
        EXPECT_EQ(0u, texts.back().find(std::string(c.model) + ": ")) << texts.back();
        EXPECT_NE(std::string::npos, texts.back().find(c.reason)) << texts.back();
        EXPECT_EQ(texts.back(), view->GetStatusText());
        EXPECT_TRUE(IsFiniteBox(pane.GetBounds()));
        EXPECT_EQ(texts.back(), pane.GetLoadNote()) << "the pane says it too";
        int width = 0;
        int height = 0;
        const std::vector<std::uint8_t> picture =
            Picture(pane, std::string("pane_undrawable_") + c.model, width, height);
        EXPECT_GT(DrawnPixels(picture), width * height / 50) << "the grid box is drawn";
        EXPECT_GT(RedInkAtTheTop(picture, width, height, 40), 50) << "the word is drawn";
    }
    const std::size_t before = m_reporter.Texts().size();
    LoadInto(*view, "bunny", kLoadIntoA);
    EXPECT_EQ(before, m_reporter.Texts().size());
    EXPECT_EQ("", view->GetStatusText());
    EXPECT_EQ("", pane.GetLoadNote());
}

// A model whose payload is no mesh, loaded into pane A and into pane B over the scan they show: while the
// error waits for its answer and after it, the pane frames and draws its empty grid box and says in red
// which item could not be loaded and why, its caption the pane's letter alone. The next load that works
// takes the word away.
TEST_F(PaneLoadGuiTest, AFailedLoadLeavesTheGridBoxAndSaysWhy)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    const std::string said =
        "broken could not be loaded: PLY data: not a PLY file (the first line is not \"ply\")";
    for (const bool isA : {true, false})
    {
        SCOPED_TRACE(isA ? "pane A" : "pane B");
        CMeshDataRegistrationWindow& pane = isA ? *view->GetPaneA() : *view->GetPaneB();
        const int command = isA ? kLoadIntoA : kLoadIntoB;
        LoadInto(*view, "bunny", command);
        ASSERT_EQ("", pane.GetLoadNote());
        // What the pane draws while the message box is up.
        bool loadingMeanwhile = true;
        std::string noteMeanwhile;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> meanwhile;
        m_reporter.whileShown = [&]()
        {
            loadingMeanwhile = pane.IsLoading();
            noteMeanwhile = pane.GetLoadNote();
            meanwhile =
                Picture(pane, std::string("pane_failed_load_meanwhile_") + (isA ? "a" : "b"), width, height);
            Screenshot(std::string("window_failed_load_") + (isA ? "a" : "b"));
        };
        const std::size_t before = m_reporter.Texts().size();
        LoadInto(*view, "broken", command);
        m_reporter.whileShown = nullptr;
        ASSERT_EQ(before + 1, m_reporter.Texts().size());
        EXPECT_EQ(0u, m_reporter.Texts().back().find("The item could not be loaded."))
            << m_reporter.Texts().back();
        EXPECT_FALSE(loadingMeanwhile) << "the pane is drawn, not blank, behind the message";
        EXPECT_EQ(said, noteMeanwhile);
        ASSERT_FALSE(meanwhile.empty());
        EXPECT_GT(DrawnPixels(meanwhile), width * height / 50) << "the grid box is drawn";
        EXPECT_GT(RedInkAtTheTop(meanwhile, width, height, 60), 50) << "the word is drawn";
        // After the answer.
        EXPECT_EQ(said, pane.GetLoadNote());
        EXPECT_TRUE(IsFiniteBox(pane.GetBounds()));
        EXPECT_EQ(isA ? "A" : "B", view->GetButton(isA ? 0 : 1)->GetLabel());
        const std::vector<std::uint8_t> after =
            Picture(pane, std::string("pane_failed_load_") + (isA ? "a" : "b"), width, height);
        EXPECT_GT(DrawnPixels(after), width * height / 50) << "the grid box is drawn";
        EXPECT_GT(RedInkAtTheTop(after, width, height, 60), 50) << "the word is drawn";
        EXPECT_EQ(1.0, CornersInView(pane)) << "the box is framed whole";
        LoadInto(*view, "bunny", command);
        EXPECT_EQ("", pane.GetLoadNote());
        EXPECT_EQ(0, RedInkAtTheTop(Picture(pane, "pane_loaded_again", width, height), width, height, 60));
    }
}

// The scan with one vertex that is not a number, in pane A beside the scan in pane B: the strip counts what
// is left out, and pane A's box and pane C's box and morph are drawn as for the whole scan.
TEST_F(PaneLoadGuiTest, OneVertexNotANumberLeavesThePanesWhole)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "bunny1nan", kLoadIntoA);
    EXPECT_NE(std::string::npos,
              view->GetStatusText().find("bunny1nan: 1 vertex whose position is not a finite number"))
        << view->GetStatusText();
    LoadInto(*view, "bunny", kLoadIntoB);
    EXPECT_TRUE(m_reporter.Texts().empty()) << "no warning: the scan draws";
    const CRegistrationWindow::CExtent a = view->GetPaneA()->GetBounds();
    const CRegistrationWindow::CExtent b = view->GetPaneB()->GetBounds();
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(b[k], a[k], 1e-3f * (b[1] - b[0])) << "bound " << k;
    ASSERT_TRUE(IsFiniteBox(view->GetPaneC()->GetBounds()));
    int width = 0;
    int height = 0;
    const int drawnA = DrawnPixels(Picture(*view->GetPaneA(), "pane_a_one_nan", width, height));
    const int drawnB = DrawnPixels(Picture(*view->GetPaneB(), "pane_b_whole", width, height));
    EXPECT_GT(drawnA, drawnB / 2) << "pane A draws about as much as pane B";
    const int drawnC = DrawnPixels(Picture(*view->GetPaneC(), "pane_c_one_nan", width, height));
    EXPECT_GT(drawnC, width * height / 10) << "pane C draws its box and both scans";
}

// View > B Pane Only, Load into A (pane A is hidden), then B Pane Only again to show all panes: pane A
// frames its specimen, far from the origin and 100 times as large as the box it framed before.
TEST_F(PaneLoadGuiTest, APaneLoadedWhileHiddenFramesItsSpecimenWhenShown)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    const int onlyB = ViewMenuItem("B Pane Only");
    ASSERT_EQ(CRegistrationView::kViewB, onlyB);
    SendCommand(onlyB);
    PumpUiEvents([] { return false; }, 200);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    ASSERT_FALSE(pane.IsShownOnScreen());
    LoadInto(*view, "far", kLoadIntoA);
    SendCommand(onlyB);
    PumpUiEvents([&] { return pane.IsShownOnScreen(); }, 3000);
    PumpUiEvents([] { return false; }, 300);
    ASSERT_TRUE(pane.IsShownOnScreen());
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> picture = Picture(pane, "pane_a_loaded_hidden", width, height);
    EXPECT_EQ(1.0, CornersInView(pane)) << "every corner of the box in the picture";
    EXPECT_GT(DrawnPixels(picture), width * height / 10);
    Screenshot("pane_a_loaded_hidden_window");
}

// Shift-clicks of the patch tool on the scan, where the surface mostly turns too fast for a patch: a click
// on the surface that builds nothing says why in the strip.
TEST_F(PaneLoadGuiTest, APatchClickThatBuildsNothingSaysWhy)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "bunny", kLoadIntoA);
    SendCommand(CRegistrationView::kViewA);
    PumpUiEvents([&] { return !view->GetPaneA()->IsSearchPending(); }, 10000);
    PumpUiEvents([] { return false; }, 300);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    const CLandmarkData& data = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    SendCommand(2053); // the patch tool
    const wxSize size = pane.GetClientSize();
    int refused = 0;
    for (int k = 0; k < 9 && refused < 2; ++k)
    {
        const wxPoint at(size.GetWidth() * (3 + k % 3) / 9, size.GetHeight() * (3 + k / 3) / 9);
        CPaneClick probe;
        if (!pane.PickAt(at.x, at.y, probe, false, false, false) || !probe.surface)
            continue; // beside the scan
        view->ShowStatusText("");
        const int before = data.GetNumberOfPatches();
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        {
            wxMouseEvent event(type);
            event.SetEventObject(&pane);
            event.SetPosition(at);
            event.m_shiftDown = true;
            event.m_leftDown = type == wxEVT_LEFT_DOWN;
            pane.GetEventHandler()->ProcessEvent(event);
        }
        PumpUiEvents([] { return false; }, 30);
        if (data.GetNumberOfPatches() == before)
        {
            ++refused;
            EXPECT_EQ(0u, view->GetStatusText().find("No patch was placed: ")) << view->GetStatusText();
        }
        SendCommand(2053); // the end of a patch drag chose point selection
    }
    EXPECT_GT(refused, 0) << "some click on the scan builds no patch";
}

// The scan in pane A turned by real drags of the mouse where the pane is wide ("A Pane Only", or pane A in
// the large slot after a press of its caption button), then the pane narrow again (leaving the layout,
// the caption button of pane C, a narrower window): as the pane shows itself, every vertex of the scan and
// every corner of its grid box lie inside the pane's picture, none cut at the left or right edge.
TEST_F(PaneLoadGuiTest, ATurnedScanStaysWholeWhenItsPaneBecomesNarrow)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "bunny", kLoadIntoA);
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    PumpUiEvents([&] { return !pane.IsSearchPending(); }, 10000);
    const CMesh& mesh = view->GetRegistrationDocument()->GetMeshDataA().GetMesh();
    const std::vector<Point> vertices(mesh.GetVertices().begin(), mesh.GetVertices().end());
    const int onlyA = ViewMenuItem("A Pane Only");
    ASSERT_EQ(CRegistrationView::kViewA, onlyA);
    const auto press = [&](int button)
    {
        ClickWindow(*view->GetButton(button));
        PumpUiEvents([] { return false; }, 300);
    };
    const auto command = [&](int id)
    {
        SendCommand(id);
        PumpUiEvents([] { return false; }, 300);
    };
    // A drag of the left button from the pane's centre, released still (no spin).
    const auto turn = [&](const wxPoint& by)
    {
        const wxSize size = pane.GetClientSize();
        const wxPoint centre(size.GetWidth() / 2, size.GetHeight() / 2);
        wxUIActionSimulator mouse;
        mouse.MouseMove(pane.ClientToScreen(centre));
        PumpUiEvents([] { return false; }, 50);
        mouse.MouseDown();
        for (int k = 1; k <= 10; ++k)
        {
            mouse.MouseMove(pane.ClientToScreen(centre + wxPoint(by.x * k / 10, by.y * k / 10)));
            PumpUiEvents([] { return false; }, 20);
        }
        PumpUiEvents([] { return false; }, 400);
        mouse.MouseUp();
        PumpUiEvents([] { return false; }, 200);
        pane.GetTrackball().StopSpin();
    };
    const struct
    {
        const char* name;
        std::function<void()> widen;
        wxPoint turn;
        std::function<void()> narrow;
    } cases[] = {
        {"A Pane Only and back", [&] { command(onlyA); }, wxPoint(-150, 20), [&] { command(onlyA); }},
        {"A Pane Only, turned the other way, back", [&] { command(onlyA); }, wxPoint(200, -40),
         [&] { command(onlyA); }},
        {"A Pane Only, then all panes from the toolbar", [&] { command(onlyA); }, wxPoint(-90, 90),
         [&] { command(CRegistrationView::kViewAll); }},
        {"caption button A, then C", [&] { press(0); }, wxPoint(160, 60), [&] { press(2); }},
        {"A Pane Only, then a narrower window", [&] { command(onlyA); }, wxPoint(-120, -50),
         [&]
         {
             command(onlyA);
             m_app->GetMainFrame()->SetSize(900, 900);
             PumpUiEvents([] { return false; }, 300);
         }},
    };
    int step = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++step;
        c.widen();
        ASSERT_GT(pane.GetClientSize().GetWidth(), pane.GetClientSize().GetHeight()) << "the pane is wide";
        turn(c.turn);
        c.narrow();
        ASSERT_LT(pane.GetClientSize().GetWidth(), pane.GetClientSize().GetHeight()) << "the pane is narrow";
        // The frame as the pane paints it.
        wxImage frame;
        ASSERT_TRUE(pane.CaptureImage(&frame, nullptr, nullptr));
        if (const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR"))
            frame.SaveFile(wxString::FromUTF8(std::string(folder) + "/pane_a_turned_narrow_" +
                                              std::to_string(step) + ".png"),
                           wxBITMAP_TYPE_PNG);
        EXPECT_EQ(1.0, FractionInView(pane, vertices)) << "the scan whole in the picture";
        EXPECT_EQ(1.0, FractionInView(pane, BoxCorners(pane.GetBounds()))) << "the grid box whole";
    }
    m_app->GetMainFrame()->SetSize(1200, 900);
}
