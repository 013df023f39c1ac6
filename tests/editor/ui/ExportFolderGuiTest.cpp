// Project > Export writes only where the user chose: a folder picked with Browse whose name is not UTF-8
// (Windows-1252, from a zip made on Windows) is kept whole, an empty folder is refused with words, and
// the closing words name the folder written.
#include "ProjectWindowFixture.h"

#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/ToolkitChooserCalls.h"

#include <wx/dirdlg.h>
#include <wx/modalhook.h>

namespace
{

// Chooses the folder path (any bytes) in the next real folder dialog: the system's chooser is shown its
// parent, the folder is selected once the chooser lists it, and the dialog is answered OK.
class CChooseStoredFolder : public wxModalDialogHook
{
public:
    CChooseStoredFolder(std::string parent, std::string path)
        : m_parent(std::move(parent)), m_path(std::move(path))
    {
        Register();
    }
    ~CChooseStoredFolder() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        using Platform::Chooser::FindCall;
        auto* chooser = wxDynamicCast(dialog, wxDirDialog);
        if (chooser == nullptr)
            return wxID_NONE;
        ++dialogs;
        void* widget = chooser->GetHandle();
        const auto setFolder = FindCall<int (*)(void*, const char*)>("gtk_file_chooser_set_current_folder");
        const auto select = FindCall<int (*)(void*, const char*)>("gtk_file_chooser_select_filename");
        if (!setFolder || !select)
            return wxID_CANCEL;
        setFolder(widget, m_parent.c_str());
        // The chooser reads the folder in its own time; the folder is chosen once it is listed.
        PumpUiEvents(
            [&]
            {
                select(widget, m_path.c_str());
                return Platform::GetChosenFolder(*chooser) == m_path;
            },
            5000);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

    int dialogs = 0;

private:
    std::string m_parent;
    std::string m_path;
};

using ExportFolderGuiTest = CProjectWindowFixture;

} // namespace

TEST_F(ExportFolderGuiTest, BrowseKeepsAFolderNamedInWindows1252AndEmptyIsRefused)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    Select(*view, "skull");
    const std::string out = (m_folder / "r\xE9sultats").string(); // "résultats" in Windows-1252
    std::filesystem::create_directories(out);
    CChooseStoredFolder browse(m_folder.string(), out);
    std::string browsed;
    bool refusedKeptOpen = false;
    m_app->CallAfter(
        [&]()
        {
            CExportDialog* dialog = ModalExportDialog();
            ASSERT_NE(nullptr, dialog);
            auto* formats = static_cast<wxListBox*>(dialog->FindWindow(CExportDialog::kFormatsId));
            formats->SetSelection(formats->FindString("(*.ply)   PLY Models"));
            wxCommandEvent changed(wxEVT_LISTBOX, CExportDialog::kFormatsId);
            changed.SetEventObject(formats);
            dialog->ProcessWindowEvent(changed);
            auto* field = static_cast<wxTextCtrl*>(dialog->FindWindow(CExportDialog::kFolderId));
            // No folder: refused with words, the dialog stays.
            field->SetValue("");
            ClickButton(*dialog, wxID_OK);
            refusedKeptOpen = ModalExportDialog() == dialog;
            ClickButton(*dialog, CExportDialog::kBrowseId);
            PumpUiEvents([&] { return !field->GetValue().empty(); }, 5000);
            browsed = Platform::PathFromWx(field->GetValue());
            Screenshot(*dialog, "export-folder-windows-1252");
            ClickButton(*dialog, wxID_OK);
        });
    SendCommand(kExport);
    PumpUiEvents([&] { return ModalExportDialog() == nullptr && !view->IsBusy(); }, 20000);
    EXPECT_EQ(1, browse.dialogs);
    EXPECT_TRUE(refusedKeptOpen);
    EXPECT_EQ(out, browsed);
    EXPECT_TRUE(std::filesystem::exists(out + "/skull.ply"));
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(2u, texts.size()) << testing::PrintToString(texts);
    EXPECT_NE(std::string::npos, texts[0].find("No folder was given to export into: nothing was written."))
        << texts[0];
    EXPECT_NE(std::string::npos, texts[1].find("written into " + (m_folder / "r\xC3\xA9sultats/").string()))
        << texts[1];
}
