// Files whose names are not UTF-8 text (n\xE9_tri.ply from a zip made on Windows) reach the program whole
// through File > Open's real dialog, the recent-file list and a drop on the main frame; a name the window
// system handed over with replacement marks is refused with that reason.
#include "AppTestFixture.h"
#include "common/ChooseStoredFile.h"

#include "frame/CMainFrame.h"
#include "frame/CTessorelApp.h"
#include "frame/CTessorelDocManager.h"
#include "views/CommandIds.h"

#include "platform/wx/ChosenFilePaths.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

#include <fstream>

namespace
{

class ForeignFileNameOpenGuiTest : public CAppTestFixture
{
protected:
    // Writes a one-triangle PLY file at path (any bytes).
    static void WriteTriangle(const std::string& path)
    {
        std::ofstream(path, std::ios::binary)
            << "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float "
               "z\n"
               "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n"
               "3 0 1 2\n";
    }

    // The paths of the open documents, byte for byte.
    std::vector<std::string> OpenFiles() const
    {
        std::vector<std::string> files;
        for (wxDocument* document : m_app->GetDocManager()->GetDocumentsVector())
            files.push_back(Platform::PathFromWx(document->GetFilename()));
        return files;
    }

    void CloseAll() const
    {
        m_app->GetDocManager()->CloseDocuments(true);
        DrainEvents();
    }
};

} // namespace

TEST_F(ForeignFileNameOpenGuiTest, FileOpenAndTheRecentFileListTakeANameInWindows1252)
{
    ASSERT_TRUE(Start());
    const std::string file = ScratchFile("n\xE9_tri.ply");
    WriteTriangle(file);
    {
        // The mesh filter follows the projects' one.
        CChooseStoredFile dialog(m_folder.string(), file, "n\xEF\xBF\xBD_tri.ply (invalid encoding)", 1);
        SendCommand(CommandId::FileOpen);
        PumpUiEvents([&] { return !OpenFiles().empty(); }, 10000);
        EXPECT_EQ(1, dialog.dialogs);
        EXPECT_TRUE(dialog.listed) << "the dialog's mesh filter hides the file";
    }
    EXPECT_EQ(std::vector<std::string>{file}, OpenFiles());
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());

    // The recent-file entry opens the same file again.
    CloseAll();
    ASSERT_TRUE(OpenFiles().empty());
    ASSERT_TRUE(IsMenuEnabled(CommandId::FileMruFirst));
    SendCommand(CommandId::FileMruFirst);
    PumpUiEvents([&] { return !OpenFiles().empty(); }, 10000);
    EXPECT_EQ(std::vector<std::string>{file}, OpenFiles());
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
}

TEST_F(ForeignFileNameOpenGuiTest, ADropTakesTheStoredNameAndRefusesAReplacedOne)
{
    ASSERT_TRUE(Start());
    const std::string file = ScratchFile("n\xE9_tri.ply");
    WriteTriangle(file);
    const struct
    {
        const char* name;
        std::string path;
        bool opens;
    } cases[] = {{"stored name", file, true},
                 {"replaced letters", ScratchFile("n\xEF\xBF\xBD_tri.ply"), false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_reporter.Clear();
        wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]{Platform::PathToWx(c.path)});
        m_app->GetMainFrame()->ProcessWindowEvent(drop);
        PumpUiEvents([&] { return !OpenFiles().empty() || !m_reporter.Texts().empty(); }, 10000);
        if (c.opens)
        {
            EXPECT_EQ(std::vector<std::string>{c.path}, OpenFiles());
            EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
        }
        else
        {
            EXPECT_TRUE(OpenFiles().empty());
            ASSERT_EQ(1u, m_reporter.Texts().size());
            EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("is not UTF-8 text"))
                << m_reporter.Texts()[0];
        }
        CloseAll();
    }
}
