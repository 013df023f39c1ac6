// The panes' landmarks and the project file in the real program: a store that fails on a full disk stops
// the task that needed it (chosen from the tree's menu by a right click and its key) and the pane keeps
// its new points until a later save writes them; and the question that offers to delete landmark data
// that cannot be read answers No to the Return key.
#include "ProjectWindowFixture.h"

#include "common/ModalDialogActor.h"
#include "common/ScatteredLandmarks.h"
#include "common/WatchingReporter.h"
#include "platform/wx/WxPlatform.h"

#include <wx/timer.h>
#include <wx/uiaction.h>


#include <signal.h>
#include <sys/resource.h>

namespace
{

// The landmark data stored for the model in the project file at path, read as another program would.
std::string StoredLandmarks(const std::string& path, const std::string& model)
{
    CModelDatabase database;
    std::string message;
    if (!database.Open(path, Toolbox::CGenericFile::kAccessRead, message))
        return "<no project>";
    const int child = database.GetCorrespondenceItem(database.FindItem(model, 0, false), false);
    Toolbox::CMemoryFile data;
    if (child == 0 || !database.GetFileData(child, data))
        return "<unreadable>";
    return std::string(reinterpret_cast<const char*>(data.GetBuffer()), data.GetSize());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// Inside the popup menu's own loop: once the menu has opened, presses the key of its Export entry.
class CMenuKey : public wxTimer
{
public:
    CMenuKey(const bool& opened, int key) : m_opened(opened), m_key(key) { Start(50); }

    void Notify() override
    {
        if (!m_opened || ++m_ticks < 3)
            return;
        Stop();
        wxUIActionSimulator keys;
        keys.Char(m_key);
    }

private:
    const bool& m_opened;
    int m_key;
    int m_ticks = 0;
};

class LandmarkStoreGuiTest : public CProjectWindowFixture
{
};

class CorruptLandmarksGuiTest : public CProjectWindowFixture
{
protected:
    // Skulls, with landmark data of the skull that cannot be read.
    void MakeProject() override
    {
        MakeSkulls(m_path);
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        // The first half of a landmark stream: its mark and version read, the rest is cut off.
        Toolbox::CMemoryFile whole;
        ASSERT_TRUE(OnePoint(1).Write(whole));
        m_damaged.assign(reinterpret_cast<const char*>(whole.GetBuffer()), whole.Tell() / 2);
        Toolbox::CMemoryFile damaged;
        Fill(damaged, m_damaged);
        ASSERT_TRUE(database.SetFileData(
            database.GetCorrespondenceItem(database.FindItem("skull", 0, false), false), damaged));
    }

    std::string m_damaged;
};

} // namespace

TEST_F(LandmarkStoreGuiTest, FailedStoreStopsTheExportAndThePaneKeepsItsPoints)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "skull", kLoadIntoA);
    CLandmarkData& landmarks = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    ASSERT_EQ(1, landmarks.GetNumberOfPoints());
    // 300 new points in no order: far more than the landmark record's room.
    AddScatteredPoints(landmarks);
    const int points = landmarks.GetNumberOfPoints();
    ASSERT_EQ(301, points);
    const std::string before = ReadFile(m_path);
    const std::string storedBefore = StoredLandmarks(m_path, "skull");

    CDatabaseTreeView& tree = Tree(*view);
    const wxTreeItemId skull = tree.FindTreeItem(tree.GetDatabase()->FindItem("skull", 0, false));
    wxRect label;
    ASSERT_TRUE(tree.GetBoundingRect(skull, label, true));
    bool opened = false;
    const auto onOpen = [&](wxMenuEvent& event)
    {
        event.Skip();
        opened = opened || event.GetMenu() != nullptr;
    };
    tree.Bind(wxEVT_MENU_OPEN, onOpen);
    m_app->GetMainFrame()->Raise();
    PumpUiEvents([] { return false; }, 100);
    m_reporter.Clear();
    bool dialogShown = false;
    {
        // The project file may not grow (the system refuses, as on a full disk).
        rlimit saved{};
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = static_cast<rlim_t>(before.size());
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
        CModalDialogActor cancel(
            [&](wxDialog& dialog)
            {
                dialogShown = true;
                dialog.EndModal(wxID_CANCEL);
            });
        CMenuKey chooser(opened, 'e');
        wxUIActionSimulator mouse;
        mouse.MouseMove(tree.ClientToScreen(label.GetPosition() + label.GetSize() / 2));
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        PumpUiEvents([&] { return opened && !m_reporter.Texts().empty(); }, 5000);
        PumpUiEvents([] { return false; }, 300);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
    }
    tree.Unbind(wxEVT_MENU_OPEN, onOpen);
    ASSERT_TRUE(opened) << "the right click opened no menu";

    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(0u, texts[0].find("The landmarks of pane A could not be written into the project.")) << texts[0];
    EXPECT_NE(std::string::npos, texts[0].find("failed")) << "the reason: " << texts[0];
    EXPECT_NE(std::string::npos, texts[0].find("The export did not run. The panes keep their edits."))
        << texts[0];
    EXPECT_EQ("The export did not run: the landmarks of pane A could not be written.", view->GetStatusText());
    EXPECT_FALSE(dialogShown) << "the export went on without the new landmarks";
    EXPECT_FALSE(view->IsBusy());
    EXPECT_EQ(points, landmarks.GetNumberOfPoints()) << "the pane lost its new points";
    EXPECT_TRUE(before == ReadFile(m_path)) << "the project file changed";
    PanePicture(*view->GetPaneA(), "landmarks-kept-after-failed-store");

    // With room again, Save writes them.
    SendCommand(wxID_SAVE);
    const std::string storedAfter = StoredLandmarks(m_path, "skull");
    EXPECT_NE(storedBefore, storedAfter);
    CLandmarkData reread;
    Toolbox::CMemoryFile stream;
    stream.Assign(storedAfter.data(), static_cast<unsigned>(storedAfter.size()));
    stream.Seek(0, Toolbox::CGenericFile::kSeekSet);
    bool newer = false;
    ASSERT_TRUE(reread.Read(stream, newer));
    EXPECT_EQ(points, reread.GetNumberOfPoints());
}

TEST_F(CorruptLandmarksGuiTest, ReturnOnTheDeleteQuestionKeepsTheStoredLandmarks)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    Platform::InstallWxPlatform();
    CWatchingReporter watching(*Platform::GetReporter());
    Platform::SetReporter(&watching);
    {
        CReturnPresser presser(watching, *m_app->GetMainFrame(),
                               [] { SaveScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()), "corrupt-landmarks"); });
        LoadInto(*view, "skull", kLoadIntoA);
        PumpUiEvents([&] { return !watching.answers.empty(); }, 5000);
    }
    Platform::SetReporter(&m_reporter);
    ASSERT_EQ(1u, watching.texts.size()) << watching.texts.back();
    EXPECT_NE(std::string::npos, watching.texts[0].find("permanently delete the corrupt landmark data"))
        << watching.texts[0];
    ASSERT_EQ(1u, watching.answers.size());
    EXPECT_EQ(Platform::MessageAnswer::No, watching.answers[0]) << "Return chose the default button";
    // Saving writes nothing over the stored data.
    SendCommand(wxID_SAVE);
    EXPECT_TRUE(m_damaged == StoredLandmarks(m_path, "skull")) << "the stored landmark data changed";
}
