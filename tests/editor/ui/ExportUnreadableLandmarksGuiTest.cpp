// Project > Export over a study with a few damaged landmark records: one message before the dialog names
// the specimens whose landmarks cannot be read and says what the export does with them.
#include "ProjectWindowFixture.h"

#include "common/WatchingReporter.h"
#include "platform/wx/WxPlatform.h"

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <functional>

namespace
{

// Notes the system's message box while it is open and lets it show: the toolkit's box is no window of the
// program's list, so it is seen as its modal loop starts.
class CBoxWatcher : public wxModalDialogHook
{
public:
    CBoxWatcher() { Register(); }
    ~CBoxWatcher() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = wxDynamicCast(dialog, wxMessageDialog))
            m_open = box;
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog == m_open)
            m_open = nullptr;
    }
    const wxMessageDialog* Open() const { return m_open; }

private:
    wxMessageDialog* m_open = nullptr;
};

// Polls the program's top-level windows for the Export dialog running its modal loop and acts on it once.
class CExportCanceller : public wxTimer
{
public:
    explicit CExportCanceller(std::function<void(CExportDialog&)> act) : m_act(std::move(act)) { Start(50); }
    void Notify() override
    {
        CExportDialog* dialog = ModalExportDialog();
        if (dialog == nullptr || !dialog->IsShownOnScreen())
            return;
        Stop();
        dialog->Raise();
        m_act(*dialog);
    }

private:
    std::function<void(CExportDialog&)> m_act;
};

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

// Project > Export... chosen from the menu with the keys: the program's own warning box comes up once,
// naming the three specimens and what the export does with them; Return dismisses it, and only then the
// Export dialog opens (cancelled here).
TEST_F(ExportUnreadableLandmarksGuiTest, OneMessageNamesTheSpecimensWhoseLandmarksCannotBeRead)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    std::vector<std::string> all;
    for (int i = 0; i < 8; ++i)
        all.push_back("s" + std::to_string(i));
    SelectItems(*view, all);
    Platform::InstallWxPlatform();
    CWatchingReporter watching(*Platform::GetReporter());
    Platform::SetReporter(&watching);
    std::vector<std::string> boxes;
    bool dialogShown = false;
    bool boxOpenWithDialog = false;
    {
        CBoxWatcher watcher;
        CExportCanceller canceller(
            [&](CExportDialog& dialog)
            {
                dialogShown = true;
                boxOpenWithDialog = watcher.Open() != nullptr;
                ClickButton(dialog, wxID_CANCEL);
            });
        CReturnPresser presser(
            watching, *m_app->GetMainFrame(),
            [&]
            {
                // The box is up: its text as the user reads it.
                if (const wxMessageDialog* box = watcher.Open())
                    boxes.push_back(box->GetMessage().utf8_string());
                Screenshot("export-unreadable-landmarks-box");
            },
            true);
        ChooseFromMenu('P', kExport);
        PumpUiEvents([&] { return dialogShown && ModalExportDialog() == nullptr && !view->IsBusy(); }, 30000);
    }
    Platform::SetReporter(&m_reporter);
    EXPECT_TRUE(dialogShown) << "the dialog opens after the box";
    EXPECT_FALSE(boxOpenWithDialog) << "the box was dismissed before the dialog opened";
    ASSERT_EQ(1u, watching.texts.size()) << testing::PrintToString(watching.texts);
    ASSERT_EQ(1u, boxes.size()) << "one box was seen on the screen";
    EXPECT_EQ(watching.texts[0], boxes[0]);
    EXPECT_NE(
        std::string::npos,
        boxes[0].find("The landmarks of 3 specimens cannot be read (the stored landmark data is damaged or "
                      "written by a newer version): \"s2\", \"s4\" and \"s6\"."))
        << boxes[0];
    EXPECT_NE(std::string::npos, boxes[0].find("offers to leave them out")) << boxes[0];
    ASSERT_EQ(1u, watching.answers.size());
    EXPECT_EQ(Platform::MessageAnswer::Ok, watching.answers[0]) << "Return dismissed the box";
}
