// Project > Export... on big studies imported from one NTSys file, the project's root selected: with
// 2,000 specimens x 50 landmarks the Export dialog opens with every specimen offered as the atlas (none is
// paired), and the window is not held for the search; with 5,000 x 20 all paired with one atlas, Cancel in
// the search's progress box ends the command.
#include "editor/ui/ProjectWindowFixture.h"

#include "common/MakeStudyProject.h"

#include <wx/odcombo.h>
#include <wx/progdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <iostream>

namespace
{
constexpr int kSpecimens = 2000;

// Acts on the Export dialog once it runs modally, from a timer.
class CExportDialogActor : public wxTimer
{
public:
    explicit CExportDialogActor(std::function<void(CExportDialog*)> act) : m_act(std::move(act))
    {
        Start(30);
    }

    void Notify() override
    {
        // The dialog counts as modal while it fills itself, and its search's progress box lets this timer
        // run meanwhile (on a loaded machine): act only once the atlas list is filled, so that the modal
        // loop is running or about to run, never on a dialog that has not entered it.
        CExportDialog* dialog = ModalExportDialog();
        auto* atlas =
            dialog != nullptr ? static_cast<wxOwnerDrawnComboBox*>(dialog->FindWindow(CExportDialog::kAtlasId)) : nullptr;
        if (atlas != nullptr && atlas->GetCount() > 0)
        {
            Stop();
            m_act(dialog);
        }
    }

private:
    std::function<void(CExportDialog*)> m_act;
};

class ExportBigStudyGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override { MakeStudyProject(m_folder, m_path, kSpecimens, 50, false); }
};

class ExportPairedStudyGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override { MakeStudyProject(m_folder, m_path, 5000, 20, true); }
};

// The progress box shown on the screen, or null.
wxGenericProgressDialog* ShownProgressBox()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<wxGenericProgressDialog*>(window); found && found->IsShownOnScreen())
            return found;
    return nullptr;
}
} // namespace

TEST_F(ExportBigStudyGuiTest, TheDialogOpensForTwoThousandSpecimens)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    tree.UnselectAll();
    tree.SelectItem(tree.GetRootItem(), true);
    ASSERT_TRUE(IsMenuEnabled(kExport));
    bool shown = false;
    unsigned offered = 0;
    std::string preselected;
    std::chrono::steady_clock::time_point start;
    // Acts once the Export dialog's modal loop runs (a progress box may show before it).
    CExportDialogActor look(
        [&](CExportDialog* dialog)
        {
            shown = dialog->IsShown();
            std::cout << "[ figures  ] Export dialog shown after "
                      << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                      << " s\n";
            auto* atlas = static_cast<wxOwnerDrawnComboBox*>(dialog->FindWindow(CExportDialog::kAtlasId));
            offered = atlas->GetCount();
            preselected = atlas->GetString(atlas->GetSelection()).utf8_string();
            Screenshot(*dialog, "export-dialog-big-study");
            dialog->EndModal(wxID_CANCEL);
        });
    start = std::chrono::steady_clock::now();
    SendCommand(kExport);
    PumpUiEvents([] { return false; }, 100);
    EXPECT_TRUE(shown);
    EXPECT_EQ(static_cast<unsigned>(kSpecimens), offered);
    EXPECT_EQ("NHMUK_1000", preselected);
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
}

TEST_F(ExportPairedStudyGuiTest, CancelInTheSearchsBoxEndsTheCommandForFiveThousandSpecimens)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    tree.UnselectAll();
    tree.SelectItem(tree.GetRootItem(), true);
    bool pointed = false, clicked = false;
    std::string message;
    int moved = 0; // how often the bar moved before the click
    std::chrono::steady_clock::time_point click;
    // Watches the search's progress box; once its bar has moved, moves the pointer onto its Cancel, and at
    // the next tick clicks, as the user does (the toolkit delivers both through its own event path).
    int last = -1;
    wxUIActionSimulator mouse;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   wxGenericProgressDialog* box = clicked ? nullptr : ShownProgressBox();
                   if (box == nullptr)
                       return;
                   if (pointed)
                   {
                       clicked = true;
                       click = std::chrono::steady_clock::now();
                       mouse.MouseClick();
                       return;
                   }
                   if (box->GetValue() != last)
                   {
                       moved += last >= 0;
                       last = box->GetValue();
                   }
                   wxWindow* cancel = box->FindWindow(wxID_CANCEL);
                   if (moved < 2 || cancel == nullptr)
                       return;
                   message = box->GetMessage().utf8_string();
                   box->Raise();
                   mouse.MouseMove(cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2);
                   pointed = true;
               });
    watch.Start(20);
    SendCommand(kExport);
    const double afterClick = std::chrono::duration<double>(std::chrono::steady_clock::now() - click).count();
    watch.Stop();
    ASSERT_TRUE(clicked) << "the progress box showed and its bar moved";
    std::cout << "[ figures  ] the command ended " << afterClick << " s after Cancel was clicked\n";
    EXPECT_EQ("Finding the atlases the 5000 specimens are paired with...", message);
    EXPECT_EQ(nullptr, ModalExportDialog()) << "Cancel closes the Export dialog";
    EXPECT_FALSE(view->IsBusy()) << "no export runs";
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
}
