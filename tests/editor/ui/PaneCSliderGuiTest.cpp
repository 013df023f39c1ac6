// Pane C in the real program: it shows the morph where the slider stands after a load and in a reopened
// project, and the surfaces it writes through "Red and Blue Surfaces..." open with its colours.
#include "ProjectWindowFixture.h"

#include "common/AnswerModal.h"
#include "views/CPlyDocument.h"
#include "views/CPlyView.h"

#include <wx/filedlg.h>
#include <wx/image.h>

#include <array>

namespace
{
// B's colour in the project "painted".
constexpr std::array<int, 3> kPaint{40, 160, 90};

// Adds the model "painted": the tall octahedron with every vertex coloured kPaint.
void AddPaintedOctahedron(const std::string& path)
{
    std::string painted =
        "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n"
        "property uchar red\nproperty uchar green\nproperty uchar blue\nelement face 8\n"
        "property list uchar int vertex_indices\nend_header\n";
    const char* corners[] = {"1 0 0", "-1 0 0", "0 1 0", "0 -1 0", "0 0 2", "0 0 -1"};
    for (const char* corner : corners)
        painted += std::string(corner) + " 40 160 90\n";
    painted += "3 0 2 4\n3 2 1 4\n3 1 3 4\n3 3 0 4\n3 2 0 5\n3 1 2 5\n3 3 1 5\n3 0 3 5\n";
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    CImportQuestions questions;
    Toolbox::CMemoryFile meshFile;
    Toolbox::CMemoryFile landmarkFile;
    Fill(meshFile, painted);
    OnePoint(1).Write(landmarkFile);
    int id = 0;
    ASSERT_TRUE(database.ImportModel(meshFile, landmarkFile, "painted", ".ply", 0, questions, id));
    ASSERT_TRUE(database.UpdateFile());
}

// Pixels that show a surface in one of two pictures of one size and not in the other. Surfaces are
// tinted (salmon or blue) where the backdrop, its grid and the caption are grey; which of the red and blue
// surface shows where both coincide is left to the depth test.
int CountCoverageChanges(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    const auto tinted = [](const std::vector<std::uint8_t>& picture, std::size_t p)
    { return std::abs(picture[p] - picture[p + 1]) > 8 || std::abs(picture[p + 1] - picture[p + 2]) > 8; };
    int changes = 0;
    for (std::size_t p = 0; p + 2 < a.size(); p += 3)
        changes += tinted(a, p) != tinted(b, p);
    return changes;
}

std::vector<Toolbox::CPoint<float>> Vertices(const CMesh& mesh)
{
    std::vector<Toolbox::CPoint<float>> vertices;
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        vertices.push_back(mesh.GetVertex(i));
    return vertices;
}

class PaneCSliderGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override
    {
        MakeSkulls(m_path);
        AddTallOctahedron(m_path);
        AddPaintedOctahedron(m_path);
    }

    // File Save, then the project window closed; the program keeps running.
    void SaveAndClose(CRegistrationView& view)
    {
        SendCommand(CommandId::FileSave);
        wxDocument* document = view.GetDocument();
        EXPECT_TRUE(document->Close());
        document->DeleteAllViews();
        PumpUiEvents([] { return false; }, 100);
    }
};
} // namespace

// Without a move of the slider, which stays at 50, pane C reads 50 % and shows the pair morphed there
// after each load and after the project is reopened: the picture a move away and back gives.
TEST_F(PaneCSliderGuiTest, LoadsShowTheMorphWhereTheSliderStands)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(50, view->GetMorphSlider()->GetValue());
    constexpr const char* kAtHalf = " 50% Red [";
    EXPECT_EQ(0u, view->GetPaneC()->GetOverlayText().find(kAtHalf)) << view->GetPaneC()->GetOverlayText();

    LoadInto(*view, "skull", kLoadIntoA);
    EXPECT_EQ(0u, view->GetPaneC()->GetOverlayText().find(kAtHalf)) << view->GetPaneC()->GetOverlayText();
    EXPECT_EQ(6, view->GetPaneC()->GetRedMesh().GetVertexCount()) << "A alone, as the slider shows it";
    LoadInto(*view, "tall", kLoadIntoB);
    EXPECT_EQ(6, view->GetPaneC()->GetBlueMesh().GetVertexCount());
    EXPECT_EQ(12, view->GetPaneC()->GetCombinedMesh().GetVertexCount());
    // All six corners paired, stored both ways as the atlas reads them back.
    PairOctahedra(*view->GetRegistrationDocument(), 6);
    CLandmarkData& landmarksB = view->GetRegistrationDocument()->GetMeshDataB().GetLandmarks();
    landmarksB.SelectCorrespondence("skull");
    for (int i = 0; i < 6; ++i)
        landmarksB.GetActiveCorrespondence()->SetSinglePointPair(i, i);
    SaveAndClose(*view);

    view = Open();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(0u, view->GetPaneC()->GetOverlayText().find(kAtHalf)) << view->GetPaneC()->GetOverlayText();
    LoadInto(*view, "skull", kLoadIntoA);
    LoadInto(*view, "tall", kLoadIntoB);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    const std::string caption = paneC.GetOverlayText();
    EXPECT_EQ(0u, caption.find(kAtHalf)) << caption;
    EXPECT_NE(std::string::npos, caption.find(" +  50% Blue [")) << caption;
    EXPECT_GT(paneC.GetRedEnergy(), 0.0f) << "warped onto the paired landmarks";
    ASSERT_EQ(6, paneC.GetRedMesh().GetVertexCount());
    const std::vector<Toolbox::CPoint<float>> red = Vertices(paneC.GetRedMesh());
    const std::vector<Toolbox::CPoint<float>> blue = Vertices(paneC.GetBlueMesh());
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> loaded = RenderPane(paneC, width, height);
    ASSERT_GT(width, 20);
    EXPECT_GT(DrawnPixels(loaded), width * height / 50) << "the morphed surfaces are drawn";
    PanePicture(paneC, "pane-c-after-load-at-50");
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();

    MoveSlider(*view, 0);
    EXPECT_NE(red, Vertices(paneC.GetRedMesh()));
    const std::vector<std::uint8_t> atZero = RenderPane(paneC, width, height);
    MoveSlider(*view, 50);
    EXPECT_EQ(caption, paneC.GetOverlayText());
    const std::vector<Toolbox::CPoint<float>> redAgain = Vertices(paneC.GetRedMesh());
    const std::vector<Toolbox::CPoint<float>> blueAgain = Vertices(paneC.GetBlueMesh());
    for (std::size_t i = 0; i < red.size(); ++i)
    {
        EXPECT_LT(Distance(red[i], redAgain[i]), 1e-5f) << i;
        EXPECT_LT(Distance(blue[i], blueAgain[i]), 1e-5f) << i;
    }
    // The surfaces cover what they covered after the load; at 0 they covered another shape.
    const std::vector<std::uint8_t> back = RenderPane(paneC, width, height);
    EXPECT_GT(CountCoverageChanges(loaded, atZero), 1000);
    EXPECT_LE(CountCoverageChanges(loaded, back), 20);
}

// "Red and Blue Surfaces..." with No writes red.ply and blue.stl where the file dialogs say; opened in the
// program, A's surface (A has no colours) has none and is not drawn black, B's has B's colours.
TEST_F(PaneCSliderGuiTest, SurfacesWrittenThroughTheMenuOpenWithTheirColours)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "skull", kLoadIntoA);
    LoadInto(*view, "painted", kLoadIntoB);
    MoveSlider(*view, 30);
    ASSERT_TRUE(IsMenuEnabled(CRegistrationView::kExportSurfaces));

    const std::vector<std::string> paths{ScratchFile("red.ply"), ScratchFile("blue.stl")};
    EXPECT_EQ(2, ExportRedAndBlueSurfaces(paths));
    ASSERT_FALSE(m_reporter.Texts().empty());
    EXPECT_EQ("Put both surfaces in one file?", m_reporter.Texts().back());

    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        const bool isBlue = path == paths[1];
        ASSERT_TRUE(std::filesystem::exists(path + ".corr"));
        wxDocument* document = m_app->GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
        auto* mesh = dynamic_cast<CPlyDocument*>(document);
        ASSERT_NE(nullptr, mesh);
        auto* meshView = dynamic_cast<CPlyView*>(document->GetFirstView());
        ASSERT_NE(nullptr, meshView);
        meshView->GetFrame()->SetClientSize(320, 260);
        PumpUiEvents([meshView] { return meshView->GetViewWindow()->IsShownOnScreen(); }, 3000);
        PumpUiEvents([] { return false; }, 150);

        const CMesh& surface = mesh->GetMesh();
        ASSERT_EQ(6, surface.GetVertexCount()) << "the STL reader joins the facets' corners again";
        EXPECT_EQ(isBlue, surface.IsColored());
        for (int i = 0; isBlue && i < surface.GetVertexCount(); ++i)
        {
            const std::uint8_t* colour = surface.GetVertexColor(i);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(colour[c], kPaint[c], 9) << "vertex " << i; // 5 bits a channel in STL
        }

        wxImage picture;
        meshView->CaptureImage(&picture, nullptr, nullptr);
        ASSERT_TRUE(picture.IsOk());
        if (const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR"))
        {
            wxInitAllImageHandlers();
            picture.SaveFile(wxString::FromUTF8(std::string(folder) + "/reopened-" +
                                                std::filesystem::path(path).filename().string() + ".png"),
                             wxBITMAP_TYPE_PNG);
        }
        // Up and left of the centre (where a landmark is drawn) lies the surface.
        const int x = picture.GetWidth() / 2 - picture.GetWidth() / 25;
        const int y = picture.GetHeight() / 2 - picture.GetHeight() / 25;
        const int r = picture.GetRed(x, y);
        const int g = picture.GetGreen(x, y);
        const int b = picture.GetBlue(x, y);
        EXPECT_GT(std::max({r, g, b}), 80) << "not black: " << r << " " << g << " " << b;
        if (isBlue)
        {
            EXPECT_GT(g, r + 30) << "B's green";
            EXPECT_GT(g, b);
        }
        EXPECT_TRUE(document->Close());
        document->DeleteAllViews();
        PumpUiEvents([] { return false; }, 100);
    }
}
