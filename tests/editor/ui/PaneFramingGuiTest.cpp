// A view comes back: the tree's sash dragged with the mouse until the panes are about 50 pixels wide and
// back, and the window shrunk to a small size and back, leave every pane showing the scan as it did before
// (the same eye distance, the scan whole). Set TESSOREL_SCREENSHOT_DIR to keep the pictures.
#include "ProjectWindowFixture.h"

#include "toolbox/CPlyFile.h"

#include <wx/splitter.h>
#include <wx/uiaction.h>

namespace
{
using Point = Toolbox::CPoint<float>;

class PaneFramingGuiTest : public CProjectWindowFixture
{
protected:
    // "Scans" with the bunny scan twice.
    void MakeProject() override
    {
        m_path = (m_folder / "scans.tess").string();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Scans", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        CMesh mesh;
        std::string error;
        ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", mesh, CProgressManager(), error))
            << error;
        Toolbox::CMemoryFile bytes;
        ASSERT_TRUE(CPlyFile::Write(bytes, mesh, true, CProgressManager(), error)) << error;
        const std::string ply(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.Tell());
        for (const char* name : {"bunny", "bunny copy"})
            ImportSpecimen(database, name, ply, OnePoint(1));
        // Two point sets of a skull's landmarks in millimetres, the second a little wider.
        CImportQuestions questions;
        for (const auto& [name, widen] : {std::pair{"crania 1", 1.0f}, std::pair{"crania 2", 1.1f}})
        {
            CSimplePointSet points;
            const float at[][3] = {{45, 80, 20},  {137, 80, 20}, {91, 130, 35}, {91, 40, 30},
                                   {60, 100, 60}, {122, 100, 60}, {91, 90, 75}, {91, 60, 10}};
            for (const auto& p : at)
                points.AddPoint(Point(91 + (p[0] - 91) * widen, p[1], p[2]), false, 0);
            ASSERT_TRUE(database.ImportPoints2(points, name, 0, questions));
        }
        ASSERT_TRUE(database.UpdateFile());
    }

    static wxSplitterWindow& Splitter(CRegistrationView& view)
    {
        return *dynamic_cast<CSplitterChildFrame&>(*view.GetFrame()).GetSplitter();
    }

    // Drags the sash to x (splitter client pixels) with the mouse, as the user does.
    void DragSashTo(CRegistrationView& view, int x)
    {
        wxSplitterWindow& splitter = Splitter(view);
        m_app->GetMainFrame()->Raise();
        PumpUiEvents([] { return false; }, 200);
        const int y = splitter.GetClientSize().y / 2;
        const wxPoint grip = splitter.ClientToScreen(wxPoint(splitter.GetSashPosition() + splitter.GetSashSize() / 2, y));
        const wxPoint target = splitter.ClientToScreen(wxPoint(x, y));
        wxUIActionSimulator mouse;
        mouse.MouseMove(grip);
        PumpUiEvents([] { return false; }, 100);
        mouse.MouseDown();
        PumpUiEvents([] { return false; }, 100);
        for (int step = 1; step <= 8; ++step)
        {
            mouse.MouseMove(grip + (target - grip) * step / 8);
            PumpUiEvents([] { return false; }, 60);
        }
        mouse.MouseUp();
        PumpUiEvents([] { return false; }, 400);
    }

    // The distance of the pane's eye from the framed scan (the zoom) as its last frame drew it.
    static double EyeDistance(CRegistrationWindow& pane)
    {
        double projection[16] = {};
        pane.LockContext();
        if (pane.GetContext().MakeCurrent())
            glGetDoublev(GL_PROJECTION_MATRIX, projection);
        pane.GetContext().ReleaseCurrent();
        pane.UnlockContext();
        return projection[15];
    }

    // Draws each pane as it shows itself and answers its eye distance; keeps the pictures.
    static std::array<double, 3> Look(CRegistrationView& view, const std::string& name)
    {
        std::array<double, 3> distances{};
        for (int pane = 0; pane < 3; ++pane)
        {
            CRegistrationWindow& window = pane == 0   ? static_cast<CRegistrationWindow&>(*view.GetPaneA())
                                          : pane == 1 ? static_cast<CRegistrationWindow&>(*view.GetPaneB())
                                                      : static_cast<CRegistrationWindow&>(*view.GetPaneC());
            PanePicture(window, name + "_" + std::string(1, static_cast<char>('a' + pane)));
            int width = 0;
            int height = 0;
            RenderPane(window, width, height);
            distances[static_cast<std::size_t>(pane)] = EyeDistance(window);
        }
        return distances;
    }
};

TEST_F(PaneFramingGuiTest, PanesMadeNarrowAndWideAgainShowTheScanAsBefore)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "bunny", kLoadIntoA);
    LoadInto(*view, "bunny copy", kLoadIntoB);
    PumpUiEvents([&] { return !view->GetPaneA()->IsSearchPending() && !view->GetPaneB()->IsSearchPending(); },
                 10000);
    PumpUiEvents([] { return false; }, 300);
    const CMesh& mesh = view->GetRegistrationDocument()->GetMeshDataA().GetMesh();
    const std::vector<Point> vertices(mesh.GetVertices().begin(), mesh.GetVertices().end());
    const std::array<double, 3> before = Look(*view, "framing_before");
    Screenshot("framing_before");
    wxSplitterWindow& splitter = Splitter(*view);
    const int sash = splitter.GetSashPosition();

    // The tree's sash dragged until panes A and B are about 50 pixels wide, then back.
    DragSashTo(*view, splitter.GetClientSize().x - 200);
    EXPECT_LT(view->GetPaneA()->GetClientSize().x, 70) << "pane A is narrow";
    const std::array<double, 3> narrow = Look(*view, "framing_sash_narrow");
    Screenshot("framing_sash_narrow");
    for (int pane = 0; pane < 3; ++pane)
        EXPECT_GT(narrow[pane], before[pane]) << "pane " << pane << ": the eye stood back to keep the scan whole";
    DragSashTo(*view, sash);
    const std::array<double, 3> back = Look(*view, "framing_sash_back");
    Screenshot("framing_sash_back");
    for (int pane = 0; pane < 3; ++pane)
        EXPECT_NEAR(before[pane], back[pane], 1e-3 * before[pane]) << "pane " << pane << " after the sash";
    EXPECT_EQ(1.0, FractionInView(*view->GetPaneA(), vertices));

    // The window shrunk to a small size and back.
    m_app->GetMainFrame()->SetSize(300, 250);
    PumpUiEvents([] { return false; }, 500);
    Look(*view, "framing_window_small");
    m_app->GetMainFrame()->SetSize(1200, 900);
    PumpUiEvents([] { return false; }, 500);
    const std::array<double, 3> again = Look(*view, "framing_window_back");
    Screenshot("framing_window_back");
    for (int pane = 0; pane < 3; ++pane)
        EXPECT_NEAR(before[pane], again[pane], 1e-3 * before[pane]) << "pane " << pane << " after the window";
    EXPECT_EQ(1.0, FractionInView(*view->GetPaneC(), vertices));
}

// Two paired point sets without meshes, in millimetres: pane C frames the points it shows as it frames a
// mesh, so that they fill its grid box instead of lying outside a box that framed nothing.
TEST_F(PaneFramingGuiTest, TwoPairedPointSetsFillPaneCsBox)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "crania 1", kLoadIntoA);
    LoadInto(*view, "crania 2", kLoadIntoB);
    CLandmarkData& a = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    ASSERT_EQ(8, a.GetNumberOfPoints());
    a.SelectCorrespondence("crania 2");
    for (int i = 0; i < 8; ++i)
        a.GetActiveCorrespondence()->SetSinglePointPair(i, i);
    view->FollowPairInPaneC();
    WaitForLoads(*view);
    PumpUiEvents([] { return false; }, 300);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    ASSERT_EQ(8, paneC.GetLandmarks().GetNumberOfPoints());
    std::vector<Point> shown;
    for (const CLandmarkPoint& point : paneC.GetLandmarks().GetPoints())
        shown.push_back(point.position);
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = RenderPane(paneC, width, height);
    SavePixels(pixels, width, height, "point_sets_pane_c");
    Screenshot("point_sets");
    EXPECT_EQ(1.0, FractionInView(paneC, shown)) << "every point in the picture";
    // The box is the points' own along their longest side, as a mesh's box is the mesh's.
    const auto& box = paneC.GetBounds();
    float low = shown[0].x;
    float high = shown[0].x;
    for (const Point& p : shown)
    {
        low = std::min(low, p.x);
        high = std::max(high, p.x);
    }
    EXPECT_NEAR(high - low, box[1] - box[0], 1e-3f * (high - low));
    EXPECT_GT(std::min(box[3] - box[2], box[5] - box[4]), 0.0f);
}

} // namespace
