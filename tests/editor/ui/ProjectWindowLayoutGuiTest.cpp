// What the user arranged in the project window stays as arranged: the tree's column fits the item names,
// a sash the user dragged stays where it was dropped, and the tree's selection and opened groups survive
// the rebuilds that loads and exports cause.
#include "ProjectWindowFixture.h"

#include "common/ModalDialogActor.h"
#include "editor/ui/ProjectHints.h"
#include "common/EnterName.h"

#include <wx/splitter.h>
#include <wx/uiaction.h>

namespace
{

constexpr const char* kLongName = "Homo neanderthalensis La Ferrassie 1 cranium, surface scan";

class ProjectWindowLayoutGuiTest : public CProjectWindowFixture
{
protected:
    // "Skulls" with a model whose name is wider than the column's first 200 pixels.
    void MakeProject() override
    {
        MakeSkulls(m_path);
        AddModel(kLongName);
    }

    void AddModel(const std::string& name)
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        ImportSpecimen(database, name, kOctahedron, OnePoint(1));
        ASSERT_TRUE(database.UpdateFile());
    }

    // The main frame's picture once the tree has repainted (SaveScreen).
    void Look(CRegistrationView& view, const std::string& name)
    {
        m_app->GetMainFrame()->Raise();
        Tree(view).Refresh();
        PumpUiEvents([] { return false; }, 500);
        Screenshot(name);
    }

    static wxSplitterWindow& Splitter(CRegistrationView& view)
    {
        return *dynamic_cast<CSplitterChildFrame&>(*view.GetFrame()).GetSplitter();
    }

    // The names of the selected items in display order.
    std::vector<std::string> SelectedNames(CRegistrationView& view)
    {
        std::vector<std::string> names;
        for (const wxTreeItemId& item : Tree(view).GetSelectedItems())
            names.push_back(Tree(view).GetFullName(item));
        return names;
    }

    // The items whose text does not end inside the tree's client area.
    std::vector<std::string> CutNames(CRegistrationView& view)
    {
        CDatabaseTreeView& tree = Tree(view);
        PumpUiEvents([] { return false; }, 200);
        std::vector<std::string> cut;
        std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& item)
        {
            wxRect text;
            if (tree.GetBoundingRect(item, text, true) && text.GetRight() >= tree.GetClientSize().x)
                cut.push_back(tree.GetItemText(item).utf8_string());
            wxTreeItemIdValue cookie;
            if (tree.IsExpanded(item))
                for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
                     child = tree.GetNextChild(item, cookie))
                    walk(child);
        };
        walk(tree.GetRootItem());
        return cut;
    }

    // Drags the sash by dx pixels with the mouse, as the user does.
    void DragSash(CRegistrationView& view, int dx)
    {
        wxSplitterWindow& splitter = Splitter(view);
        m_app->GetMainFrame()->Raise();
        PumpUiEvents([] { return false; }, 200);
        const wxPoint grip = splitter.ClientToScreen(
            wxPoint(splitter.GetSashPosition() + splitter.GetSashSize() / 2, splitter.GetClientSize().y / 2));
        wxUIActionSimulator mouse;
        mouse.MouseMove(grip);
        PumpUiEvents([] { return false; }, 100);
        mouse.MouseDown();
        PumpUiEvents([] { return false; }, 100);
        for (int step = 1; step <= 4; ++step)
        {
            mouse.MouseMove(grip + wxPoint(dx * step / 4, 0));
            PumpUiEvents([] { return false; }, 60);
        }
        mouse.MouseUp();
        PumpUiEvents([] { return false; }, 300);
    }
};

TEST_F(ProjectWindowLayoutGuiTest, TreeColumnFitsTheNamesItOpensWithAndKeepsItsWidthWhenALongNameArrives)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    Look(*view, "tree-column-opened");
    EXPECT_EQ(std::vector<std::string>{}, CutNames(*view)) << "when the project opens";
    const int opened = Splitter(*view).GetSashPosition();
    EXPECT_GT(opened, CSplitterChildFrame::kTreeWidth) << "the column fits the long name it opened with";

    // An 88-character name arrives with a change of the project: the column keeps its width and the name
    // ends in an ellipsis (its tool tip holds it whole).
    const std::string longer = std::string(kLongName) + " (second scan, posterior view)";
    ASSERT_EQ(88u, longer.size());
    {
        CModelDatabase& database = view->GetRegistrationDocument()->GetDatabase();
        ImportSpecimen(database, longer, kOctahedron, OnePoint(1));
    }
    CProjectHint changed(CProjectHint::kProjectChanged);
    view->GetDocument()->UpdateAllViews(nullptr, &changed);
    PumpUiEvents([] { return false; }, 300);
    EXPECT_EQ(opened, Splitter(*view).GetSashPosition()) << "the panes keep their room";
    EXPECT_EQ(std::vector<std::string>{}, CutNames(*view)) << "after an item was added";
    CDatabaseTreeView& tree = Tree(*view);
    const wxTreeItemId item = tree.FindTreeItem(tree.GetDatabase()->FindItem(longer, 0, false));
    ASSERT_TRUE(item.IsOk());
    EXPECT_NE(longer, tree.GetItemText(item).utf8_string()) << "shown cut";
    Look(*view, "tree-column-kept");
}

// A long name in a pane's caption button ends in "..." and is whole in the button's tool tip; a short one
// is shown whole, without a tool tip.
TEST_F(ProjectWindowLayoutGuiTest, ACaptionButtonEndsALongNameWithAnEllipsisAndShowsItWholeInItsToolTip)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, kLongName, kLoadIntoA);
    LoadInto(*view, "skull", kLoadIntoB);
    PumpUiEvents([] { return false; }, 300);
    const std::string caption = std::string("A - ") + kLongName;
    const std::string shown = view->GetButton(0)->GetLabel().utf8_string();
    const std::string ellipsis =
        shown.size() >= 3 && shown.substr(shown.size() - 3) == "..." ? "..." : "\xE2\x80\xA6";
    ASSERT_GT(shown.size(), ellipsis.size() + 4);
    EXPECT_EQ(ellipsis, shown.substr(shown.size() - ellipsis.size())) << shown;
    EXPECT_EQ(0u, caption.find(shown.substr(0, shown.size() - ellipsis.size()))) << "cut at the end: " << shown;
    EXPECT_EQ(caption, view->GetButton(0)->GetToolTipText().utf8_string());
    EXPECT_EQ("B - skull", view->GetButton(1)->GetLabel().utf8_string());
    EXPECT_EQ("", view->GetButton(1)->GetToolTipText().utf8_string());
    Look(*view, "caption-button-long-name");

    // Pane A in the large slot: the button is wide enough for the whole caption.
    ClickWindow(*view->GetButton(0));
    PumpUiEvents([] { return false; }, 300);
    EXPECT_EQ(caption, view->GetButton(0)->GetLabel().utf8_string());
    EXPECT_EQ("", view->GetButton(0)->GetToolTipText().utf8_string());
    Look(*view, "caption-button-long-name-main");
}

// The text a finished task left in the main window's status bar goes when another project's tab is
// chosen, which shows its own line; coming back shows the first project's line again.
TEST_F(ProjectWindowLayoutGuiTest, AnotherProjectsTabShowsItsOwnStatusText)
{
    CRegistrationView* first = Open();
    ASSERT_NE(nullptr, first);
    const std::filesystem::path second = m_folder / "second.tess";
    std::filesystem::copy_file(m_path, second);
    m_path = second.string();
    CRegistrationView* other = Open();
    ASSERT_NE(nullptr, other);
    ASSERT_NE(first, other);
    const std::string done = "Species average written to \"average.ply\".";
    // As the end of a task in the first project says it.
    first->GetFrame()->Raise();
    dynamic_cast<wxMDIChildFrame&>(*first->GetFrame()).Activate();
    PumpUiEvents([] { return false; }, 300);
    first->ShowStatusText(done);
    m_app->GetMainFrame()->SetStatusText(wxString::FromUTF8(done), 0);
    dynamic_cast<wxMDIChildFrame&>(*other->GetFrame()).Activate();
    PumpUiEvents([] { return false; }, 300);
    EXPECT_EQ("Ready", m_app->GetMainFrame()->GetStatusBar()->GetStatusText(0).utf8_string());
    Screenshot("status-bar-other-project");
    dynamic_cast<wxMDIChildFrame&>(*first->GetFrame()).Activate();
    PumpUiEvents([] { return false; }, 300);
    EXPECT_EQ(done, m_app->GetMainFrame()->GetStatusBar()->GetStatusText(0).utf8_string());
}

// The words a tree left in the main window's status bar ("Edge blobs computed.") go with their project:
// once it is closed the bar rests, and a project opened next shows its own line, whether the first was
// closed before or stays open.
TEST_F(ProjectWindowLayoutGuiTest, AProjectOpenedNextDoesNotShowTheWordsOfAnother)
{
    const std::filesystem::path second = m_folder / "second.tess";
    std::filesystem::copy_file(m_path, second);
    const std::string first = m_path;
    const auto statusWord = [this]
    { return m_app->GetMainFrame()->GetStatusBar()->GetStatusText(0).utf8_string(); };
    for (const bool closeFirst : {true, false})
    {
        SCOPED_TRACE(closeFirst ? "the first project closed first" : "the first project left open");
        m_path = first;
        CRegistrationView* view = Open();
        ASSERT_NE(nullptr, view);
        PumpUiEvents([&] { return statusWord() == "Ready"; }, 2000);
        m_app->GetMainFrame()->SetStatusText("Edge blobs computed.", 0);
        if (closeFirst)
        {
            ChooseFileClose();
            PumpUiEvents([this] { return OpenDocuments() == 0 && wxPendingDelete.IsEmpty(); }, 20000);
            ASSERT_EQ(0u, OpenDocuments());
            PumpUiEvents([&] { return statusWord() == "Ready"; }, 5000);
            EXPECT_EQ("Ready", statusWord()) << "the closed project's words stay";
            // Words left in the bar however: the project opened next does not show them either.
            m_app->GetMainFrame()->SetStatusText("Edge blobs computed.", 0);
        }
        m_path = second.string();
        CRegistrationView* other = Open();
        ASSERT_NE(nullptr, other);
        PumpUiEvents([&] { return statusWord() == "Ready"; }, 5000);
        EXPECT_EQ("Ready", statusWord());
        Screenshot("status-bar-project-opened-next");
        m_app->GetDocManager()->CloseDocuments(true);
        PumpUiEvents([this] { return OpenDocuments() == 0 && wxPendingDelete.IsEmpty(); }, 20000);
    }
}

// An NTSys file whose comment line, as R writes it, has a blank after the mark and runs long: its group's
// name starts with the text, and the column still leaves the panes half the window.
TEST_F(ProjectWindowLayoutGuiTest, AGroupNamedFromAnNtsysCommentKeepsTheColumnAtHalfTheWindow)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    const std::string title = "Landmark coordinates of 24 crania from the 2019 field season, written by R "
                              "for the shape analysis of the whole collection";
    // The project keeps the first 99 bytes of a name.
    const std::string stored = title.substr(0, 99);
    const std::filesystem::path file = m_folder / "crania.nts";
    std::ofstream(file) << "\" " << title << "\n1 2 6 0 dim=3\n1 2 3 4 5 6\n7 8 9 10 11 12\n";
    {
        CModelDatabase& database = view->GetRegistrationDocument()->GetDatabase();
        CImportQuestions questions;
        int group = 0;
        ASSERT_TRUE(database.ImportFile(file.string(), 0, questions, group, "9999"));
        EXPECT_EQ(stored, database.GetItem(group).GetName());
    }
    CProjectHint changed(CProjectHint::kProjectChanged);
    view->GetDocument()->UpdateAllViews(nullptr, &changed);
    Look(*view, "tree-column-ntsys-group");
    EXPECT_LT(Splitter(*view).GetSashPosition(), Splitter(*view).GetClientSize().x / 2 + 1)
        << "the panes keep at least half the window";
    CDatabaseTreeView& tree = Tree(*view);
    const wxTreeItemId item = tree.FindTreeItem(tree.GetDatabase()->FindItem(stored, 0, false));
    ASSERT_TRUE(item.IsOk());
    EXPECT_EQ(stored, tree.GetFullName(item));
}

// A name longer than half the window does not widen the column past it: the column shows the name cut
// with an ellipsis, the tool tip of the row under the mouse shows it whole, and so does the label editor.
TEST_F(ProjectWindowLayoutGuiTest, ALongNameIsCutWithAnEllipsisAndWholeInItsToolTip)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    std::string name = "Pan troglodytes verus, Tai Forest, adult female, cranium and mandible, CT ";
    name += "scan 0.1 mm, Wm";
    ASSERT_LT(name.size(), 100u);
    {
        CModelDatabase& database = view->GetRegistrationDocument()->GetDatabase();
        int group = 0;
        ASSERT_TRUE(database.AddGroup(name, 0, group));
        ASSERT_TRUE(database.UpdateFile());
    }
    CProjectHint changed(CProjectHint::kProjectChanged);
    view->GetDocument()->UpdateAllViews(nullptr, &changed);
    m_app->GetMainFrame()->SetSize(900, 700);
    PumpUiEvents([] { return false; }, 400);
    wxSplitterWindow& splitter = Splitter(*view);
    EXPECT_LE(splitter.GetSashPosition(), splitter.GetClientSize().x / 2) << "the panes keep half the window";

    CDatabaseTreeView& tree = Tree(*view);
    const wxTreeItemId item = tree.FindTreeItem(tree.GetDatabase()->FindItem(name, 0, false));
    ASSERT_TRUE(item.IsOk());
    const std::string shown = tree.GetItemText(item).utf8_string();
    // The toolkit's ellipsis: three dots, or the one character.
    const std::string ellipsis =
        shown.size() >= 3 && shown.substr(shown.size() - 3) == "..." ? "..." : "\xE2\x80\xA6";
    ASSERT_GT(shown.size(), ellipsis.size());
    EXPECT_EQ(ellipsis, shown.substr(shown.size() - ellipsis.size())) << shown;
    EXPECT_EQ(0u, name.find(shown.substr(0, shown.size() - ellipsis.size()))) << shown;
    EXPECT_EQ(std::vector<std::string>{}, CutNames(*view));
    Look(*view, "tree-long-name-cut");

    // The mouse over the row asks the tree for the tool tip.
    wxRect row;
    ASSERT_TRUE(tree.GetBoundingRect(item, row, true));
    m_app->GetMainFrame()->Raise();
    wxUIActionSimulator mouse;
    mouse.MouseMove(tree.ClientToScreen(wxPoint(row.GetLeft() + 20, row.GetTop() + row.GetHeight() / 2)));
    PumpUiEvents([&] { return tree.GetToolTipText() == wxString::FromUTF8(name); }, 2000);
    EXPECT_EQ(name, tree.GetToolTipText().utf8_string());

    tree.EditLabel(item);
    PumpUiEvents([] { return false; }, 200);
    ASSERT_NE(nullptr, tree.GetEditControl());
    EXPECT_EQ(name, tree.GetEditControl()->GetValue().utf8_string())
        << "the editor starts from the whole name";
    tree.EndEditLabel(item, true);
    PumpUiEvents([] { return false; }, 200);
    EXPECT_EQ(shown, tree.GetItemText(item).utf8_string()) << "cut again after a cancelled edit";
}

TEST_F(ProjectWindowLayoutGuiTest, DraggedSashStaysThroughLoadsLayoutsAndResizes)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    wxSplitterWindow& splitter = Splitter(*view);
    const int before = splitter.GetSashPosition();
    DragSash(*view, 90);
    const int dropped = splitter.GetSashPosition();
    ASSERT_NEAR(before + 90, dropped, 3) << "the drag moved the sash";

    const std::pair<const char*, std::function<void()>> steps[] = {
        {"load into A", [&] { LoadInto(*view, "skull", kLoadIntoA); }},
        {"load into B", [&] { LoadInto(*view, "cast", kLoadIntoB); }},
        {"A Pane Only", [&] { SendCommand(CRegistrationView::kViewA); }},
        {"A Pane Only off", [&] { SendCommand(CRegistrationView::kViewA); }},
        {"B Pane Only", [&] { SendCommand(CRegistrationView::kViewB); }},
        {"all panes", [&] { SendCommand(CRegistrationView::kViewAll); }},
        {"caption button A",
         [&]
         {
             wxCommandEvent press(wxEVT_BUTTON, view->GetButton(0)->GetId());
             press.SetEventObject(view->GetButton(0));
             view->GetButton(0)->ProcessWindowEvent(press);
         }},
        {"narrower window", [&] { m_app->GetMainFrame()->SetSize(1000, 800); }},
        {"wider window", [&] { m_app->GetMainFrame()->SetSize(1200, 900); }},
        {"window too narrow for the column, then wide again",
         [&]
         {
             m_app->GetMainFrame()->SetSize(320, 700);
             PumpUiEvents([] { return false; }, 300);
             m_app->GetMainFrame()->SetSize(1200, 900);
         }},
    };
    for (const auto& [name, step] : steps)
    {
        step();
        PumpUiEvents([] { return false; }, 300);
        EXPECT_EQ(dropped, splitter.GetSashPosition()) << "after " << name;
    }
    Look(*view, "sash-kept");
}

TEST_F(ProjectWindowLayoutGuiTest, SelectionAndOpenGroupsSurviveLoadsAndExports)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    const wxTreeItemId casts = tree.FindTreeItem(tree.GetDatabase()->FindItem("Casts", 0, false));
    tree.Collapse(casts);

    Select(*view, "skull");
    SendCommand(kLoadIntoA);
    WaitForLoads(*view);
    EXPECT_EQ(std::vector<std::string>{"skull"}, SelectedNames(*view)) << "after the load into A";
    EXPECT_FALSE(tree.IsExpanded(tree.FindTreeItem(tree.GetDatabase()->FindItem("Casts", 0, false))))
        << "the group the user closed stays closed";

    SelectItems(*view, {"skull", kLongName});
    m_app->CallAfter(
        [&]()
        {
            CExportDialog* dialog = ModalExportDialog();
            ASSERT_NE(nullptr, dialog);
            auto* formats = static_cast<wxListBox*>(dialog->FindWindow(CExportDialog::kFormatsId));
            formats->SetSelection(formats->FindString("(*.ply)   PLY Models"));
            wxCommandEvent chosen(wxEVT_LISTBOX, CExportDialog::kFormatsId);
            chosen.SetEventObject(formats);
            dialog->ProcessWindowEvent(chosen);
            static_cast<wxTextCtrl*>(dialog->FindWindow(CExportDialog::kFolderId))
                ->SetValue(wxString::FromUTF8(m_folder.string()));
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dialog->FindWindow(wxID_OK));
            dialog->ProcessWindowEvent(ok);
        });
    SendCommand(kExport);
    PumpUiEvents([&] { return !view->IsBusy(); }, 20000);
    PumpUiEvents([] { return false; }, 200);
    ASSERT_TRUE(std::filesystem::exists(m_folder / "skull.ply")) << "the export ran";
    EXPECT_EQ((std::vector<std::string>{kLongName, "skull"}), SelectedNames(*view)) << "after the export";
    Look(*view, "selection-after-export");
}

} // namespace

// A name an older build stored in another encoding shows with replacement marks in the tree and in pane
// A's caption, never as a blank row. Project > Rename starts from it as shown and refuses a name longer
// than the project holds, naming it whole with its length and the limit; the stored name is kept.
TEST_F(ProjectWindowLayoutGuiTest, ANameInAnotherEncodingShowsWithMarksAndALongRenameIsRefused)
{
    const std::string old = "Sciurus_vulgaris_\xE9t\xE9";
    int skull = 0;
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        skull = database.FindItem("skull", 0, false);
        database.GetItem(skull).SetName(old);
        ASSERT_TRUE(database.UpdateFile());
    }
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    const wxTreeItemId item = tree.FindTreeItem(skull);
    ASSERT_TRUE(item.IsOk());
    const wxString shown = L"Sciurus_vulgaris_\uFFFDt\uFFFD";
    EXPECT_EQ(shown, tree.GetItemText(item));
    Look(*view, "tree-name-in-another-encoding");

    const std::string longName = std::string(90, 'x') + "_ENDEND_END";
    wxString offered;
    m_reporter.Clear();
    tree.SelectOnly(item);
    CModalDialogActor actor(
        [&](wxDialog& dialog)
        {
            EnterName(dialog, longName, &offered);
        });
    SendCommand(kRename);
    EXPECT_TRUE(actor.HasActed());
    EXPECT_EQ(shown, offered);
    const std::vector<Platform::CMessage> messages = m_reporter.Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("The item was not renamed: the name \"" + longName +
                  "\" is 101 bytes long, and a project holds names of at most 99 bytes (a letter with an "
                  "accent takes 2).",
              messages[0].text);
    EXPECT_EQ(old, tree.GetDatabase()->GetItem(skull).GetName());

    LoadInto(*view, old, kLoadIntoA);
    EXPECT_EQ(L"A - " + shown, view->GetButton(0)->GetLabel());
}
