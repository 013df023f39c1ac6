// Dialogs of the project window hold it while they are open, under a window manager as on a desktop: a
// click on the project tree selects nothing and a click on the menu bar opens no menu until the dialog is
// closed, while the dialog itself takes clicks.
#include "ExportDialogSteps.h"

#include "common/ModalDialogActor.h"
#include "common/WindowManager.h"

#include <wx/uiaction.h>

namespace
{

class ProjectDialogModalityGuiTest : public CProjectWindowFixture
{
protected:
    // With dialog open: moves it clear of the tree and the menu bar, clicks the tree's row of "broken" and
    // the menu bar's first title, then clicks inside the dialog (click, a window of the dialog) and waits
    // for that click to arrive (clicked()), by which time the clicks before it were handled.
    void ClickBehind(wxDialog& dialog, wxWindow& click, const std::function<bool()>& clicked,
                     const std::function<wxPoint()>& where)
    {
        CMainFrame& frame = *m_app->GetMainFrame();
        CDatabaseTreeView& tree = *m_tree;
        const wxRect window = frame.GetScreenRect();
        dialog.Move(window.GetRight() - dialog.GetSize().x, window.GetBottom() - dialog.GetSize().y);
        PumpUiEvents([&] { return dialog.IsShownOnScreen(); }, 2000);
        PumpUiEvents([] { return false; }, 200);
        wxRect row;
        ASSERT_TRUE(tree.GetBoundingRect(m_broken, row, true));
        const wxPoint rowOnScreen = tree.ClientToScreen(row.GetPosition() + row.GetSize() / 2);
        ASSERT_FALSE(dialog.GetScreenRect().Contains(rowOnScreen)) << "the dialog covers the tree";
        wxUIActionSimulator mouse;
        mouse.MouseMove(rowOnScreen);
        mouse.MouseClick();
        const wxRect bar = frame.GetMenuBar()->GetScreenRect();
        mouse.MouseMove(bar.GetPosition() + wxPoint(15, bar.height / 2));
        mouse.MouseClick();
        // A menu that opened closes with the next click; the click into the dialog then comes.
        if (m_menuOpened)
        {
            mouse.MouseClick();
            PumpUiEvents([] { return false; }, 300);
        }
        SaveScreen(window, "project-dialog-held");
        (void)click;
        mouse.MouseMove(where());
        mouse.MouseClick();
        PumpUiEvents(clicked, 5000);
        EXPECT_TRUE(clicked()) << "the dialog takes clicks";
    }

    CDatabaseTreeView* m_tree = nullptr;
    wxTreeItemId m_broken;
    bool m_menuOpened = false;
};

} // namespace

TEST_F(ProjectDialogModalityGuiTest, TheTreeAndTheMenuBarWaitForTheOpenDialog)
{
    CWindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << "no window manager could be started (openbox)";
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    m_tree = &Tree(*view);
    m_tree->ExpandAll();
    Select(*view, "skull");
    const wxTreeItemId skull = m_tree->GetSelectedItems().at(0);
    m_broken = m_tree->FindTreeItem(m_tree->GetDatabase()->FindItem("broken", 0, false));
    ASSERT_TRUE(m_broken.IsOk());
    CMainFrame& frame = *m_app->GetMainFrame();
    frame.Raise();
    auto onOpen = [this](wxMenuEvent& event)
    {
        m_menuOpened = true;
        event.Skip();
    };
    frame.Bind(wxEVT_MENU_OPEN, onOpen);

    struct CDialogCase
    {
        const char* label;
        int command;
    };
    for (const CDialogCase& c : {CDialogCase{"Export", kExport}, CDialogCase{"Rename", kRename}})
    {
        SCOPED_TRACE(c.label);
        m_menuOpened = false;
        bool acted = false;
        CModalDialogActor actor(
            [&](wxDialog& dialog)
            {
                acted = true;
                if (auto* exportDialog = dynamic_cast<CExportDialog*>(&dialog))
                {
                    // Its list is laid out once its atlases are found.
                    PumpUiEvents([] { return FilledExportDialog() != nullptr; }, 10000);
                    auto* formats = static_cast<wxListBox*>(exportDialog->FindWindow(CExportDialog::kFormatsId));
                    ClickBehind(dialog, *formats, [&] { return formats->IsSelected(0); },
                                [&] { return RowOnScreen(*formats, 0); });
                }
                else
                {
                    auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindFocus());
                    wxWindow* target = field != nullptr ? static_cast<wxWindow*>(field) : &dialog;
                    ClickBehind(dialog, *target, [&] { return target->HasFocus() || field == nullptr; },
                                [&] { return target->GetScreenRect().GetPosition() + target->GetSize() / 2; });
                }
                dialog.EndModal(wxID_CANCEL);
            });
        m_tree->SetFocus();
        SendCommand(c.command);
        EXPECT_TRUE(acted) << "no dialog was shown";
        EXPECT_FALSE(m_menuOpened) << "the menu bar opened behind the dialog";
        EXPECT_TRUE(m_tree->IsSelected(skull));
        EXPECT_FALSE(m_tree->IsSelected(m_broken)) << "the tree took a click behind the dialog";
        Select(*view, "skull");
    }
    frame.Unbind(wxEVT_MENU_OPEN, onOpen);
}
