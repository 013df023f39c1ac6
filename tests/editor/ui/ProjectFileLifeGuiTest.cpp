// The project file beside other windows, in the real program with a second copy of it (the HoldProject
// helper): File > New never empties a project that is open here or there; a read-only copy whose file the
// other copy changed reads it again before it loads anything; and a read-only project says so in the title
// bar and says why each edit cannot be stored.
#include "ProjectWindowFixture.h"

#include "common/AnswerModal.h"
#include "common/ClickWindow.h"
#include "common/MenuChooser.h"
#include "common/ModalDialogActor.h"
#include "common/ProjectHolder.h"
#include "project/ui/CNewProjectDialog.h"
#include "toolbox/CMemoryFile.h"
#include "views/CommandIds.h"

#include <functional>
#include <vector>

#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace
{

std::string ReadFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The highest z of the specimen's mesh.
float TopOf(const CMesh& mesh)
{
    float top = -1e30f;
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        top = std::max(top, mesh.GetVertex(i).z);
    return top;
}

// Answers each file chooser shown while it lives, without showing it, with what answer returns after it
// looked at and filled in the chooser.
class CAnswerChoosers : public wxModalDialogHook
{
public:
    explicit CAnswerChoosers(std::function<int(wxFileDialog&)> answer) : m_answer(std::move(answer))
    {
        Register();
    }
    ~CAnswerChoosers() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* files = wxDynamicCast(dialog, wxFileDialog);
        if (files == nullptr)
            return wxID_NONE;
        ++m_seen;
        return m_answer(*files);
    }
    void Exit(wxDialog*) override {}
    int Seen() const { return m_seen; }

private:
    std::function<int(wxFileDialog&)> m_answer;
    int m_seen = 0;
};

class ProjectFileLifeGuiTest : public CProjectWindowFixture
{
protected:
    // File > New by its keys, the new-project dialog filled with the open project's name and folder and its
    // OK button clicked; when the dialog stays open (refused, or the question answered No), Cancel closes it.
    void NewProjectNamed(const std::string& name)
    {
        bool stayedOpen = false;
        CModalDialogActor actor(
            [&](wxDialog& dialog)
            {
                static_cast<wxTextCtrl*>(dialog.FindWindow(CNewProjectDialog::kNameId))->SetValue(name);
                static_cast<wxTextCtrl*>(dialog.FindWindow(CNewProjectDialog::kFolderId))
                    ->SetValue(m_folder.string());
                PumpUiEvents([&dialog] { return dialog.IsShownOnScreen(); }, 2000);
                PumpUiEvents([] { return false; }, 100);
                ClickWindow(*dialog.FindWindow(wxID_OK));
                PumpUiEvents([&dialog] { return !dialog.IsModal(); }, 1000);
                stayedOpen = dialog.IsModal();
                if (stayedOpen)
                    dialog.EndModal(wxID_CANCEL);
            });
        m_app->GetMainFrame()->Raise();
        PumpUiEvents([] { return false; }, 200);
        wxUIActionSimulator keys;
        keys.Char('N', wxMOD_CONTROL);
        PumpUiEvents([&] { return actor.HasActed(); }, 5000);
        PumpUiEvents([] { return false; }, 300);
        ASSERT_TRUE(actor.HasActed()) << "Ctrl+N showed no new-project dialog";
    }

    // Load into A of the named item, chosen in the tree's context menu opened by a right click.
    void LoadIntoAByMenu(CRegistrationView& view, const std::string& name)
    {
        CDatabaseTreeView& tree = Tree(view);
        const wxTreeItemId item = tree.FindTreeItem(tree.GetDatabase()->FindItem(name, 0, false));
        ASSERT_TRUE(item.IsOk()) << name;
        wxRect label;
        ASSERT_TRUE(tree.GetBoundingRect(item, label, true));
        bool opened = false;
        const auto onOpen = [&](wxMenuEvent& event)
        {
            event.Skip();
            opened = opened || event.GetMenu() != nullptr;
        };
        tree.Bind(wxEVT_MENU_OPEN, onOpen);
        m_app->GetMainFrame()->Raise();
        PumpUiEvents([] { return false; }, 100);
        {
            CMenuChooser chooser(opened, [] {});
            wxUIActionSimulator mouse;
            mouse.MouseMove(tree.ClientToScreen(label.GetPosition() + label.GetSize() / 2));
            mouse.MouseClick(wxMOUSE_BTN_RIGHT);
            PumpUiEvents([&] { return opened && !chooser.IsRunning(); }, 5000);
            PumpUiEvents([] { return false; }, 300);
            WaitForLoads(view);
        }
        tree.Unbind(wxEVT_MENU_OPEN, onOpen);
        ASSERT_TRUE(opened) << "the right click opened no menu";
    }

    // The program opens the project while the other copy holds it: read-only, with its message.
    CRegistrationView* OpenBesideHolder()
    {
        m_reporter.Clear();
        CRegistrationView* view = Open();
        if (view == nullptr || !view->GetRegistrationDocument()->IsReadOnly() ||
            m_reporter.Texts().size() != 1)
            return nullptr;
        m_reporter.Clear();
        return view;
    }

    // File > Save As with the file chooser answered by path; pumps until done() holds and returns how
    // many choosers were seen.
    int SaveAsTo(const std::string& path, const std::function<bool()>& done)
    {
        CAnswerModal chooser(wxID_OK,
                             [&](wxDialog& dialog)
                             {
                                 auto* files = wxDynamicCast(&dialog, wxFileDialog);
                                 ASSERT_NE(nullptr, files);
                                 files->SetPath(wxString::FromUTF8(path));
                                 // The system's chooser takes the path in its own time.
                                 PumpUiEvents(
                                     [files, &path] { return files->GetPath().utf8_string() == path; }, 3000);
                             });
        SendCommand(CommandId::FileSaveAs);
        PumpUiEvents(done, 5000);
        return chooser.Seen();
    }
};

} // namespace

TEST_F(ProjectFileLifeGuiTest, FileNewNeverEmptiesAnOpenProject)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    const std::string before = ReadFile(m_path);

    // Open here: refused in one box with Save As's words; the project stays open and whole.
    m_reporter.Clear();
    NewProjectNamed("skulls");
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ(
        "The file " + m_path + " is the open project " + m_path +
            ". It was not written: the open project is never overwritten. Choose another name or folder.",
        m_reporter.Texts()[0]);
    EXPECT_EQ(1u, OpenDocuments());
    EXPECT_TRUE(before == ReadFile(m_path)) << "the open project's file changed";
    LoadInto(*view, "skull", kLoadIntoA);
    EXPECT_EQ("A - skull", view->GetButton(0)->GetLabel());
    ASSERT_TRUE(m_app->GetDocManager()->CloseDocuments());

    // Open in another copy of the program: refused the same way.
    {
        CProjectHolder other(m_path);
        ASSERT_TRUE(other.HasUpdateAccess()) << other.Opened();
        m_reporter.Clear();
        NewProjectNamed("skulls");
        ASSERT_EQ(1u, m_reporter.Texts().size());
        EXPECT_EQ(
            "The file " + m_path +
                " is a project open in another window of Tessorel. It was not "
                "written: a project open elsewhere is never overwritten. Choose another name or folder.",
            m_reporter.Texts()[0]);
        EXPECT_EQ(0u, OpenDocuments());
        EXPECT_EQ("stored", other.Store("skull", 6)) << "the other copy's project was cut";
        EXPECT_EQ(0, other.End());
    }

    // Nobody has it open: the question, then an empty project in its place.
    m_reporter.Clear();
    m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    NewProjectNamed("skulls");
    ASSERT_EQ(1u, m_reporter.Messages().size());
    EXPECT_EQ("Overwrite existing file?\r\n\r\n" + m_path, m_reporter.Messages()[0].text);
    EXPECT_EQ(Platform::MessageIcon::Question, m_reporter.Messages()[0].icon);
    EXPECT_EQ(1u, OpenDocuments());
    EXPECT_EQ(static_cast<std::size_t>(CModelDatabase::kFileHeaderSize), ReadFile(m_path).size());
}

TEST_F(ProjectFileLifeGuiTest, AReadOnlyCopyReadsTheProjectAgainBeforeItLoadsAnything)
{
    CProjectHolder other(m_path);
    ASSERT_TRUE(other.HasUpdateAccess()) << other.Opened();
    CRegistrationView* view = OpenBesideHolder();
    ASSERT_NE(nullptr, view);
    CRegistrationDocument& document = *view->GetRegistrationDocument();
    LoadIntoAByMenu(*view, "skull");
    ASSERT_EQ("A - skull", view->GetButton(0)->GetLabel());
    EXPECT_EQ(1.0f, TopOf(document.GetMeshDataA().GetMesh()));

    // The other copy replaces the skull with a taller one, deletes "broken" and imports "third".
    std::string taller = kOctahedron;
    taller.replace(taller.find("0 0 1\n"), 6, "0 0 3\n");
    WriteFile(ScratchFile("skull.ply"), taller);
    WriteFile(ScratchFile("third.ply"), kOctahedron);
    ASSERT_EQ("done", other.Command("import " + ScratchFile("skull.ply")));
    ASSERT_EQ("done", other.Command("delete broken"));
    ASSERT_EQ("done", other.Command("import " + ScratchFile("third.ply")));

    // Load into A now asks first; Yes reads the project again and empties the panes.
    m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    LoadIntoAByMenu(*view, "skull");
    ASSERT_EQ(1u, m_reporter.Messages().size());
    EXPECT_EQ("The project " + m_path +
                  " was changed in another window of Tessorel after it was read here: its items must be read "
                  "again before any of them can be shown.\r\n\r\nRead the project again now? The tree then "
                  "shows the project as it is now, and panes A and B are emptied.",
              m_reporter.Messages()[0].text);
    EXPECT_EQ(Platform::MessageButtons::YesNo, m_reporter.Messages()[0].buttons);
    PumpUiEvents([] { return false; }, 200);
    EXPECT_EQ("A", view->GetButton(0)->GetLabel());
    CDatabaseTreeView& tree = Tree(*view);
    EXPECT_FALSE(tree.FindTreeItem(tree.GetDatabase()->FindItem("third", 0, false)) == wxTreeItemId())
        << "the tree does not show the new item";
    EXPECT_EQ(0, tree.GetDatabase()->FindItem("broken", 0, false));
    EXPECT_TRUE(document.IsReadOnly());
    Screenshot("read-only-copy-read-again");

    // The skull loads as the other copy stored it, under its own name.
    m_reporter.Clear();
    LoadIntoAByMenu(*view, "skull");
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts()[0];
    EXPECT_EQ("A - skull", view->GetButton(0)->GetLabel());
    EXPECT_EQ(3.0f, TopOf(document.GetMeshDataA().GetMesh()));
    EXPECT_EQ(0, other.End());
}

// Save As (which the read-only message recommends), Export, species average and Open item of a read-only
// copy whose file the other copy changed ask to read the project again before they read anything: No
// leaves the copy as it is and opens no dialog; Yes reads it again, and Save As then copies each item's
// own bytes.
TEST_F(ProjectFileLifeGuiTest, AReadOnlyCopyReadsTheProjectAgainBeforeItSavesOrExports)
{
    CProjectHolder other(m_path);
    ASSERT_TRUE(other.HasUpdateAccess()) << other.Opened();
    CRegistrationView* view = OpenBesideHolder();
    ASSERT_NE(nullptr, view);
    WriteFile(ScratchFile("third.ply"), kOctahedron);
    ASSERT_EQ("done", other.Command("delete broken"));
    ASSERT_EQ("done", other.Command("import " + ScratchFile("third.ply")));
    const std::string question =
        "The project " + m_path +
        " was changed in another window of Tessorel after it was read here: its items must be read again "
        "before any of them can be shown.\r\n\r\nRead the project again now? The tree then shows the project "
        "as it is now, and panes A and B are emptied.";
    const std::string copy = ScratchFile("copy.tess");
    const std::pair<const char*, int> commands[] = {{"Save As", CommandId::FileSaveAs},
                                                    {"Export", TreeCommandRules::kExport},
                                                    {"Species average", TreeCommandRules::kSpeciesAverage},
                                                    {"Open item", TreeCommandRules::kOpenItem}};
    for (const auto& [name, command] : commands)
    {
        SCOPED_TRACE(name);
        SelectItems(*view, command == TreeCommandRules::kSpeciesAverage
                               ? std::vector<std::string>{"skull", "broken"}
                               : std::vector<std::string>{"skull"});
        m_reporter.Clear();
        m_reporter.ScriptAnswer(Platform::MessageAnswer::No);
        CAnswerModal dialogs(wxID_CANCEL, [](wxDialog&) {});
        SendCommand(command);
        PumpUiEvents([] { return false; }, 100);
        EXPECT_EQ(0, dialogs.Seen()) << "a dialog opened on the stale project";
        // Save As, which the user asked to write a file, says that nothing was written.
        const bool saveAs = command == CommandId::FileSaveAs;
        ASSERT_EQ(saveAs ? 2u : 1u, m_reporter.Messages().size());
        EXPECT_EQ(question, m_reporter.Messages()[0].text);
        EXPECT_EQ(Platform::MessageButtons::YesNo, m_reporter.Messages()[0].buttons);
        if (saveAs)
        {
            EXPECT_EQ(
                "Nothing was saved: a copy of the project as it was read here can no longer be made, as "
                "its file now holds other bytes. The project was not read again.",
                m_reporter.Messages()[1].text);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(copy));

    // Yes reads it again; Save As then writes a copy that holds every item's own bytes.
    m_reporter.Clear();
    m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    SendCommand(CommandId::FileSaveAs);
    PumpUiEvents([] { return false; }, 200);
    ASSERT_EQ(2u, m_reporter.Messages().size());
    EXPECT_EQ(question, m_reporter.Messages()[0].text);
    EXPECT_NE(std::string::npos, m_reporter.Messages()[1].text.find("Nothing was saved"))
        << m_reporter.Messages()[1].text;
    CDatabaseTreeView& tree = Tree(*view);
    EXPECT_EQ(0, tree.GetDatabase()->FindItem("broken", 0, false));
    ASSERT_NE(0, tree.GetDatabase()->FindItem("third", 0, false));
    m_reporter.Clear();
    EXPECT_EQ(1, SaveAsTo(copy, [&] { return std::filesystem::exists(copy); }));
    CModelDatabase saved;
    std::string message;
    ASSERT_TRUE(saved.Open(copy, Toolbox::CGenericFile::kAccessRead, message)) << message;
    EXPECT_EQ(0, saved.FindItem("broken", 0, false));
    Toolbox::CMemoryFile third;
    ASSERT_TRUE(saved.GetFileData(saved.FindItem("third", 0, false), third));
    EXPECT_EQ(kOctahedron, std::string(reinterpret_cast<const char*>(third.GetBuffer()), third.GetSize()));
    EXPECT_EQ(0, other.End());
}

TEST_F(ProjectFileLifeGuiTest, AReadOnlyProjectSaysSoAndSaysWhyEachEditCannotBeStored)
{
    CProjectHolder other(m_path);
    ASSERT_TRUE(other.HasUpdateAccess()) << other.Opened();
    CRegistrationView* view = OpenBesideHolder();
    ASSERT_NE(nullptr, view);
    PumpUiEvents([] { return false; }, 200);
    EXPECT_EQ("Tessorel - skulls.tess (read-only)", m_app->GetMainFrame()->GetTitle().utf8_string());
    LoadIntoAByMenu(*view, "skull");
    ASSERT_EQ("A - skull", view->GetButton(0)->GetLabel());
    CLandmarkData& landmarks = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    const int points = landmarks.GetNumberOfPoints();
    const std::string why = "the project " + m_path +
                            " is open read-only here because it is open in another window of Tessorel. "
                            "Nothing is stored into it; File > Save As makes a copy that can be changed.";

    // Shift+clicks on the specimen: the first says why in a box, the next in the status line only.
    CMeshDataRegistrationWindow& pane = *view->GetPaneA();
    m_app->GetMainFrame()->Raise();
    wxUIActionSimulator input;
    input.MouseMove(pane.GetScreenRect().GetPosition() + pane.GetSize() / 2);
    PumpUiEvents([] { return false; }, 100);
    for (int click = 0; click < 2; ++click)
    {
        input.KeyDown(WXK_SHIFT);
        input.MouseClick();
        input.KeyUp(WXK_SHIFT);
        PumpUiEvents([] { return false; }, 300);
    }
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ("The landmarks cannot be placed or changed: " + why, m_reporter.Texts()[0]);
    EXPECT_EQ("The landmarks cannot be placed or changed: " + why, view->GetStatusText());
    EXPECT_EQ(points, landmarks.GetNumberOfPoints());
    Screenshot("read-only-shift-click");

    // The Delete key on the tree's item, then Rename and Import from the menus.
    CDatabaseTreeView& tree = Tree(*view);
    Select(*view, "cast");
    tree.SetFocus();
    m_reporter.Clear();
    input.Char(WXK_DELETE);
    PumpUiEvents([] { return false; }, 300);
    SendCommand(TreeCommandRules::kRename);
    EXPECT_TRUE(IsMenuEnabled(TreeCommandRules::kImport));
    SendCommand(TreeCommandRules::kImport);
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ("The items cannot be deleted: " + why, texts[0]);
    EXPECT_EQ("The item cannot be renamed: " + why, texts[1]);
    EXPECT_EQ("Nothing can be imported: " + why, texts[2]);
    EXPECT_NE(0, tree.GetDatabase()->FindItem("cast", 0, false));
    EXPECT_TRUE(IsMenuEnabled(TreeCommandRules::kExport)) << "Export writes only other files";
    EXPECT_EQ(0, other.End());
}

// Save As to cS.tess: the project, named after its file as File New names it ("Skulls" of skulls.tess),
// takes the new file's name, shown at the tree's root and written into the new file.
TEST_F(ProjectFileLifeGuiTest, SaveAsNamesTheProjectAfterItsNewFile)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    ASSERT_EQ("Skulls", tree.GetItemText(tree.GetRootItem()).utf8_string());
    const std::string copy = (m_folder / "cS.tess").string();
    m_reporter.Clear();
    EXPECT_EQ(
        1, SaveAsTo(copy, [&]
                    { return tree.GetRootItem().IsOk() && tree.GetItemText(tree.GetRootItem()) == "cS"; }));
    EXPECT_EQ("cS", tree.GetItemText(tree.GetRootItem()).utf8_string());
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    CModelDatabase saved;
    std::string message;
    ASSERT_TRUE(saved.Open(copy, Toolbox::CGenericFile::kAccessRead, message)) << message;
    EXPECT_EQ("cS", saved.GetName());
}

// Save As over a scan's name: refused in words, the scan keeps its bytes and the window its name, and the
// chooser comes back in the same folder proposing the name with the project's extension.
TEST_F(ProjectFileLifeGuiTest, SaveAsUnderAMeshNameIsRefusedAndTheChooserComesBack)
{
    ASSERT_NE(nullptr, Open());
    const std::string title = m_app->GetMainFrame()->GetTitle().utf8_string();
    const std::string scan = (m_folder / "scan.ply").string();
    const std::string scanBytes = "ply\nformat ascii 1.0\nelement vertex 0\nend_header\n";
    WriteFile(scan, scanBytes);
    m_reporter.Clear();
    // The first chooser takes the scan's name; the one after it is cancelled.
    std::vector<std::string> proposed;
    CAnswerChoosers chooser(
        [&](wxFileDialog& dialog)
        {
            proposed.push_back((std::filesystem::path(dialog.GetDirectory().utf8_string()) /
                                dialog.GetFilename().utf8_string())
                                   .string());
            if (proposed.size() > 1)
                return wxID_CANCEL;
            ChooseInFileDialog(dialog, scan);
            return wxID_OK;
        });
    SendCommand(CommandId::FileSaveAs);
    PumpUiEvents([&] { return chooser.Seen() >= 2; }, 5000);
    EXPECT_EQ(2, chooser.Seen());
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("writes the project, not a mesh"))
        << m_reporter.Texts()[0];
    ASSERT_EQ(2u, proposed.size());
    EXPECT_EQ((m_folder / "scan.tess").string(), proposed[1]);
    EXPECT_TRUE(scanBytes == ReadFile(scan)) << "the scan's file changed";
    EXPECT_FALSE(std::filesystem::exists(m_folder / "scan.tess"));
    EXPECT_EQ(title, m_app->GetMainFrame()->GetTitle().utf8_string());
}
