// A file whose name is not UTF-8 (né_name.dta saved by Windows into a zip) chosen in the real Import
// dialog: the dialog's own filter lists it by its extension, the dialog hands back its real name, and the
// import names its rows through the conversion labels take, with the note.
#include "ProjectWindowFixture.h"

#include "common/ChooseStoredFile.h"

namespace
{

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
        CChooseStoredFile dialog(folder, file, "n\xEF\xBF\xBD_name.dta (invalid encoding)");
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
