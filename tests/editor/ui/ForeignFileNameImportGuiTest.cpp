// A file whose name is not UTF-8 (né_name.dta saved by Windows into a zip) chosen in the real Import
// dialog: the dialog's own filter lists it by its extension, the dialog hands back its real name, and the
// import names its rows through the conversion labels take, with the note.
#include "ProjectWindowFixture.h"

#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/ToolkitChooserCalls.h"

#include <wx/filedlg.h>
#include <wx/modalhook.h>

namespace
{

using Platform::Chooser::CFilterInfo;
using Platform::Chooser::CList;
using Platform::Chooser::FindCall;

// Chooses path in the Import dialog; notes whether the dialog's first filter lets the file show, by its
// name on disk and its name as the dialog shows it.
class CChooseForeignFile : public wxModalDialogHook
{
public:
    CChooseForeignFile(std::string folder, std::string path) : m_folder(std::move(folder)), m_path(std::move(path))
    {
        Register();
    }
    ~CChooseForeignFile() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* chooser = wxDynamicCast(dialog, wxFileDialog);
        if (chooser == nullptr)
            return wxID_CANCEL;
        void* widget = chooser->GetHandle();
        const auto listFilters = FindCall<CList* (*)(void*)>("gtk_file_chooser_list_filters");
        const auto filter = FindCall<int (*)(void*, const CFilterInfo*)>("gtk_file_filter_filter");
        const auto setFolder = FindCall<int (*)(void*, const char*)>("gtk_file_chooser_set_current_folder");
        const auto select = FindCall<int (*)(void*, const char*)>("gtk_file_chooser_select_filename");
        if (!listFilters || !filter || !setFolder || !select)
            return wxID_CANCEL;
        if (CList* filters = listFilters(widget); filters != nullptr)
        {
            const CFilterInfo shown{Platform::Chooser::kFilterFilename | Platform::Chooser::kFilterDisplayName, m_path.c_str(), nullptr, "n\xEF\xBF\xBD_name.dta (invalid encoding)",
                                    nullptr};
            listed = filter(filters->data, &shown) != 0;
        }
        setFolder(widget, m_folder.c_str());
        // The chooser reads the folder in its own time; the file is chosen once it is listed.
        PumpUiEvents(
            [&]
            {
                select(widget, m_path.c_str());
                return !Platform::GetChosenPaths(*chooser).empty();
            },
            5000);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

    bool listed = false;

private:
    std::string m_folder;
    std::string m_path;
};

class ForeignFileNameImportGuiTest : public CProjectWindowFixture
{
};

} // namespace

TEST_F(ForeignFileNameImportGuiTest, AFileNamedInWindows1252ImportsThroughTheImportDialog)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    const std::string folder = m_folder.string();
    const std::string file = folder + "/n\xE9_name.dta";
    std::ofstream(file, std::ios::binary) << "1 2 6 0 Dim=3\n1 0 0 0 1 0\n2 0 0 0 2 0\n";
    bool listed = false;
    {
        CChooseForeignFile dialog(folder, file);
        CDatabaseTreeView& tree = Tree(*view);
        tree.UnselectAll();
        ASSERT_TRUE(IsMenuEnabled(kImport));
        SendCommand(kImport);
        PumpUiEvents([&] { return !tree.AreWorkersRunning() && !view->IsBusy(); }, 20000);
        listed = dialog.listed;
    }
    EXPECT_TRUE(listed) << "the dialog's filter hides the file";
    const CModelDatabase& database = *Tree(*view).GetDatabase();
    EXPECT_NE(0, database.FindItem("n\xC3\xA9_name 1", 0, false));
    EXPECT_NE(0, database.FindItem("n\xC3\xA9_name 2", 0, false));
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(1u, texts.size()) << testing::PrintToString(texts);
    EXPECT_NE(std::string::npos, texts[0].find("The file's name is not UTF-8 text")) << texts[0];
    EXPECT_EQ(std::string::npos, texts[0].find("No file name")) << texts[0];
}
