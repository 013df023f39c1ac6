// Project > Export over a study with a few damaged landmark records: one message before the dialog names
// the specimens whose landmarks cannot be read and says what the export does with them.
#include "ProjectWindowFixture.h"

namespace
{

class ExportUnreadableLandmarksGuiTest : public CProjectWindowFixture
{
protected:
    // Eight specimens "s0".."s7" with one landmark each; the landmark records of s2, s4 and s6 damaged.
    void MakeProject() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Study", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        for (int i = 0; i < 8; ++i)
            ImportSpecimen(database, "s" + std::to_string(i), kOctahedron, OnePoint(1));
        for (const char* name : {"s2", "s4", "s6"})
        {
            const int corr = database.GetCorrespondenceItem(database.FindItem(name, 0, false), false);
            ASSERT_NE(0, corr);
            Toolbox::CMemoryFile damaged;
            Fill(damaged, "no landmark data");
            ASSERT_TRUE(database.SetFileData(corr, damaged));
        }
        ASSERT_TRUE(database.UpdateFile());
    }
};

} // namespace

TEST_F(ExportUnreadableLandmarksGuiTest, OneMessageNamesTheSpecimensWhoseLandmarksCannotBeRead)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    std::vector<std::string> all;
    for (int i = 0; i < 8; ++i)
        all.push_back("s" + std::to_string(i));
    SelectItems(*view, all);
    bool shown = false;
    m_app->CallAfter(
        [&]()
        {
            PumpUiEvents([] { return ModalExportDialog() != nullptr; }, 20000);
            CExportDialog* dialog = ModalExportDialog();
            shown = dialog != nullptr;
            if (dialog)
                ClickButton(*dialog, wxID_CANCEL);
        });
    SendCommand(kExport);
    PumpUiEvents([&] { return shown && ModalExportDialog() == nullptr && !view->IsBusy(); }, 30000);
    EXPECT_TRUE(shown) << "the dialog opens after the message";
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(1u, texts.size()) << testing::PrintToString(texts);
    EXPECT_NE(
        std::string::npos,
        texts[0].find("The landmarks of 3 specimens cannot be read (the stored landmark data is damaged or "
                      "written by a newer version): \"s2\", \"s4\" and \"s6\"."))
        << texts[0];
    EXPECT_NE(std::string::npos, texts[0].find("offers to leave them out")) << texts[0];
}
