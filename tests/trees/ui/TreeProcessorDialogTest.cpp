// The tree processor under Xvfb on a real tree folder: its fresh state, a tree file loaded through the
// path, a run that cannot be closed while it goes and reports its outcome on the status line, and the
// loaders' messages of a whole run shown in one box.

#include "trees/TreeFolderFixture.h"

#include "trees/ui/CEvolutionaryTreeWindow.h"
#include "trees/ui/CTreeProcessorDialog.h"

#include "Screenshot.h"
#include "common/AnswerModal.h"
#include "common/ClickWindow.h"
#include "common/TypeIntoField.h"
#include "common/GuiTest.h"
#include "platform/Reporter.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/gauge.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <fstream>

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

// A tree file typed into the path whose youngest-age line holds no age: the status line says what was not
// taken, in the words opening it elsewhere gives; a path that names no file yet is not called unreadable.
TEST_F(TreeProcessorDialogTest, ATreeNotReadWholeIsToldOnTheStatusLine)
{
    const std::string junk = folder.File("junk.tree");
    std::ofstream(junk, std::ios::binary)
        << "Version 1\r\n\"Root\" \"none.ply\" 1\r\n4.000000 \"A\"\r\n\"A\" \"a.ply\" 0\r\n\"end\"\r\n"
           "Youngest age 5junk\r\n";
    auto* overall = Control<wxStaticText>(CTreeProcessorDialog::kOverallText);
    const auto shown = [overall]
    {
        wxString text = overall->GetLabel();
        text.Replace("\n", " ");
        return text.utf8_string();
    };
    dialog->Raise();
    TypeIntoField(*Control<wxTextCtrl>(CTreeProcessorDialog::kPath), junk.substr(0, junk.size() - 2));
    EXPECT_EQ("Ready.", shown());
    TypeIntoField(*Control<wxTextCtrl>(CTreeProcessorDialog::kPath), junk);
    EXPECT_EQ("The tree file " + junk +
                  " was opened, but not all of it: Line 6 of the tree file (\"Youngest age 5junk\") holds no age "
                  "as a whole, so it was not taken: the youngest node stands at age 0, the others by their branch "
                  "lengths.",
              shown());
    EXPECT_EQ(2, dialog->GetTreeWindow().GetTree().GetNodeCount());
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
    // What an earlier run left on the detail line goes when the next run starts.
    Control<wxStaticText>(CTreeProcessorDialog::kDetailText)->SetLabel("Finished.");
    std::vector<std::string> boxes;
    CAnswerModal answer(wxID_OK,
                        [&](wxDialog& shown)
                        {
                            if (auto* box = wxDynamicCast(&shown, wxMessageDialog))
                            {
                                boxes.push_back(box->GetMessage().utf8_string());
                                EXPECT_EQ("Tree Processor Error", box->GetTitle());
                            }
                        });
    dialog->Go();
    EXPECT_TRUE(dialog->IsRunning());
    EXPECT_TRUE(Control<wxButton>(CTreeProcessorDialog::kStop)->IsEnabled());
    EXPECT_FALSE(Control<wxButton>(CTreeProcessorDialog::kGo)->IsEnabled());
    EXPECT_FALSE(Control<wxButton>(wxID_OK)->IsEnabled());
    EXPECT_FALSE(dialog->Close());
    EXPECT_TRUE(dialog->IsShown());

    PumpUiEvents([&] { return !dialog->IsRunning(); });
    ASSERT_FALSE(dialog->IsRunning());
    // C's model is not stored: the run is refused before anything is deleted, and says so in an error box
    // that tells what was written; never "Finished.".
    const std::string refused = "The mesh \"c.ply\" of the leaf \"C\" is not stored. No blob was written; "
                                "the tree's blobs were left as they were.";
    wxString overall = Control<wxStaticText>(CTreeProcessorDialog::kOverallText)->GetLabel();
    overall.Replace("\n", " ");
    EXPECT_EQ(refused, overall.utf8_string());
    EXPECT_EQ("No blob was written.", Control<wxStaticText>(CTreeProcessorDialog::kDetailText)->GetLabel());
    EXPECT_EQ(std::vector<std::string>{refused}, boxes);
    EXPECT_TRUE(Control<wxButton>(CTreeProcessorDialog::kGo)->IsEnabled());
    EXPECT_FALSE(Control<wxButton>(CTreeProcessorDialog::kStop)->IsEnabled());
}

TEST_F(TreeProcessorDialogTest, MeshesWithoutLandmarkFilesAreNamedInOneMessage)
{
    // A folder of scans without landmark files: the root mesh and three leaves.
    for (const char* name : {"RootMesh.ply", "a.ply", "b.ply", "c.ply"})
        std::filesystem::copy_file(TESSOREL_TEST_DATA_DIR "/bunny.ply", folder.File(name),
                                   std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder.File("bunnies.tree"), std::ios::binary)
        << "Version 1\r\n\"Root\" \"none.ply\" 3\r\n4.000000 \"A\"\r\n4.000000 \"B\"\r\n4.000000 \"C\"\r\n"
           "\"A\" \"a.ply\" 0\r\n\"B\" \"b.ply\" 0\r\n\"C\" \"c.ply\" 0\r\n\"end\"\r\n";
    PumpUiEvents([&] { return dialog->IsShownOnScreen(); }, 2000);

    // The tree file chosen with "&Browse", the run started with "&Go"; the file dialog and the message boxes
    // are answered as they open.
    std::vector<std::string> boxes;
    CAnswerModal answer(wxID_OK,
                        [&](wxDialog& shown)
                        {
                            ChooseInFileDialog(shown, folder.File("bunnies.tree"));
                            if (auto* box = wxDynamicCast(&shown, wxMessageDialog))
                            {
                                boxes.push_back(box->GetMessage().utf8_string());
                                // Captioned as an error, with the error icon.
                                EXPECT_EQ("Tree Processor Error", box->GetTitle());
                                EXPECT_NE(0, box->GetMessageDialogStyle() & wxICON_ERROR);
                            }
                        });
    ClickWindow(*dialog->FindWindow(CTreeProcessorDialog::kBrowse));
    ASSERT_EQ(1, answer.Seen());
    ASSERT_EQ(4, dialog->GetTreeWindow().GetTree().GetNodeCount());
    ClickWindow(*dialog->FindWindow(CTreeProcessorDialog::kGo));
    PumpUiEvents([&] { return !dialog->IsRunning(); }, 60000);
    ASSERT_FALSE(dialog->IsRunning());

    // One box: the failure with what was and was not computed, then the loaders' messages.
    EXPECT_EQ(std::vector<std::string>{"The blob of the edge from \"Root\" to \"A\" could not be computed. Edges "
                                       "computed: 0 of 3; not computed: 3. The tree's blobs were left as they "
                                       "were.\n\nNo landmark file in " +
                                       folder.File("") +
                                       ": RootMesh.ply.corr, a.ply.corr, b.ply.corr, c.ply.corr"},
              boxes);
    // The failed run says what was and was not computed, and never "Finished."; the long line is shown
    // whole, wrapped.
    wxString overall = Control<wxStaticText>(CTreeProcessorDialog::kOverallText)->GetLabel();
    EXPECT_NE(wxNOT_FOUND, overall.Find('\n'));
    overall.Replace("\n", " ");
    EXPECT_EQ("The blob of the edge from \"Root\" to \"A\" could not be computed. Edges computed: 0 of 3; "
              "not computed: 3. The tree's blobs were left as they were.",
              overall);
    EXPECT_EQ("Edges computed: 0 of 3; not computed: 3.",
              Control<wxStaticText>(CTreeProcessorDialog::kDetailText)->GetLabel());
    SaveScreenshot(dialog, "tree-processor-failed.png");
}
