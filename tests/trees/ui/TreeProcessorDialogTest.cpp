// The tree processor under Xvfb on a real tree folder: its fresh state, a tree file loaded through the
// path, and a run that cannot be closed while it goes and reports its outcome on the status line.

#include "trees/TreeFolderFixture.h"

#include "trees/ui/CEvolutionaryTreeWindow.h"
#include "trees/ui/CTreeProcessorDialog.h"

#include "Screenshot.h"
#include "common/GuiTest.h"
#include "platform/Reporter.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/gauge.h>

namespace
{

class TreeProcessorDialogTest : public TreeFolder::CTreeFolderTest
{
protected:
    void SetUp() override
    {
        CTreeFolderTest::SetUp();
        dialog = new CTreeProcessorDialog(nullptr);
        dialog->Show();
    }

    void TearDown() override
    {
        dialog->Destroy();
        PumpUiEvents([] { return false; }, 20);
    }

    template <typename T> T* Control(int id) { return dynamic_cast<T*>(dialog->FindWindow(id)); }

    CTreeProcessorDialog* dialog = nullptr;
};

} // namespace

TEST_F(TreeProcessorDialogTest, StartsReadyWithOneTickPerYear)
{
    EXPECT_EQ("1", Control<wxTextCtrl>(CTreeProcessorDialog::kTicks)->GetValue());
    EXPECT_EQ(0, Control<wxGauge>(CTreeProcessorDialog::kOverallBar)->GetValue());
    EXPECT_EQ(0, Control<wxGauge>(CTreeProcessorDialog::kDetailBar)->GetValue());
    EXPECT_EQ("Ready.", Control<wxStaticText>(CTreeProcessorDialog::kOverallText)->GetLabel());
    EXPECT_EQ("", Control<wxStaticText>(CTreeProcessorDialog::kDetailText)->GetLabel());
    EXPECT_FALSE(Control<wxButton>(CTreeProcessorDialog::kStop)->IsEnabled());
}

TEST_F(TreeProcessorDialogTest, ARunCannotBeClosedAndTellsItsOutcome)
{
    Control<wxTextCtrl>(CTreeProcessorDialog::kPath)->SetValue(wxString::FromUTF8(folder.File("tree.tree")));
    EXPECT_EQ(4, dialog->GetTreeWindow().GetTree().GetNodeCount());
    SaveScreenshot(dialog, "tree-processor.png");

    // Ticks that are no number, not finite or too many start nothing and say why.
    for (const char* ticks : {"many", "1e6", "nan", "inf", "-1"})
    {
        Platform::CRecordingReporter reporter;
        Platform::CScopedReporter scoped(&reporter);
        Control<wxTextCtrl>(CTreeProcessorDialog::kTicks)->SetValue(ticks);
        dialog->Go();
        EXPECT_FALSE(dialog->IsRunning()) << ticks;
        EXPECT_EQ(std::vector<std::string>{"Ticks per year must be a number from 0 to 100."},
                  reporter.Texts())
            << ticks;
    }
    Control<wxTextCtrl>(CTreeProcessorDialog::kTicks)->SetValue("2");
    dialog->Go();
    EXPECT_TRUE(dialog->IsRunning());
    EXPECT_TRUE(Control<wxButton>(CTreeProcessorDialog::kStop)->IsEnabled());
    EXPECT_FALSE(Control<wxButton>(CTreeProcessorDialog::kGo)->IsEnabled());
    EXPECT_FALSE(Control<wxButton>(wxID_OK)->IsEnabled());
    EXPECT_FALSE(dialog->Close());
    EXPECT_TRUE(dialog->IsShown());

    PumpUiEvents([&] { return !dialog->IsRunning(); });
    ASSERT_FALSE(dialog->IsRunning());
    // C's model is not stored: the run is refused before anything is deleted, and says so.
    EXPECT_EQ("The mesh \"c.ply\" of the leaf \"C\" is not stored.",
              Control<wxStaticText>(CTreeProcessorDialog::kOverallText)->GetLabel());
    EXPECT_TRUE(Control<wxButton>(CTreeProcessorDialog::kGo)->IsEnabled());
    EXPECT_FALSE(Control<wxButton>(CTreeProcessorDialog::kStop)->IsEnabled());
}
