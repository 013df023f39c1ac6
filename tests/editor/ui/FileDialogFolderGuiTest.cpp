// Where the project window's file dialogs open: in the project's folder, and once a file was chosen in any
// of them, in that file's folder. File > New proposes the open project's folder throughout.
#include "ProjectWindowFixture.h"

#include "common/AnswerModal.h"
#include "platform/wx/FileDialogFolder.h"
#include "project/ui/CNewProjectDialog.h"
#include "views/CCaptureDialog.h"

#include <filesystem>
#include <functional>

namespace
{

constexpr int kOpenOrientation = 2000;
constexpr int kSaveOrientation = 2001;
constexpr int kCaptureImage = 2011;
constexpr int kCaptureMovie = 2012;

class FileDialogFolderGuiTest : public CProjectWindowFixture
{
protected:
    void SetUp() override
    {
        // Another test of the program may have chosen a file already.
        Platform::ForgetFileDialogFolder();
        CProjectWindowFixture::SetUp();
    }

    // The folder each dialog opens in, as "<dialog>: <folder>", each cancelled.
    std::vector<std::string> FoldersShown(CRegistrationView& view)
    {
        const std::pair<const char*, std::function<void()>> dialogs[] = {
            {"File > Open", [&] { SendCommand(CommandId::FileOpen); }},
            {"Save Project As", [&] { SendCommand(CommandId::FileSaveAs); }},
            {"Open orientation", [&] { SendCommand(kOpenOrientation); }},
            {"Save orientation", [&] { SendCommand(kSaveOrientation); }},
            {"Capture image", [&] { SendCommand(kCaptureImage); }},
            {"Capture movie's Browse",
             [&] { ClickButton(*view.GetCaptureDialog(), CCaptureDialog::kBrowseId); }},
            {"File > New", [&] { SendCommand(CommandId::FileNew); }},
        };
        SendCommand(kCaptureMovie);
        PumpUiEvents([&] { return view.GetCaptureDialog()->IsShownOnScreen(); }, 2000);
        std::vector<std::string> shown;
        for (const auto& [name, open] : dialogs)
        {
            std::string folder = "no file dialog";
            CAnswerModal cancel(wxID_CANCEL,
                                [&](wxDialog& dialog)
                                {
                                    if (auto* files = wxDynamicCast(&dialog, wxFileDialog))
                                        folder = files->GetDirectory().utf8_string();
                                    // The new project's folder, which its edit shows when it opens.
                                    else if (auto* project = dynamic_cast<CNewProjectDialog*>(&dialog))
                                        folder = project->settings.folder;
                                });
            open();
            shown.push_back(std::string(name) + ": " + folder);
        }
        view.GetCaptureDialog()->Hide();
        return shown;
    }

    // The entries "<dialog>: <folder>" of FoldersShown for every dialog.
    static std::vector<std::string> AllIn(const std::string& folder)
    {
        std::vector<std::string> all;
        for (const char* name : {"File > Open", "Save Project As", "Open orientation", "Save orientation",
                                 "Capture image", "Capture movie's Browse", "File > New"})
            all.push_back(std::string(name) + ": " + folder);
        return all;
    }
};

} // namespace

TEST_F(FileDialogFolderGuiTest, DialogsOpenInTheProjectsFolderThenWhereAFileWasLastChosen)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(AllIn(m_folder.string()), FoldersShown(*view));

    // A picture saved into another folder: every dialog opens there next.
    const std::filesystem::path pictures = m_folder / "pictures";
    std::filesystem::create_directories(pictures);
    const std::string shot = (pictures / "shot.bmp").string();
    {
        CAnswerModal save(wxID_OK, [&](wxDialog& dialog) { ChooseInFileDialog(dialog, shot); });
        SendCommand(kCaptureImage);
        ASSERT_EQ(1, save.Seen());
    }
    ASSERT_TRUE(std::filesystem::exists(shot));
    std::vector<std::string> expected = AllIn(pictures.string());
    expected.back() = "File > New: " + m_folder.string();
    EXPECT_EQ(expected, FoldersShown(*view));
}
