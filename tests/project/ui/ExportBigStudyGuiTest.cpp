// Project > Export... on big studies imported from one NTSys file, the project's root selected: with
// 2,000 specimens x 50 landmarks the Export dialog opens with every specimen offered as the atlas (none is
// paired), and the window is not held for the search; with 5,000 x 20 all paired with one atlas, Cancel in
// the search's progress box ends the command.
#include "editor/ui/ExportDialogSteps.h"

#include "common/BoxAtOnce.h"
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
    CBoxAtOnce boxAtOnce;
    bool pointed = false, clicked = false, openedAfterCancel = false;
    int missed = 0; // searches that ended before the click could be made
    std::string message;
    wxRect boxPlace;
    int moved = 0; // how often the bar moved before the click
    int last = -1;
    std::chrono::steady_clock::time_point click;
    // Watches the search's progress box; once its bar has moved, moves the pointer onto its Cancel, and at
    // the next tick clicks, as the user does (the toolkit delivers both through its own event path). The
    // timer runs while the box handles its events, so the box is up when the click is made. An Export
    // dialog that opens with its atlases is closed: after the click it is a fault; before it, the search
    // simply ended first (the machine ran the worker ahead of the window's thread) and the command is
    // chosen again.
    wxUIActionSimulator mouse;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   if (CExportDialog* dialog = FilledExportDialog())
                   {
                       openedAfterCancel = openedAfterCancel || clicked;
                       missed += !clicked;
                       dialog->EndModal(wxID_CANCEL);
                       return;
                   }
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
                   boxPlace = box->GetScreenRect();
                   box->Raise();
                   mouse.MouseMove(cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2);
                   pointed = true;
               });
    watch.Start(20);
    for (int attempt = 0; attempt < 3 && !clicked; ++attempt)
    {
        pointed = false;
        moved = 0;
        last = -1;
        SendCommand(kExport);
    }
    const double afterClick = std::chrono::duration<double>(std::chrono::steady_clock::now() - click).count();
    watch.Stop();
    ASSERT_TRUE(clicked) << "the progress box showed and its bar moved; searches that ended first: "
                         << missed;
    std::cout << "[ figures  ] the command ended " << afterClick << " s after Cancel was clicked\n";
    EXPECT_EQ("Finding the atlases the 5000 specimens are paired with...", message);
    // The box stands over the program's window, where the Export dialog comes, not over the narrow tree
    // the command came from (half off the screen's edge).
    const wxRect window = m_app->GetMainFrame()->GetScreenRect();
    EXPECT_TRUE(window.Contains(boxPlace))
        << "box at " << boxPlace.x << "," << boxPlace.y << " " << boxPlace.width << "x" << boxPlace.height
        << ", window at " << window.x << "," << window.y << " " << window.width << "x" << window.height;
    EXPECT_NEAR(window.x + window.width / 2, boxPlace.x + boxPlace.width / 2, 2);
    EXPECT_FALSE(openedAfterCancel) << "Cancel ends the command before the Export dialog";
    EXPECT_FALSE(view->IsBusy()) << "no export runs";
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
}
