// The project file in the real program: a project that another copy of the program has open comes up
// read-only with a message saying so (and the other copy keeps writing it); and closing a project through
// File > Close when the panes' landmarks cannot be written asks first - Return keeps the project open with
// its edits, leaving the program asks the same, and Yes closes it and discards them.
#include "ProjectWindowFixture.h"

#include "common/ProjectHolder.h"
#include "common/ScatteredLandmarks.h"
#include "common/WatchingReporter.h"
#include "platform/wx/WxPlatform.h"

#include <wx/uiaction.h>


#include <signal.h>
#include <sys/resource.h>

namespace
{

std::string ReadFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// Until the guard ends, the project file may not grow past its present size (as on a full disk).
class CNoRoomToGrow
{
public:
    explicit CNoRoomToGrow(const std::string& path)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previous = signal(SIGXFSZ, SIG_IGN);
        m_limited = m_saved;
        m_limited.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(path));
        setrlimit(RLIMIT_FSIZE, &m_limited);
    }
    // Runs call with room (a screenshot), then takes it away again.
    void WithRoom(const std::function<void()>& call)
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        call();
        setrlimit(RLIMIT_FSIZE, &m_limited);
    }
    ~CNoRoomToGrow()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_previous);
    }

private:
    rlimit m_saved{};
    rlimit m_limited{};
    void (*m_previous)(int) = nullptr;
};

class ProjectFileGuiTest : public CProjectWindowFixture
{
};

} // namespace

TEST_F(ProjectFileGuiTest, ProjectOpenInAnotherCopyOpensReadOnlyAndSaysSo)
{
    auto other = std::make_unique<CProjectHolder>(m_path);
    ASSERT_TRUE(other->HasUpdateAccess()) << other->Opened();
    m_reporter.Clear();
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ("The project " + m_path +
                  " is open in another window of Tessorel. It is opened here read-only: changes will not be saved.",
              texts[0]);
    EXPECT_TRUE(view->GetRegistrationDocument()->IsReadOnly());
    EXPECT_FALSE(IsMenuEnabled(wxID_SAVE)) << "Save is offered on a project this copy may not write";
    PumpUiEvents([] { return false; }, 200);
    std::cout << "Title of the second copy: " << m_app->GetMainFrame()->GetTitle().utf8_string() << std::endl;
    Screenshot("project-open-in-another-copy");
    // The other copy goes on writing; this one reads what it wrote once it has closed the project.
    EXPECT_EQ("stored", other->Store("skull", 4));
    EXPECT_EQ(0, other->End());
    other.reset();

    // The other way round: this copy has it for update, a copy started now gets it read-only.
    ASSERT_TRUE(m_app->GetDocManager()->CloseDocuments());
    m_reporter.Clear();
    view = Open();
    ASSERT_NE(nullptr, view);
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts()[0];
    EXPECT_FALSE(view->GetRegistrationDocument()->IsReadOnly());
    LoadInto(*view, "skull", kLoadIntoA);
    EXPECT_EQ(4.0f, view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks().GetPoint(0).position.x);
    CProjectHolder late(m_path);
    EXPECT_EQ(0u, late.Opened().find("read-only The project " + m_path + " is open in another window"))
        << late.Opened();
}

TEST_F(ProjectFileGuiTest, CloseWithLandmarksThatCannotBeWrittenAsksAndReturnKeepsTheProject)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "skull", kLoadIntoA);
    CLandmarkData& landmarks = view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    // 300 new points in no order: far more than the landmark record's room.
    AddScatteredPoints(landmarks);
    const int points = landmarks.GetNumberOfPoints();
    const std::string before = ReadFile(m_path);
    CNoRoomToGrow full(m_path);

    // File > Close from the menu; the question comes up as the program's own box and Return answers it.
    Platform::InstallWxPlatform();
    CWatchingReporter watching(*Platform::GetReporter());
    Platform::SetReporter(&watching);
    {
        CReturnPresser presser(watching, *m_app->GetMainFrame(),
                               [&full] {
                                   full.WithRoom(
                                       [] { SaveScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()), "close-question"); });
                               });
        ChooseFileClose();
        PumpUiEvents([&] { return !watching.answers.empty(); }, 5000);
        PumpUiEvents([] { return false; }, 300);
    }
    Platform::SetReporter(&m_reporter);
    ASSERT_EQ(1u, watching.texts.size());
    EXPECT_EQ(0u, watching.texts[0].find("The landmarks of pane A could not be written into the project.\r\n\r\n"
                                         "Writing"))
        << watching.texts[0];
    EXPECT_NE(std::string::npos, watching.texts[0].find("largest size")) << "the reason: " << watching.texts[0];
    EXPECT_NE(std::string::npos, watching.texts[0].find("Close the project anyway and discard the unsaved "
                                                        "landmarks of pane A?"))
        << watching.texts[0];
    ASSERT_EQ(1u, watching.answers.size());
    EXPECT_EQ(Platform::MessageAnswer::No, watching.answers[0]) << "Return chose the default button";
    ASSERT_EQ(1u, OpenDocuments()) << "the project closed";
    EXPECT_EQ(points, landmarks.GetNumberOfPoints()) << "the pane lost its edits";
    EXPECT_TRUE(before == ReadFile(m_path)) << "the project file changed";

    // Leaving the program asks the same; its default answer keeps the program and the project open.
    m_reporter.Clear();
    m_app->GetMainFrame()->Close();
    PumpUiEvents([] { return false; }, 200);
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("Close the project anyway")) << m_reporter.Texts()[0];
    ASSERT_NE(nullptr, m_app->GetMainFrame());
    EXPECT_EQ(1u, OpenDocuments());
    EXPECT_EQ(points, landmarks.GetNumberOfPoints()) << "the pane lost its edits";

    // Closing again, answered Yes: the project closes and the edits are discarded, the file as it was.
    m_reporter.Clear();
    m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    SendCommand(wxID_CLOSE);
    PumpUiEvents([this] { return OpenDocuments() == 0; }, 3000);
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("pane A")) << m_reporter.Texts()[0];
    EXPECT_EQ(0u, OpenDocuments());
    EXPECT_TRUE(before == ReadFile(m_path)) << "the project file changed";
}
