// Dialogs of the project window hold it while they are open, under a window manager as on a desktop: a
// click on the project tree selects nothing and a click on the menu bar opens no menu until the dialog is
// closed, while the dialog itself takes clicks. On a big study the Export dialog's atlas search shows a
// progress box first; the dialog holds the window all the same once the box is gone.
#include "ExportDialogSteps.h"

#include "common/BoxAtOnce.h"
#include "common/MakeStudyProject.h"
#include "common/ModalDialogActor.h"
#include "common/WindowManager.h"

#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>

namespace
{

class ProjectDialogModalityGuiTest : public CProjectWindowFixture
{
protected:
    // Opens the project and expands its tree; other names the row the clicks behind a dialog aim at.
    void OpenAndAimAt(const std::string& other)
    {
        CRegistrationView* view = Open();
        ASSERT_NE(nullptr, view);
        m_view = view;
        m_tree = &Tree(*view);
        m_tree->ExpandAll();
        m_other = m_tree->FindTreeItem(m_tree->GetDatabase()->FindItem(other, 0, false));
        ASSERT_TRUE(m_other.IsOk());
    }

    // Chooses command with the tree's current selection; with its dialog open (the Export dialog once its
    // atlases are listed), clicks the row m_other and the menu bar's first title behind it, then a window of
    // the dialog, and closes the dialog. Checks that the tree took nothing and the dialog took its click (a
    // menu opened behind the dialog would take that click to close itself).
    void CheckHeld(int command)
    {
        CMainFrame& frame = *m_app->GetMainFrame();
        frame.Raise();
        const wxTreeItemId selected = m_tree->GetSelectedItems().at(0);
        bool acted = false;
        const auto act = [&](wxDialog& dialog)
        {
            acted = true;
            ClickBehind(dialog);
            dialog.EndModal(wxID_CANCEL);
        };
        std::unique_ptr<wxTimer> actor;
        if (command == kExport)
            actor = std::make_unique<CExportDialogActor>([&](CExportDialog* dialog) { act(*dialog); });
        else
            actor = std::make_unique<CModalDialogActor>(act);
        m_tree->SetFocus();
        SendCommand(command);
        EXPECT_TRUE(acted) << "no dialog was shown";
        EXPECT_TRUE(m_tree->IsSelected(selected));
        EXPECT_FALSE(m_tree->IsSelected(m_other)) << "the tree took a click behind the dialog";
    }

    CRegistrationView* m_view = nullptr;
    CDatabaseTreeView* m_tree = nullptr;
    wxTreeItemId m_other;

private:
    // With dialog open: moves it clear of the tree and the menu bar, clicks m_other's row and the menu bar,
    // then clicks a window of the dialog (its format list, else its focused field, else itself) and waits
    // for that click to arrive, by which time the clicks before it were handled.
    void ClickBehind(wxDialog& dialog)
    {
        CMainFrame& frame = *m_app->GetMainFrame();
        const wxRect window = frame.GetScreenRect();
        dialog.Move(window.GetRight() - dialog.GetSize().x, window.GetBottom() - dialog.GetSize().y);
        PumpUiEvents([&] { return dialog.IsShownOnScreen(); }, 2000);
        PumpUiEvents([] { return false; }, 200);
        wxRect row;
        ASSERT_TRUE(m_tree->GetBoundingRect(m_other, row, true));
        const wxPoint rowOnScreen = m_tree->ClientToScreen(row.GetPosition() + row.GetSize() / 2);
        ASSERT_FALSE(dialog.GetScreenRect().Contains(rowOnScreen)) << "the dialog covers the tree";
        wxUIActionSimulator mouse;
        mouse.MouseMove(rowOnScreen);
        mouse.MouseClick();
        const wxRect bar = frame.GetMenuBar()->GetScreenRect();
        mouse.MouseMove(bar.GetPosition() + wxPoint(15, bar.height / 2));
        mouse.MouseClick();
        PumpUiEvents([] { return false; }, 300);
        SaveScreen(window, "project-dialog-held");
        std::function<bool()> clicked;
        wxPoint where;
        if (auto* formats = wxDynamicCast(dialog.FindWindow(CExportDialog::kFormatsId), wxListBox))
        {
            clicked = [formats] { return formats->IsSelected(0); };
            where = RowOnScreen(*formats, 0);
        }
        else
        {
            wxWindow* field = wxDynamicCast(dialog.FindFocus(), wxTextCtrl);
            clicked = [field] { return field == nullptr || field->HasFocus(); };
            wxWindow& target = field != nullptr ? *field : dialog;
            where = target.GetScreenRect().GetPosition() + target.GetSize() / 2;
        }
        mouse.MouseMove(where);
        mouse.MouseClick();
        PumpUiEvents(clicked, 5000);
        EXPECT_TRUE(clicked()) << "the dialog takes clicks";
    }
};

// Every specimen paired with the first: Export on the whole study searches 3,000 specimens for atlases.
class BigStudyDialogModalityGuiTest : public ProjectDialogModalityGuiTest
{
protected:
    void MakeProject() override { MakeStudyProject(m_folder, m_path, 3000, 20, true); }
};

} // namespace

TEST_F(ProjectDialogModalityGuiTest, TheTreeAndTheMenuBarWaitForTheOpenDialog)
{
    CWindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << "no window manager could be started (openbox)";
    OpenAndAimAt("broken");
    struct CDialogCase
    {
        const char* label;
        int command;
    };
    for (const CDialogCase& c : {CDialogCase{"Export", kExport}, CDialogCase{"Rename", kRename}})
    {
        SCOPED_TRACE(c.label);
        Select(*m_view, "skull");
        CheckHeld(c.command);
    }
}

// The search's progress box stands over the window before the Export dialog shows; after it the dialog
// holds the window as any other.
TEST_F(BigStudyDialogModalityGuiTest, TheTreeAndTheMenuBarWaitForTheExportDialogAfterItsSearch)
{
    CWindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << "no window manager could be started (openbox)";
    OpenAndAimAt("NHMUK_1003");
    m_tree->UnselectAll();
    m_tree->SelectItem(m_tree->GetRootItem(), true);
    CBoxAtOnce boxAtOnce;
    bool boxShown = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { boxShown = boxShown || ShownProgressBox() != nullptr; });
    watch.Start(10);
    CheckHeld(kExport);
    watch.Stop();
    EXPECT_TRUE(boxShown) << "the search showed its progress box";
}
