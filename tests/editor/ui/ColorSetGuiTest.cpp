// Appending pane C's colours to specimen A through the program's own Project menu, on the real scan: the
// new colour set is offered at once by the "Mesh colors" menu and the colour-set buttons, and pane A
// draws its colours. Set TESSOREL_SCREENSHOT_DIR to keep the pictures.
#include "ProjectWindowFixture.h"

#include "common/EnterName.h"
#include "project/CMeshData.h"
#include "toolbox/CPlyFile.h"

#include <wx/uiaction.h>

#include <iterator>
#include <set>

namespace
{

constexpr int kPreviousColorSet = 2150;
constexpr int kNextColorSet = 2151;
constexpr CMesh::Color kGreen{40, 200, 60};

// The project "Colours": the real scan twice, "plain" as the file has it (no colours) and "green" with
// every vertex coloured kGreen.
void MakeColourProject(const std::string& project)
{
    std::ifstream in(TESSOREL_TEST_DATA_DIR "/bunny.ply", std::ios::binary);
    const std::string ply{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(ply.empty());
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", mesh, CProgressManager(), error)) << error;
    ASSERT_TRUE(mesh.SetColorSets({CMesh::ColorSet(mesh.GetVertexCount(), kGreen)}, {"default"}));
    Toolbox::CMemoryFile green;
    ASSERT_TRUE(CPlyFile::Write(green, mesh, true, CProgressManager(), error)) << error;
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Colours", project));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(project));
    ImportSpecimen(database, "plain", ply, CLandmarkData());
    ImportSpecimen(database, "green",
                   std::string(reinterpret_cast<const char*>(green.GetBuffer()), green.Tell()), CLandmarkData());
    ASSERT_TRUE(database.UpdateFile());
}

class ColorSetGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override
    {
        m_path = (m_folder / "colours.tess").string();
        MakeColourProject(m_path);
    }

    // A key pressed and released as the user does, and the events it causes handled.
    static void Press(int key, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator keys;
        keys.KeyDown(key, modifiers);
        keys.KeyUp(key, modifiers);
        PumpUiEvents([] { return false; }, 200);
    }

    // Opens the Project menu from the keyboard once a menu was used: F10 opens the first menu of the bar,
    // three steps right the fourth.
    static void OpenProjectMenu()
    {
        Press(WXK_F10);
        for (int step = 0; step < 3; ++step)
            Press(WXK_RIGHT);
    }

    // The menus that opened while run ran.
    std::set<const wxMenu*> OpenedMenus(const std::function<void()>& run)
    {
        std::set<const wxMenu*> opened;
        auto onOpen = [&](wxMenuEvent& event)
        {
            opened.insert(event.GetMenu());
            event.Skip();
        };
        CMainFrame& frame = *m_app->GetMainFrame();
        frame.Bind(wxEVT_MENU_OPEN, onOpen);
        run();
        frame.Unbind(wxEVT_MENU_OPEN, onOpen);
        return opened;
    }

    // Pixels of pane A's picture that show kGreen lit, and pixels that are black.
    static std::pair<int, int> GreenAndBlackPixels(CRegistrationWindow& pane, const std::string& name)
    {
        int width = 0, height = 0;
        const std::vector<std::uint8_t> pixels = RenderPane(pane, width, height);
        SavePixels(pixels, width, height, name);
        int green = 0, black = 0;
        for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
        {
            const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
            green += g > 60 && g > 2 * r && g > 2 * b ? 1 : 0;
            black += r + g + b < 30 ? 1 : 0;
        }
        return {green, black};
    }
};

TEST_F(ColorSetGuiTest, AppendedColorSetIsOfferedAtOnceAndDrawn)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "plain", kLoadIntoA);
    LoadInto(*view, "green", kLoadIntoB);
    CMesh& meshA = view->GetRegistrationDocument()->GetMeshDataA().GetMesh();
    ASSERT_EQ(meshA.GetVertexCount(), view->GetPaneC()->GetBlueMesh().GetVertexCount());
    ASSERT_TRUE(IsMenuEnabled(kAppendMeshColorToA));
    const int setsBefore = meshA.GetColorSetCount();
    const auto [greenBefore, blackBefore] = GreenAndBlackPixels(*view->GetPaneA(), "colour-set-before");
    EXPECT_EQ(0, greenBefore);

    // Project > Import from C > Append mesh color to A, chosen with the keyboard while the tree has the
    // focus (the user selected "green" there), and the name dialog answered "Stain".
    m_app->GetMainFrame()->Raise();
    Tree(*view).SetFocus();
    PumpUiEvents([] { return false; }, 200);
    CModalDialogActor name(
        [](wxDialog& dialog)
        {
            EnterName(dialog, "Stain");
        });
    const std::set<const wxMenu*> opened = OpenedMenus(
        [&]
        {
            Press('P', wxMOD_ALT);
            Press('C');
            Press('A');
            PumpUiEvents([&] { return name.HasActed(); }, 3000);
            PumpUiEvents([] { return false; }, 300);
        });
    ASSERT_TRUE(opened.count(&ProjectMenu())) << "the Project menu opened";
    ASSERT_TRUE(name.HasActed()) << "the name dialog was shown";
    ASSERT_EQ(setsBefore + 1, meshA.GetColorSetCount());
    EXPECT_EQ(setsBefore, meshA.GetCurrentColorSet());

    // The Project menu, opened again, offers the new set checked in "Mesh colors".
    wxMenuItem* offered = nullptr;
    const std::set<const wxMenu*> reopened = OpenedMenus(
        [&]
        {
            OpenProjectMenu();
            offered = ProjectMenu().FindItem(CommandId::MeshColorFirst + setsBefore);
            Screenshot("colour-set-menu");
            Press(WXK_ESCAPE);
            Press(WXK_ESCAPE);
        });
    EXPECT_TRUE(reopened.count(&ProjectMenu()));
    ASSERT_NE(nullptr, offered);
    EXPECT_EQ("Stain", offered->GetItemLabelText());
    EXPECT_TRUE(offered->IsChecked());

    // The colour-set buttons step through the sets of pane A: the one before it, none after it.
    wxToolBar& bar = *m_app->GetMainFrame()->GetToolBar();
    bar.UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
    EXPECT_TRUE(bar.GetToolEnabled(kPreviousColorSet));
    EXPECT_FALSE(bar.GetToolEnabled(kNextColorSet));

    // Pane A shows the set's colours, not black.
    const auto [green, black] = GreenAndBlackPixels(*view->GetPaneA(), "colour-set-appended");
    EXPECT_GT(green, 2000);
    EXPECT_LE(black, blackBefore + 50);
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
}

} // namespace
