/*
 * Drives the new-project dialog through its real modal loop and checks the path it yields, the
 * folders it creates and its question before an existing file is replaced. A test queues its
 * actions with CallAfter and then blocks in ShowModal, whose loop runs them. A recording reporter
 * is in place before the dialog opens, so messages are captured and answered from a script.
 */
#include "project/ui/CNewProjectDialog.h"

#include "common/GuiTest.h"
#include "platform/Reporter.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

namespace
{

// A fresh temporary folder, removed with the fixture.
class CNewProjectDialogGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name together keep test programs that run side by side out of each
        // other's folder.
        m_folder = std::filesystem::temp_directory_path() /
                   ("tessorel-new-project-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an aborted run may still be here.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Fills the dialog's two texts and presses OK, from inside its modal loop.
    static void FillAndConfirm(CNewProjectDialog& dialog, const std::string& name, const std::string& folder)
    {
        dialog.Raise();
        static_cast<wxTextCtrl*>(dialog.FindWindow(CNewProjectDialog::kNameId))->SetValue(name);
        static_cast<wxTextCtrl*>(dialog.FindWindow(CNewProjectDialog::kFolderId))->SetValue(folder);
        // The event is handled synchronously: when ProcessWindowEvent returns, the dialog has
        // either accepted or refused, which lets a caller look at its state straight away.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog.FindWindow(wxID_OK));
        dialog.ProcessWindowEvent(ok);
    }

    std::filesystem::path m_folder;
};

} // namespace

TEST_F(CNewProjectDialogGuiTest, FilledDialogConfirmsWithExtensionAndCreatedFolder)
{
    Platform::CRecordingReporter recorder;
    Platform::CScopedReporter scope(&recorder);
    const std::string folder = (m_folder / "study" / "skulls").string();

    CNewProjectDialog dialog(nullptr);
    // Has to be queued before ShowModal, which does not return until the dialog ends.
    dialog.CallAfter([&]() { FillAndConfirm(dialog, "primates", folder); });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());

    EXPECT_EQ(folder + "/primates.tess", dialog.settings.GetPath());
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the folders of the path are created";
    EXPECT_TRUE(recorder.Messages().empty()) << "no file exists, so nothing is asked";
}

TEST_F(CNewProjectDialogGuiTest, DecliningToOverwriteKeepsTheDialogOpen)
{
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // dialog looks for it.
    std::ofstream((m_folder / "primates.tess").string()) << "an existing project";
    Platform::CRecordingReporter recorder;
    Platform::CScopedReporter scope(&recorder);
    recorder.ScriptAnswer(Platform::MessageAnswer::No);

    CNewProjectDialog dialog(nullptr);
    bool stillOpen = false;
    dialog.CallAfter(
        [&]()
        {
            FillAndConfirm(dialog, "primates", m_folder.string());
            stillOpen = dialog.IsModal();
            // After a refused OK nothing else would end the modal loop, and ShowModal would hang
            // the test.
            dialog.EndModal(wxID_CANCEL);
        });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());

    EXPECT_TRUE(stillOpen) << "answering No leaves the dialog open";
    ASSERT_EQ(1u, recorder.Messages().size());
    EXPECT_EQ("File Exists", recorder.Messages()[0].caption);
    EXPECT_EQ("an existing project",
              [&]()
              {
                  std::ifstream in((m_folder / "primates.tess").string());
                  return std::string(std::istreambuf_iterator<char>(in), {});
              }())
        << "the existing file is untouched";
}
