// The program walked as a user drives it: for each kind of open document, every menu and submenu is opened
// through the frame's menu-open path, every command's enabled state (menus and toolbar) is checked against
// what the document offers, and every dialog a command opens is closed once with OK and once with Cancel
// through simulated mouse clicks and keys. A new document type is one row of kDocuments, a new dialog one row
// of kDialogs.
#include "AppTestFixture.h"
#include "views/CPlyDocumentTestSupport.h"

#include "editor/ui/CRegistrationView.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "frame/CImageView.h"
#include "views/CPlyDocument.h"
#include "views/CPlyView.h"
#include "views/CQuorlCommonDocument.h"
#include "views/CQuorlCommonView.h"
#include "frame/CTessorelDocManager.h"
#include "views/CommandIds.h"
#include "landmarks/CLandmarkData.h"
#include "project/CImportQuestions.h"
#include "project/CModelDatabase.h"
#include "project/TreeCommandRules.h"
#include "editor/ui/CDatabaseTreeView.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CRGBImage.h"
#include "trees/ui/CEvolutionaryTreeDialog.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"
#include "trees/ui/CTreeFileView.h"

#include <wx/combobox.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>

namespace
{

// What the user has open while walking the menus.
enum class CDocumentKind
{
    None,
    Mesh,
    Image,
    Project,
    ProjectWithPaneA, // the project with its model loaded into pane A
    Tree              // a ".tree" file in its tree view
};

struct CDocumentRow
{
    const char* name;
    CDocumentKind kind;
    // The commands that must be enabled; every other command of the menus must be greyed. Recent-file
    // entries are left out (they depend on the history).
    std::set<int> enabled;
};

// Commands every state offers: the application's, the main frame's and the document manager's.
const std::set<int> kAlways = {
    CommandId::FileNew,          CommandId::FileOpen,      CommandId::FilePrintSetup,
    CommandId::AppAbout,         CommandId::AppExit,       CommandId::Options,
    CommandId::GloveConnect,     CommandId::GloveReset,    CommandId::AutoApplyRefine,
    CommandId::RedRotatingDiscs, CommandId::ViewToolBar,   CommandId::ViewStatusBar,
    CommandId::BlendMeshes,      CommandId::PluginManager, CommandId::TreeProcessor};

std::set<int> With(std::set<int> ids)
{
    ids.insert(kAlways.begin(), kAlways.end());
    return ids;
}

// A document's view commands: Close, orientation files, capture and print. (Save waits for a change.)
const std::set<int> kViewCommands = {
    CommandId::FileClose, CommandId::FilePrint, CommandId::FilePrintPreview, 2000, 2001, 2011, 2012};

std::set<int> Union(std::set<int> a, const std::set<int>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Rendering options of the mesh view: "Show" of the bounding box (10100) and the axes (10200), whose values
// are greyed while they are hidden, and the shown "Mesh" option (10400 and its nine values 10401..10409).
const std::set<int> kMeshRendering = {10100, 10200, 10400, 10401, 10402, 10403,
                                      10404, 10405, 10406, 10407, 10408, 10409};

// The project view's display switches, master switches, size choices and steps, landmark tools, opacity
// dialog (the surface starts transparent) and spinning friction. Point editing and reference planes wait
// for the focus in pane A or B.
const std::set<int> kProjectDisplay = {2022, 2023, 2025, 2026, 2027, 2048, 2036, 2037, 2090, 2091, 2028,
                                       2024, 2029, 2031, 2038, 2039, 2086, 2043, 2041, 2160, 2161, 2162,
                                       2163, 2164, 2153, 2154, 2155, 2156, 2157, 2144, 2145, 2158, 2159,
                                       2051, 2052, 2053, 2152, 2054, 2087, 2077, 2081};

const CDocumentRow kDocuments[] = {
    {"none", CDocumentKind::None, With({})},
    {"mesh", CDocumentKind::Mesh,
     With(Union(Union(kViewCommands, kMeshRendering),
                {CommandId::FileSaveAs, 2017, CPlyDocument::kRemoveMeshColorId,
                 CPlyDocument::kLandmarkPointsId, CPlyView::kDecimateId, CPlyView::kDistanceFieldId, 2081,
                 // View > Landmarks sizes of the loaded landmark points
                 2153, 2154, 2155, 2156, 2157}))},
    {"image", CDocumentKind::Image,
     // An opened picture is not saved again and makes no new one; Copy has no handler. The main toolbar
     // keeps the application's two toggles.
     Union(kViewCommands,
           {CommandId::FileOpen, CommandId::FilePrintSetup, CommandId::AppAbout, CommandId::AppExit,
            CommandId::ViewToolBar, CommandId::ViewStatusBar, CommandId::AutoApplyRefine,
            CommandId::RedRotatingDiscs, CommandId::PluginManager, CImageView::kCreateDifferenceImageId,
            CImageView::kIntegrateIntensityId, CImageView::kWarpId})},
    {"project", CDocumentKind::Project,
     // One model selected in the tree: the item commands that need a single model and no load running,
     // the export, the species average (which says what to select), the selected specimen's retrodeformation
     // (loaded into pane A first), and the layouts. A project is saved in place or as another file; the
     // export of pane C's surfaces waits for a surface there.
     With(Union(Union(kViewCommands,
                      {CommandId::FileSave, CommandId::FileSaveAs, TreeCommandRules::kIntoProject,
                       TreeCommandRules::kDelete,
                       TreeCommandRules::kNewTree, TreeCommandRules::kRename, TreeCommandRules::kImport,
                       TreeCommandRules::kSpeciesAverage, TreeCommandRules::kRetrodeformItem,
                       TreeCommandRules::kLoadIntoA, TreeCommandRules::kLoadIntoB,
                       TreeCommandRules::kOpenItem, TreeCommandRules::kExport, CRegistrationView::kViewA,
                       CRegistrationView::kViewB, CRegistrationView::kViewC, CRegistrationView::kViewAll,
                       CRegistrationView::kCorrespondences, CRegistrationView::kEditPrimitives,
                       TreeCommandRules::kPrimitiveGrouping, CRegistrationView::kFrankfurtAlignment}),
                kProjectDisplay))},
    // A specimen in pane A: Retrodeform and Reflect A as well; pane C shows it at the slider's place, so its
    // red surface can be written and imported.
    {"projectWithPaneA", CDocumentKind::ProjectWithPaneA,
     With(Union(Union(kViewCommands, {CommandId::FileSave,
                                      CommandId::FileSaveAs,
                                      TreeCommandRules::kIntoProject,
                                      TreeCommandRules::kDelete,
                                      TreeCommandRules::kNewTree,
                                      TreeCommandRules::kRename,
                                      TreeCommandRules::kSpeciesAverage,
                                      TreeCommandRules::kImport,
                                      TreeCommandRules::kLoadIntoA,
                                      TreeCommandRules::kLoadIntoB,
                                      TreeCommandRules::kOpenItem,
                                      TreeCommandRules::kExport,
                                      CRegistrationView::kViewA,
                                      CRegistrationView::kViewB,
                                      CRegistrationView::kViewC,
                                      CRegistrationView::kViewAll,
                                      CRegistrationView::kCorrespondences,
                                      CRegistrationView::kEditPrimitives,
                                      TreeCommandRules::kPrimitiveGrouping,
                                      TreeCommandRules::kRetrodeform,
                                      TreeCommandRules::kRetrodeformItem,
                                      TreeCommandRules::kReflectA,
                                      CRegistrationView::kFrankfurtAlignment,
                                      CRegistrationView::kExportSurfaces,
                                      TreeCommandRules::kImportRedSurface}),
                kProjectDisplay))},
    // A tree file: its view's Tree menu (the Procrustes tree waits for the tree's extent), its "Mesh"
    // rendering options and spinning friction. Save writes nothing (the tree dialog stores the tree).
    {"tree", CDocumentKind::Tree,
     With(Union(Union(kViewCommands, kMeshRendering),
                {CommandId::FileSave, CTreeFileView::kEvolutionaryTreeId, CTreeFileView::kScaleAllModelsId,
                 CTreeFileView::kFrankfurtAlignmentId, 2081}))},
};

// Test names show the row's name.
void PrintTo(const CDocumentRow& row, std::ostream* out)
{
    *out << row.name;
}

// A dialog that a command opens, closed by the user once with OK and once with Cancel.
struct CDialogRow
{
    const char* name;
    int command;
    std::set<CDocumentKind> documents; // where the command opens it
    int button = wxID_OK;              // the button the user clicks; it and Cancel must be enabled
};

const CDialogRow kDialogs[] = {
    {"About", CommandId::AppAbout, {CDocumentKind::None, CDocumentKind::Mesh, CDocumentKind::Image}},
    {"Options", CommandId::Options, {CDocumentKind::None, CDocumentKind::Mesh, CDocumentKind::Image}},
    {"Select image", CImageView::kCreateDifferenceImageId, {CDocumentKind::Image}},
    {"Change name", TreeCommandRules::kRename, {CDocumentKind::Project}},
    {"Landmark Grouping", TreeCommandRules::kPrimitiveGrouping, {CDocumentKind::Project}},
    {"Blending Dialog",
     CommandId::BlendMeshes,
     {CDocumentKind::None, CDocumentKind::Mesh, CDocumentKind::Project}},
    {"Plugin Manager",
     CommandId::PluginManager,
     {CDocumentKind::None, CDocumentKind::Mesh, CDocumentKind::Image}},
    {"Tree Processor",
     CommandId::TreeProcessor,
     {CDocumentKind::None, CDocumentKind::Mesh, CDocumentKind::Tree}},
    // The project window's dialogs. OK in "New Project" would write into the user's documents folder and
    // "Export" offers OK once a format is chosen: those close with Cancel. (The import's file dialog is the
    // toolkit's own window, which simulated keys and clicks do not reach.)
    {"New Project", CommandId::FileNew, {CDocumentKind::None}, wxID_CANCEL},
    {"Export",
     TreeCommandRules::kExport,
     {CDocumentKind::Project, CDocumentKind::ProjectWithPaneA},
     wxID_CANCEL},
};

// The "&Accurate" button of "Tree Viewing Options".
constexpr int kAccurateButton = 1074;

// A modeless dialog that a command shows, hidden by the user once with a click on its close button (the
// title bar's close box when it has none) and once with Escape.
struct CModelessRow
{
    const char* title;
    int command;
    int closeButton;                   // wxID_NONE: none
    std::set<CDocumentKind> documents; // where the command shows it
    // The project item the user selects first, made with New Tree when the project has none (null: the
    // specimen).
    const char* item = nullptr;
    // The title of the modal question the command asks first, answered with Escape (null: none).
    const char* question = nullptr;
    // What the user checks while it is shown.
    void (*look)(wxDialog&) = nullptr;
};

void LookAtTreeDialog(wxDialog& dialog);
void CompareWithModel(wxDialog& dialog);

const CModelessRow kModelessDialogs[] = {
    {"Capture to AVI",
     2012,
     1,
     {CDocumentKind::Mesh, CDocumentKind::Image, CDocumentKind::Project, CDocumentKind::ProjectWithPaneA}},
    {"Primitive Correspondences",
     CRegistrationView::kCorrespondences,
     wxID_OK,
     {CDocumentKind::Project, CDocumentKind::ProjectWithPaneA}},
    {"Edit Landmark Primitives",
     CRegistrationView::kEditPrimitives,
     wxID_OK,
     {CDocumentKind::Project, CDocumentKind::ProjectWithPaneA}},
    // The tree windows: the tree dialog of a tree file and of a project's new tree (after "Tree Viewing
    // Options"), with its tree window drawn, and the model comparison it runs.
    {"Evolutionary Tree",
     CTreeFileView::kEvolutionaryTreeId,
     wxID_NONE,
     {CDocumentKind::Tree},
     nullptr,
     nullptr,
     LookAtTreeDialog},
    {"Evolutionary Tree",
     CTreeFileView::kEvolutionaryTreeId,
     wxID_NONE,
     {CDocumentKind::Tree},
     nullptr,
     nullptr,
     CompareWithModel},
    {"Evolutionary Tree",
     TreeCommandRules::kOpenItem,
     wxID_NONE,
     {CDocumentKind::Project},
     "Evolutionary Tree 1",
     "Tree Viewing Options",
     LookAtTreeDialog},
    {"Evolutionary Tree",
     TreeCommandRules::kOpenItem,
     wxID_NONE,
     {CDocumentKind::Project},
     "Evolutionary Tree 1",
     "Tree Viewing Options",
     CompareWithModel},
};

// The tree dialog shows its tree: the tree window draws it (pixels other than its white ground).
void LookAtTreeDialog(wxDialog& dialog)
{
    auto* tree = dynamic_cast<CEvolutionaryTreeDialog*>(&dialog);
    ASSERT_NE(nullptr, tree);
    tree->GetTreeWindow().Refresh();
    tree->GetTreeWindow().Update();
    CRGBImage image;
    ASSERT_TRUE(tree->GetTreeWindow().RenderTreeImage(image, -1, 0));
    const auto pixels = image.GetPixels();
    const auto drawn = std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t v) { return v != 255; });
    EXPECT_GT(drawn, 100) << "the tree window draws nothing";
}

// A model chosen under "&Compare Model:" as the user picks it: the tree here has no shapes along its
// edges, so the comparison colours no edge and says why.
void CompareWithModel(wxDialog& dialog)
{
    auto* combo = dynamic_cast<wxComboBox*>(dialog.FindWindow(CEvolutionaryTreeDialog::kCompare));
    ASSERT_NE(nullptr, combo);
    auto* reporter = dynamic_cast<Platform::CRecordingReporter*>(Platform::GetReporter());
    ASSERT_NE(nullptr, reporter);
    auto* tree = dynamic_cast<CEvolutionaryTreeDialog*>(&dialog);
    ASSERT_NE(nullptr, tree);
    if (!combo->IsEnabled())
    {
        // The combo waits for a node: the user opens the modify panel and clicks the root.
        wxCommandEvent modify(wxEVT_BUTTON, CEvolutionaryTreeDialog::kModify);
        modify.SetEventObject(dialog.FindWindow(CEvolutionaryTreeDialog::kModify));
        dialog.GetEventHandler()->ProcessEvent(modify);
        tree->GetTreeWindow().SetCurrentNode(0);
    }
    ASSERT_TRUE(combo->IsEnabled());
    const std::size_t before = reporter->Texts().size();
    ASSERT_GT(combo->GetCount(), 0u);
    combo->SetSelection(0);
    wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
    event.SetEventObject(combo);
    event.SetInt(0);
    event.SetString(combo->GetString(0));
    combo->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(tree->GetTreeWindow().GetComparison().empty());
    EXPECT_EQ(before + 1, reporter->Texts().size()) << "the comparison says why it shows nothing";
}

enum class CClose
{
    ClickOk,
    PressEscape
};

// Closes the next modal dialog as a user does: a mouse click on the row's button (OK unless the row says
// otherwise), or the Escape key. That button and Cancel must be enabled; a dialog that does not close in
// time is ended and reported.
class CDialogCloser : public wxTimer
{
public:
    // button: the one ClickOk clicks.
    explicit CDialogCloser(CClose how, int button = wxID_OK) : m_how(how), m_button(button) { Start(50); }

    void Notify() override
    {
        wxDialog* dialog = FindModalDialog();
        if (dialog == nullptr)
            return;
        ++m_ticks;
        if (m_ticks == 1)
        {
            m_title = dialog->GetTitle().utf8_string();
            dialog->Raise();
            return; // one round of idle updates first, as the user's first look would see it
        }
        if (m_ticks == 2 && m_how == CClose::PressEscape)
        {
            // The keys go to the window under the pointer (the screen has no window manager).
            wxUIActionSimulator().MouseMove(dialog->GetScreenRect().GetPosition() + wxPoint(4, 4));
            dialog->SetFocus();
            return;
        }
        if (m_ticks == 3)
        {
            for (int id : std::set<int>{m_button, wxID_CANCEL})
            {
                if (wxWindow* button = dialog->FindWindow(id))
                    m_disabledButtons += button->IsEnabled() ? 0 : 1;
            }
            Act(*dialog);
            return;
        }
        if (m_ticks > 60)
        {
            m_timedOut = true;
            dialog->EndModal(wxID_CANCEL);
        }
    }

    const std::string& GetTitle() const { return m_title; }
    bool TimedOut() const { return m_timedOut; }
    int GetDisabledButtons() const { return m_disabledButtons; }

private:
    static wxDialog* FindModalDialog()
    {
        for (wxWindow* window : wxTopLevelWindows)
        {
            wxDialog* dialog = wxDynamicCast(window, wxDialog);
            if (dialog != nullptr && dialog->IsModal() && dialog->IsShown())
                return dialog;
        }
        return nullptr;
    }

    void Act(wxDialog& dialog)
    {
        wxUIActionSimulator simulator;
        wxWindow* ok = dialog.FindWindow(m_button);
        if (m_how == CClose::ClickOk && ok != nullptr)
        {
            simulator.MouseMove(ok->GetScreenRect().GetPosition() + ok->GetSize() / 2);
            simulator.MouseClick();
            return;
        }
        simulator.Char(WXK_ESCAPE);
    }

    CClose m_how;
    int m_button;
    int m_ticks = 0;
    int m_disabledButtons = 0;
    bool m_timedOut = false;
    std::string m_title;
};

struct CMenuItemState
{
    int id;
    bool enabled;
    std::string path;
};

bool ContainsMenu(wxMenu& menu, const wxMenu* wanted)
{
    if (&menu == wanted)
        return true;
    for (wxMenuItem* item : menu.GetMenuItems())
    {
        if (item->GetSubMenu() != nullptr && ContainsMenu(*item->GetSubMenu(), wanted))
            return true;
    }
    return false;
}

bool BarContainsMenu(wxMenuBar& bar, const wxMenu* wanted)
{
    for (size_t i = 0; i < bar.GetMenuCount(); ++i)
    {
        if (ContainsMenu(*bar.GetMenu(i), wanted))
            return true;
    }
    return false;
}

class CUserWalkTest : public CAppTestFixture, public testing::WithParamInterface<CDocumentRow>
{
protected:
    // Opens a document of the row's kind from a file written into the scratch folder, and waits until its
    // view is active and the frame has caught up with it.
    void OpenDocument(CDocumentKind kind)
    {
        std::string path;
        if (kind == CDocumentKind::Mesh)
        {
            path = (m_folder / "dome.ply").string();
            std::string error;
            ASSERT_TRUE(
                CPlyFile().Save(path, PlyDocumentTest::MakeGridMesh(12, 8), CProgressManager(), error))
                << error;
        }
        else if (kind == CDocumentKind::Image)
        {
            path = (m_folder / "scan.pbm").string();
            CRGBImage picture;
            picture.Create(32, 24, "scan");
            std::string error;
            ASSERT_TRUE(picture.WritePPM(path, error)) << error;
        }
        else if (kind == CDocumentKind::Project || kind == CDocumentKind::ProjectWithPaneA)
        {
            path = (m_folder / "study.tess").string();
            MakeProject(path);
        }
        else if (kind == CDocumentKind::Tree)
        {
            // Root -> {A, B}, the leaves' models not stored.
            path = (m_folder / "lineage.tree").string();
            std::ofstream(path, std::ios::binary)
                << "Version 1\r\n\"Root\" \"none.ply\" 2\r\n4.000000 \"A\"\r\n"
                   "6.000000 \"B\"\r\n\"A\" \"a.ply\" 0\r\n\"B\" \"b.ply\" 0\r\n"
                   "\"end\"\r\n";
        }
        if (path.empty())
            return;
        // A tree file asks "Tree Viewing Options" first; the user clicks "&Accurate".
        std::unique_ptr<CDialogCloser> question;
        if (kind == CDocumentKind::Tree)
            question = std::make_unique<CDialogCloser>(CClose::ClickOk, kAccurateButton);
        wxDocument* document = m_app->GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
        ASSERT_NE(nullptr, document);
        if (question != nullptr)
        {
            EXPECT_EQ("Tree Viewing Options", question->GetTitle());
            EXPECT_FALSE(question->TimedOut());
            question.reset();
        }
        if (auto* project = dynamic_cast<CRegistrationView*>(document->GetFirstView()))
            PumpUiEvents([project] { return project->GetPaneA()->IsShownOnScreen(); }, 3000);
        SettleIdle();
        ASSERT_EQ(document->GetFirstView(), m_app->GetDocManager()->GetCurrentView());
        SelectSpecimen();
        if (kind == CDocumentKind::ProjectWithPaneA)
        {
            auto* project = dynamic_cast<CRegistrationView*>(document->GetFirstView());
            ASSERT_NE(nullptr, project);
            SendCommand(TreeCommandRules::kLoadIntoA);
            PumpUiEvents([project] { return !project->GetPaneA()->IsLoading(); }, 10000);
            SettleIdle();
        }
    }

    // The project "Study" with the model "skull" (a tetrahedron with one landmark).
    static void MakeProject(const std::string& path)
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Study", path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(path));
        const std::string mesh =
            "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
            "property float z\nelement face 4\nproperty list uchar int vertex_indices\n"
            "end_header\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";
        Toolbox::CMemoryFile meshFile;
        meshFile.WriteCharArray(mesh.data(), static_cast<unsigned>(mesh.size()));
        CLandmarkData landmarks;
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(1, 0, 0);
        landmarks.AddSinglePoint(landmarks.FindOrAddPoint(point, -1));
        Toolbox::CMemoryFile landmarkFile;
        landmarks.Write(landmarkFile);
        CImportQuestions questions;
        int id = 0;
        ASSERT_TRUE(database.ImportModel(meshFile, landmarkFile, "skull", ".ply", 0, questions, id));
        ASSERT_TRUE(database.UpdateFile());
    }

    // In an open project the tree's only model is selected, as the user clicks it before using the menus;
    // commands that change the tree rebuild it, so the walk selects it again before each step.
    void SelectSpecimen() { SelectItem("skull"); }

    // Selects the project item of that name in an open project.
    void SelectItem(const char* name)
    {
        auto* view = dynamic_cast<CRegistrationView*>(m_app->GetDocManager()->GetCurrentView());
        if (view == nullptr)
            return;
        CDatabaseTreeView& tree = *view->GetTreeView();
        const wxTreeItemId item = tree.FindTreeItem(tree.GetDatabase()->FindItem(name, 0, false));
        ASSERT_TRUE(item.IsOk()) << name;
        tree.SelectOnly(item);
    }

    // Selects the row's project item, first made with New Tree when the project has none of that name.
    void SelectRowItem(const CModelessRow& row)
    {
        auto* view = dynamic_cast<CRegistrationView*>(m_app->GetDocManager()->GetCurrentView());
        if (row.item == nullptr || view == nullptr)
        {
            SelectSpecimen();
            return;
        }
        if (view->GetTreeView()->GetDatabase()->FindItem(row.item, 0, false) == 0)
        {
            SelectSpecimen();
            SendCommand(TreeCommandRules::kNewTree);
            SettleIdle();
        }
        SelectItem(row.item);
    }

    void SettleIdle()
    {
        PumpUiEvents(
            []
            {
                wxTheApp->ProcessIdle();
                return false;
            },
            300);
    }

    // The menu bar the user sees: the active view frame's own, else the main frame's.
    wxMenuBar& ShownMenuBar() const
    {
        wxView* view = m_app->GetDocManager()->GetCurrentView();
        auto* frame = view != nullptr ? dynamic_cast<wxFrame*>(view->GetFrame()) : nullptr;
        if (frame != nullptr && frame->GetMenuBar() != nullptr)
            return *frame->GetMenuBar();
        return *m_app->GetMainFrame()->GetMenuBar();
    }

    // Opens menu as the toolkit does when the user opens it: the update round of its items, then the open
    // event to the frame. The menu must survive its own opening; then its submenus are opened in turn.
    void OpenMenu(wxMenuBar& bar, wxMenu& menu, const std::string& path, std::vector<CMenuItemState>& states)
    {
        CMainFrame& frame = *m_app->GetMainFrame();
        menu.UpdateUI(&frame);
        wxMenuEvent open(wxEVT_MENU_OPEN, 0, &menu);
        open.SetEventObject(&menu);
        frame.HandleWindowEvent(open);
        ASSERT_TRUE(BarContainsMenu(bar, &menu)) << path << " was destroyed while it opened";
        for (wxMenuItem* item : menu.GetMenuItems())
        {
            const std::string itemPath = path + " > " + item->GetItemLabelText().utf8_string();
            if (item->GetSubMenu() != nullptr)
            {
                EXPECT_TRUE(item->IsEnabled()) << itemPath << " cannot be opened";
                OpenMenu(bar, *item->GetSubMenu(), itemPath, states);
            }
            else if (!item->IsSeparator())
            {
                states.push_back({item->GetId(), item->IsEnabled(), itemPath});
            }
        }
        wxMenuEvent close(wxEVT_MENU_CLOSE, 0, &menu);
        close.SetEventObject(&menu);
        frame.HandleWindowEvent(close);
    }

    std::vector<CMenuItemState> WalkMenus()
    {
        std::vector<CMenuItemState> states;
        wxMenuBar& bar = ShownMenuBar();
        for (size_t i = 0; i < bar.GetMenuCount(); ++i)
            OpenMenu(bar, *bar.GetMenu(i), bar.GetMenuLabelText(i).utf8_string(), states);
        return states;
    }

    // The main toolbar's buttons after the update round the frame runs when idle.
    std::vector<CMenuItemState> ToolBarStates()
    {
        std::vector<CMenuItemState> states;
        wxToolBar* toolBar = m_app->GetMainFrame()->GetToolBar();
        if (toolBar == nullptr)
            return states;
        toolBar->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        for (size_t i = 0; i < toolBar->GetToolsCount(); ++i)
        {
            const wxToolBarToolBase* tool = toolBar->GetToolByPos(static_cast<int>(i));
            if (!tool->IsSeparator())
                states.push_back({tool->GetId(), tool->IsEnabled(), "toolbar button " + std::to_string(i)});
        }
        return states;
    }

    void ExpectStates(const CDocumentRow& row)
    {
        SelectSpecimen();
        std::vector<CMenuItemState> states = WalkMenus();
        for (const CMenuItemState& tool : ToolBarStates())
            states.push_back(tool);
        EXPECT_GT(states.size(), 10u);
        for (const CMenuItemState& state : states)
        {
            if (state.id >= CommandId::FileMruFirst &&
                state.id < CommandId::FileMruFirst + CommandId::FileMruCount)
                continue;
            EXPECT_EQ(row.enabled.count(state.id) > 0, state.enabled)
                << state.path << " (" << state.id << ")";
        }
    }

    // Runs the command as the menu does and closes the dialog it opens in the given way.
    void CloseDialog(const CDialogRow& dialog, CClose how)
    {
        SelectSpecimen();
        CDialogCloser closer(how, dialog.button);
        SendCommand(dialog.command);
        EXPECT_FALSE(closer.GetTitle().empty()) << "no dialog opened";
        EXPECT_FALSE(closer.TimedOut()) << closer.GetTitle() << " did not close";
        EXPECT_EQ(0, closer.GetDisabledButtons()) << closer.GetTitle() << " has greyed OK or Cancel";
        SettleIdle();
    }

    // Shows the modeless dialog through its command and hides it in the given way.
    void HideModeless(const CModelessRow& row, CClose how)
    {
        SelectRowItem(row);
        const auto shownDialog = [&row]() -> wxDialog*
        {
            wxDialog* shown = nullptr;
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* found = wxDynamicCast(window, wxDialog);
                    found && found->IsShown() &&
                    (found->GetTitle() == row.title || found->GetTitle().StartsWith(wxString(row.title) + " - ")))
                    shown = found; // a dialog of one document may add that document's name to its title
            return shown;
        };
        // A tree file shows its dialog as it opens: the command would hide it, so it is taken as shown.
        SettleIdle();
        if (shownDialog() == nullptr)
        {
            std::unique_ptr<CDialogCloser> question;
            if (row.question != nullptr)
                question = std::make_unique<CDialogCloser>(CClose::PressEscape);
            SendCommand(row.command);
            if (question != nullptr)
            {
                EXPECT_EQ(row.question, question->GetTitle());
                EXPECT_FALSE(question->TimedOut()) << "Escape left the question open";
            }
        }
        SettleIdle();
        wxDialog* dialog = shownDialog();
        ASSERT_NE(nullptr, dialog) << "the command showed no dialog";
        dialog->Raise();
        SettleIdle();
        if (row.look != nullptr)
        {
            row.look(*dialog);
            Screenshot(*dialog, "walk-tree-dialog-" + std::to_string(row.command));
        }
        wxUIActionSimulator simulator;
        wxWindow* button = row.closeButton != wxID_NONE ? dialog->FindWindow(row.closeButton) : nullptr;
        if (how == CClose::ClickOk && row.closeButton == wxID_NONE)
        {
            // The close box sends the window its close event.
            wxCloseEvent close(wxEVT_CLOSE_WINDOW, dialog->GetId());
            close.SetEventObject(dialog);
            close.SetCanVeto(true);
            dialog->GetEventHandler()->ProcessEvent(close);
        }
        else if (how == CClose::ClickOk)
        {
            ASSERT_NE(nullptr, button);
            ASSERT_TRUE(button->IsEnabled());
            simulator.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
            simulator.MouseClick();
        }
        else
        {
            // The keys go to the window under the pointer (the screen has no window manager).
            simulator.MouseMove(dialog->GetScreenRect().GetPosition() + wxPoint(4, 4));
            dialog->SetFocus();
            PumpUiEvents([] { return false; }, 50);
            simulator.Char(WXK_ESCAPE);
        }
        // A dialog may go with what it shows (closing a project's tree dialog closes the tree).
        const wxWeakRef<wxDialog> open(dialog);
        PumpUiEvents([&open] { return !open || !open->IsShown(); }, 3000);
        EXPECT_TRUE(!open || !open->IsShown()) << (how == CClose::ClickOk ? "the close button" : "Escape");
        SettleIdle();
    }
};

// The project tree's context menu (as a right click on the selected model shows it) offers what the menu
// bar offers for the same selection.
void ExpectContextMenuAsMenuBar(const CDocumentRow& row, wxMenu& menu, const std::string& path)
{
    for (wxMenuItem* item : menu.GetMenuItems())
    {
        const std::string itemPath = path + " > " + item->GetItemLabelText().utf8_string();
        if (item->IsSeparator())
            continue;
        if (item->GetSubMenu() != nullptr)
            ExpectContextMenuAsMenuBar(row, *item->GetSubMenu(), itemPath);
        else
            EXPECT_EQ(row.enabled.count(item->GetId()) > 0, item->IsEnabled())
                << itemPath << " (" << item->GetId() << ")";
    }
}

TEST_P(CUserWalkTest, MenusCommandsAndDialogs)
{
    const CDocumentRow& row = GetParam();
    ASSERT_TRUE(Start());
    SettleIdle();
    OpenDocument(row.kind);
    ExpectStates(row);
    // Walking again finds the same menus and states: the first walk lost or destroyed nothing.
    ExpectStates(row);
    for (const CDialogRow& dialog : kDialogs)
    {
        if (dialog.documents.count(row.kind) == 0)
            continue;
        SCOPED_TRACE(dialog.name);
        CloseDialog(dialog, CClose::ClickOk);
        CloseDialog(dialog, CClose::PressEscape);
    }
    for (const CModelessRow& dialog : kModelessDialogs)
    {
        if (dialog.documents.count(row.kind) == 0)
            continue;
        SCOPED_TRACE(dialog.title);
        HideModeless(dialog, CClose::ClickOk);
        HideModeless(dialog, CClose::PressEscape);
    }
    if (auto* project = dynamic_cast<CRegistrationView*>(m_app->GetDocManager()->GetCurrentView()))
    {
        SelectSpecimen();
        const std::unique_ptr<wxMenu> menu(project->GetTreeView()->CreateContextMenu());
        ExpectContextMenuAsMenuBar(row, *menu, "context menu");
    }
    ExpectStates(row);
    wxMenuBar& bar = *m_app->GetMainFrame()->GetMenuBar();
    EXPECT_NE(nullptr, bar.FindItem(CommandId::ViewToolBar)) << "the View menu keeps its own items";
    EXPECT_NE(nullptr, bar.FindItem(CommandId::ViewStatusBar));
    for (wxDocument* document : m_app->GetDocManager()->GetDocumentsVector())
        document->Modify(false);
}

// Each menu of the bar the document shows has a letter of its own: Alt and that letter opens that menu,
// never another one before it.
TEST_P(CUserWalkTest, EveryMenuOfTheBarHasALetterOfItsOwn)
{
    ASSERT_TRUE(Start());
    SettleIdle();
    OpenDocument(GetParam().kind);
    const wxMenuBar& bar = *m_app->GetMainFrame()->GetMenuBar();
    std::map<char, std::string> letters;
    for (size_t i = 0; i < bar.GetMenuCount(); ++i)
    {
        const std::string label = bar.GetMenuLabel(i).utf8_string();
        const std::size_t mark = label.find('&');
        ASSERT_TRUE(mark != std::string::npos && mark + 1 < label.size()) << label << " has no letter";
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(label[mark + 1])));
        const auto [place, added] = letters.emplace(letter, label);
        EXPECT_TRUE(added) << label << " shares its letter with " << place->second;
    }
}

// The main window's caption names the active document, and a document window follows its latest Save As.
TEST_F(CUserWalkTest, CaptionsFollowTheActiveDocumentAndItsSavedName)
{
    ASSERT_TRUE(Start());
    SettleIdle();
    EXPECT_EQ("Tessorel", m_app->GetMainFrame()->GetTitle());
    OpenDocument(CDocumentKind::Mesh);
    auto* document = dynamic_cast<CQuorlCommonDocument*>(m_app->GetDocManager()->GetCurrentDocument());
    ASSERT_NE(nullptr, document);
    EXPECT_EQ("Tessorel - dome.ply", m_app->GetMainFrame()->GetTitle());
    for (const char* name : {"first.ply", "second.obj"})
    {
        SCOPED_TRACE(name);
        const wxString path = wxString::FromUTF8((m_folder / name).string());
        ASSERT_TRUE(document->OnSaveDocument(path));
        document->TakeSavedPath(path);
        SettleIdle();
        EXPECT_EQ(name, dynamic_cast<wxTopLevelWindow*>(document->GetFirstView()->GetFrame())->GetTitle())
            << "the document window's tab";
        EXPECT_EQ(std::string("Tessorel - ") + name, m_app->GetMainFrame()->GetTitle());
    }
}

// The View menu and its rendering submenus opened with the keyboard through GTK itself: every submenu opens
// (the frame hears it open), and the program and its menus survive.
TEST_F(CUserWalkTest, KeyboardOpensTheRenderingSubmenus)
{
    ASSERT_TRUE(Start());
    SettleIdle();
    OpenDocument(CDocumentKind::Mesh);
    CMainFrame& frame = *m_app->GetMainFrame();
    wxMenu* view = frame.GetMenuBar()->GetMenu(2);
    std::vector<wxMenuItem*> popups;
    for (wxMenuItem* item : view->GetMenuItems())
    {
        if (item->IsSeparator())
            break;
        popups.push_back(item);
    }
    ASSERT_EQ(3u, popups.size()) << "Bounding box, Axes, Mesh";
    int highlighted = wxID_NONE;
    std::set<const wxMenu*> opened;
    auto onHighlight = [&](wxMenuEvent& event)
    {
        highlighted = event.GetMenuId();
        event.Skip();
    };
    auto onOpen = [&](wxMenuEvent& event)
    {
        opened.insert(event.GetMenu());
        event.Skip();
    };
    frame.Bind(wxEVT_MENU_HIGHLIGHT, onHighlight);
    frame.Bind(wxEVT_MENU_OPEN, onOpen);
    frame.Raise();
    m_app->GetDocManager()->GetCurrentView()->GetFrame()->SetFocus();
    SettleIdle();
    wxUIActionSimulator keys;
    auto press = [&](int key, int modifiers = wxMOD_NONE)
    {
        keys.KeyDown(key, modifiers);
        keys.KeyUp(key, modifiers);
        PumpUiEvents([] { return false; }, 150);
    };
    press('V', wxMOD_ALT);
    ASSERT_TRUE(opened.count(view)) << "Alt+V opens the View menu";
    for (wxMenuItem* popup : popups)
    {
        SCOPED_TRACE(popup->GetItemLabelText().utf8_string());
        for (int step = 0; step < 8 && highlighted != popup->GetId(); ++step)
            press(WXK_DOWN);
        ASSERT_EQ(popup->GetId(), highlighted);
        press(WXK_RIGHT);
        EXPECT_TRUE(opened.count(popup->GetSubMenu())) << "the submenu opened";
        press(WXK_LEFT);
    }
    press(WXK_ESCAPE);
    press(WXK_ESCAPE);
    frame.Unbind(wxEVT_MENU_HIGHLIGHT, onHighlight);
    frame.Unbind(wxEVT_MENU_OPEN, onOpen);
    EXPECT_NE(nullptr, frame.GetMenuBar()->FindItem(CommandId::ViewToolBar));
    for (size_t i = 0; i < popups.size(); ++i)
        EXPECT_EQ(popups[i], view->FindItemByPosition(i)) << "opening rebuilt nothing";
}

INSTANTIATE_TEST_SUITE_P(Documents, CUserWalkTest, testing::ValuesIn(kDocuments),
                         [](const testing::TestParamInfo<CDocumentRow>& info)
                         { return std::string(info.param.name); });

} // namespace
