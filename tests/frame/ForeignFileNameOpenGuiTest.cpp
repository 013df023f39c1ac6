// Files whose names are not UTF-8 text (n\xE9_tri.ply from a zip made on Windows) reach the program whole
// through File > Open's real dialog, the recent-file list and a drop on the main frame; a name the window
// system handed over with replacement marks is refused with that reason. A project so named shows its name
// as labels are read (Windows-1252) in its tab, the window title, the recent-file list and Save As.
#include "AppTestFixture.h"
#include "common/ChooseStoredFile.h"

#include "frame/CMainFrame.h"
#include "frame/CTessorelApp.h"
#include "frame/CTessorelDocManager.h"
#include "project/CModelDatabase.h"
#include "views/CommandIds.h"

#include "platform/wx/ChosenFilePaths.h"

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>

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

    // The menu bar the user sees: the active child frame's own, else the main frame's; its entries
    // updated as when a menu opens.
    wxMenuBar& ShownMenuBar() const
    {
        wxMenuBar* bar = m_app->GetMainFrame()->GetMenuBar();
        if (wxMDIChildFrame* child = m_app->GetMainFrame()->GetActiveChild();
            child != nullptr && child->GetMenuBar() != nullptr)
            bar = child->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            bar->GetMenu(i)->UpdateUI(m_app->GetMainFrame());
        return *bar;
    }

    // The texts of the main frame's tabs, as the toolkit's notebook shows them (UTF-8).
    std::vector<std::string> TabTexts() const
    {
        using Platform::Chooser::FindCall;
        const auto count = FindCall<int (*)(void*)>("gtk_notebook_get_n_pages");
        const auto page = FindCall<void* (*)(void*, int)>("gtk_notebook_get_nth_page");
        const auto text = FindCall<const char* (*)(void*, void*)>("gtk_notebook_get_tab_label_text");
        std::vector<std::string> texts;
        void* notebook = m_app->GetMainFrame()->GetClientWindow()->GetHandle();
        for (int i = 0; count != nullptr && page != nullptr && text != nullptr && i < count(notebook); ++i)
        {
            const char* label = text(notebook, page(notebook, i));
            texts.push_back(label != nullptr ? label : "");
        }
        return texts;
    }

    // The menu entry chosen as a click chooses it: the toolkit's activate signal on its widget.
    void Choose(wxMenuItem& entry) const
    {
        ASSERT_TRUE(entry.IsEnabled()) << entry.GetItemLabelText();
        const auto activate = Platform::Chooser::FindCall<void (*)(void*)>("gtk_menu_item_activate");
        ASSERT_NE(nullptr, activate);
        activate(entry.GetMenuItem());
    }
};

// Reads the name the next real file dialog proposes, in the system's chooser's own name field, and cancels.
class CProposedName : public wxModalDialogHook
{
public:
    CProposedName() { Register(); }
    ~CProposedName() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* chooser = wxDynamicCast(dialog, wxFileDialog);
        const auto currentName =
            Platform::Chooser::FindCall<char* (*)(void*)>("gtk_file_chooser_get_current_name");
        const auto release = Platform::Chooser::FindCall<void (*)(void*)>("g_free");
        if (chooser != nullptr && currentName != nullptr && release != nullptr)
            if (char* name = currentName(chooser->GetHandle()))
            {
                proposed = name;
                release(name);
            }
        ++dialogs;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

    std::string proposed;
    int dialogs = 0;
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

// A project file named n\xE9_study.tess in Windows-1252, opened through the real File menu: its tab, the
// window title, the recent-file entry and the name Save As proposes read "n\u00e9_study" as a label of the
// same bytes reads, and the recent entry, chosen in the menu, opens the file by its bytes.
TEST_F(ForeignFileNameOpenGuiTest, AProjectNamedInWindows1252ShowsItsNameAsLabelsAreRead)
{
    ASSERT_TRUE(Start());
    const std::string file = ScratchFile("n\xE9_study.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Study", file));
    const wxString shown = wxString::FromUTF8("n\xC3\xA9_study.tess");
    {
        CChooseStoredFile dialog(m_folder.string(), file, "n\xEF\xBF\xBD_study.tess (invalid encoding)");
        wxMenuItem* open = ShownMenuBar().FindItem(CommandId::FileOpen);
        ASSERT_NE(nullptr, open);
        Choose(*open);
        PumpUiEvents([&] { return !OpenFiles().empty(); }, 10000);
        EXPECT_EQ(1, dialog.dialogs);
    }
    ASSERT_EQ(std::vector<std::string>{file}, OpenFiles());
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    PumpUiEvents([&] { return m_app->GetMainFrame()->GetTitle() == "Tessorel - " + shown; }, 5000);
    EXPECT_EQ("Tessorel - " + shown, m_app->GetMainFrame()->GetTitle());
    EXPECT_EQ(std::vector<std::string>{shown.utf8_string()}, TabTexts());
    wxMenuItem* recent = ShownMenuBar().FindItem(CommandId::FileMruFirst);
    ASSERT_NE(nullptr, recent);
    EXPECT_EQ("&1 " + shown, recent->GetItemLabel());
    Screenshot(*m_app->GetMainFrame(), "project-named-in-windows-1252");
    {
        CProposedName saveAs;
        wxMenuItem* entry = ShownMenuBar().FindItem(CommandId::FileSaveAs);
        ASSERT_NE(nullptr, entry);
        Choose(*entry);
        PumpUiEvents([&] { return saveAs.dialogs > 0; }, 10000);
        EXPECT_EQ("n\xC3\xA9_study copy.tess", saveAs.proposed);
    }

    // The recent entry, chosen in the menu, opens the file of those bytes again.
    CloseAll();
    ASSERT_TRUE(OpenFiles().empty());
    recent = ShownMenuBar().FindItem(CommandId::FileMruFirst);
    ASSERT_NE(nullptr, recent);
    EXPECT_EQ("&1 " + shown, recent->GetItemLabel());
    Choose(*recent);
    PumpUiEvents([&] { return !OpenFiles().empty(); }, 10000);
    EXPECT_EQ(std::vector<std::string>{file}, OpenFiles());
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
}
