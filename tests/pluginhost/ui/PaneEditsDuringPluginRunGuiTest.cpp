// Landmarks placed in pane A with real Shift-clicks while a plug-in operation runs in the real program:
// they are stored when it ends, whether it wrote nothing back or wrote the same specimen (then the user
// keeps them or takes the operation's landmarks, and the closing box says what the project holds); an
// operation the user leaves, closing the program, keeps none of its results in the project; and one whose
// plug-in ignores Cancel is said to have gone on.
#include "editor/ui/TransferProjectFixture.h"

#include "common/ClickWindow.h"
#include "common/LoadedPluginExport.h"
#include "common/ChoosePluginAtlas.h"
#include "common/ModalDialogActor.h"
#include "morphometrics/AtlasScene.h"
#include "views/CQuorlCommonView.h"

namespace
{
constexpr const char* kPlugin = "SlowResultsPlugin.so";
// The debug plug-in's entries: its information first, then its operations 0, 1 and 2.
constexpr int kStoreTwentyResults = 20001;
constexpr int kMoveLandmarkOne = 20002;
constexpr int kHoldUntilReleased = 20003;
constexpr int kIgnoreStop = 20004;

// Notes what the progress strip shows while the question about pane A's landmarks is open, and passes
// every message on to the recording reporter.
class CStripAtQuestion : public Platform::CReporterInterface
{
public:
    CStripAtQuestion(Platform::CReporterInterface& next, CQuorlCommonView& view) : m_next(next), m_view(view) {}
    Platform::MessageAnswer Show(const Platform::CMessage& message) override
    {
        if (message.text.starts_with("The landmarks of \"s1.ply\" were changed"))
        {
            const wxWindow* cancel = m_view.GetViewPanel()->FindWindow(CQuorlCommonView::kCancelButtonId);
            cancelEnabled = cancel != nullptr && cancel->IsEnabled();
            timeLeft = m_view.GetProgressDisplay().text;
        }
        return m_next.Show(message);
    }
    bool NeedsUiThread() const override { return m_next.NeedsUiThread(); }

    bool cancelEnabled = false;
    std::string timeLeft;

private:
    Platform::CReporterInterface& m_next;
    CQuorlCommonView& m_view;
};

// The program started with the slow test plug-in as its debug plug-in, on the project "Spheres": the
// atlas "atlas.ply" and the specimen "s1.ply" paired with it, six landmark points each.
class PaneEditsDuringPluginRunGuiTest : public CTransferProjectFixture
{
protected:
    PaneEditsDuringPluginRunGuiTest() : CTransferProjectFixture(kPlugin) {}

    std::string ProjectTitle() const override { return "Spheres"; }

    void FillProject(CModelDatabase& database) override
    {
        std::vector<CMeshBlend::CMeshData> specimens(2);
        AtlasScene::MakeSphereSpecimen(specimens[0], "atlas.ply", [](const auto& p) { return p; });
        AtlasScene::MakeSphereSpecimen(specimens[1], "s1.ply", [](const auto& p) { return p; });
        AtlasScene::MirrorPairs(specimens[1].GetLandmarks(), specimens[0].GetLandmarks());
        for (CMeshBlend::CMeshData& specimen : specimens)
            StoreSpecimen(database, specimen.GetLandmarks().GetModelName(), specimen.GetMesh(),
                          specimen.GetLandmarks());
    }

    template <typename Function> Function Export(const char* name)
    {
        return LoadedPluginExport<Function>(m_app->GetPlugins(), kPlugin, name);
    }

    // Starts the operation on the atlas and s1 as the user does (atlas.ply chosen as the atlas in the
    // plug-in's dialog, which cannot tell the two apart once s1 holds more points, and confirmed) and waits
    // until it runs.
    void StartOperation(int command)
    {
        SelectItems(*m_view, {"atlas.ply", "s1.ply"});
        CModalDialogActor confirm([](wxDialog& dialog) { ChoosePluginAtlas(dialog, "atlas.ply"); });
        SendCommand(command);
        PumpUiEvents([&] { return m_view->GetStatusText().starts_with("Running "); }, 5000);
        ASSERT_TRUE(m_view->IsBusy());
    }

    // A Shift-click of the real mouse on pane A, off the landmark in the middle of its sphere: the
    // place-th of three places apart.
    void ShiftClickPaneA(int place)
    {
        CMeshDataRegistrationWindow& pane = *m_view->GetPaneA();
        m_app->GetMainFrame()->Raise();
        wxUIActionSimulator input;
        const wxSize size = pane.GetClientSize();
        const int sideways[] = {1, -1, 1};
        const int upwards[] = {1, 1, -1};
        input.MouseMove(pane.ClientToScreen(
            wxPoint(size.x / 2 + sideways[place] * size.x / 9, size.y / 2 - upwards[place] * size.y / 11)));
        PumpUiEvents([] { return false; }, 100);
        input.KeyDown(WXK_SHIFT);
        input.MouseClick();
        input.KeyUp(WXK_SHIFT);
        PumpUiEvents([] { return false; }, 300);
    }

    // The items of the project that are not holes.
    static std::size_t CountItems(const CModelDatabase& database)
    {
        std::size_t count = 0;
        for (const auto& item : database.GetItems())
            count += item->GetType() != CModelDatabase::kTypeHole ? 1 : 0;
        return count;
    }
};

} // namespace

// The point placed while the operation runs is kept and stored: silently when the operation wrote nothing
// back; after the user's word when it wrote s1 too - Yes keeps the pane's landmarks (stored over the
// operation's), No takes the operation's (its moved landmark 1 shows in the pane).
TEST_F(PaneEditsDuringPluginRunGuiTest, PointsPlacedWhileAnOperationRunsAreNeverLostWithoutAWord)
{
    struct SCase
    {
        const char* name;
        int command;
        Platform::MessageAnswer keepPanes; // the answer to the question; Cancel: no question expected
        int points;                        // s1's points afterwards, in the pane and in the file
        bool firstMoved;                   // landmark 1 as the operation moved it
    };
    const SCase cases[] = {
        {"nothing written back", kHoldUntilReleased, Platform::MessageAnswer::Cancel, 7, false},
        {"written back, pane kept", kMoveLandmarkOne, Platform::MessageAnswer::Yes, 8, false},
        {"written back, operation taken", kMoveLandmarkOne, Platform::MessageAnswer::No, 8, true},
    };
    LoadInto(*m_view, "s1.ply", kLoadIntoA);
    PumpUiEvents([&] { return !m_view->GetPaneA()->IsSearchPending(); }, 10000);
    SendCommand(CRegistrationView::kViewA);
    const CLandmarkData& held = m_view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks();
    ASSERT_EQ(6, held.GetNumberOfPoints());
    for (int k = 0; k < 3; ++k)
    {
        const SCase& c = cases[k];
        const float firstX = StoredLandmarks("s1.ply").GetPoint(0).position.x;
        const int before = held.GetNumberOfPoints();
        StartOperation(c.command);
        ShiftClickPaneA(k);
        ASSERT_EQ(before + 1, held.GetNumberOfPoints()) << c.name << ": the click placed a point";
        if (c.name == std::string("written back, pane kept"))
            PanePicture(*m_view->GetPaneA(), "point-placed-while-plugin-runs");
        m_reporter.Clear();
        CStripAtQuestion strip(m_reporter, *m_view);
        Platform::CScopedReporter watching(&strip);
        if (c.command == kMoveLandmarkOne)
        {
            m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes); // the write-back may move landmark 1
            m_reporter.ScriptAnswer(c.keepPanes);
        }
        Export<void (*)()>("TestRelease")();
        PumpUiEvents([&] { return !m_view->IsBusy(); }, 20000);
        ASSERT_FALSE(m_view->IsBusy()) << c.name;

        const std::vector<std::string> texts = m_reporter.Texts();
        const auto asked =
            std::find_if(texts.begin(), texts.end(),
                         [](const std::string& text)
                         { return text.starts_with("The landmarks of \"s1.ply\" were changed"); });
        ASSERT_EQ(c.keepPanes == Platform::MessageAnswer::Cancel, asked == texts.end())
            << c.name << ": " << testing::PrintToString(texts);
        if (asked != texts.end())
        {
            // The operation only moved a landmark: the pane received nothing of it, and Yes drops the move.
            EXPECT_EQ(
                "The landmarks of \"s1.ply\" were changed in pane A while the plug-in operation ran, and "
                "the plug-in operation stored other landmarks for \"s1.ply\".\r\n\r\nKeep the landmarks "
                "of pane A?\r\nYes stores them in place of those the plug-in operation stored.\r\nNo drops "
                "the changes made in pane A and shows the landmarks the plug-in operation stored.",
                *asked);
            // The question's answer is the way on: the strip's Cancel is held behind it, and the time the
            // question stands open is not counted into an estimate.
            EXPECT_FALSE(strip.cancelEnabled) << c.name;
            EXPECT_EQ("", strip.timeLeft) << c.name;
        }
        EXPECT_TRUE(texts.back().ends_with("Finished plugin operation.")) << c.name << ": " << texts.back();
        // The closing box comes after the question and tells what the file holds.
        if (c.command == kMoveLandmarkOne)
        {
            EXPECT_EQ(c.keepPanes == Platform::MessageAnswer::Yes,
                      texts.back().find("\"s1.ply\": holds the landmarks of pane A (8 landmark points), kept "
                                        "at your answer in place of those written back.") !=
                          std::string::npos)
                << c.name << ": " << texts.back();
        }
        EXPECT_EQ(c.points, held.GetNumberOfPoints()) << c.name;
        const CLandmarkData stored = StoredLandmarks("s1.ply");
        EXPECT_EQ(c.points, stored.GetNumberOfPoints()) << c.name << ": what the pane shows is stored";
        EXPECT_NEAR(c.firstMoved ? firstX + 0.25f : firstX, stored.GetPoint(0).position.x, 1e-4f) << c.name;
        EXPECT_NEAR(stored.GetPoint(0).position.x, held.GetPoint(0).position.x, 1e-6f) << c.name;
    }
}

// File > Close while the operation stores its twenty results, answered "leave": the program ends (the
// test's end here) and the project keeps nothing the operation stored, before or after the answer.
TEST_F(PaneEditsDuringPluginRunGuiTest, LeavingTheProgramKeepsNothingOfTheRunningOperation)
{
    const std::size_t items = CountItems(*Tree(*m_view).GetDatabase());
    Export<void (*)()>("TestResetStored")();
    StartOperation(kStoreTwentyResults);
    const auto stored = Export<int (*)()>("TestStored");
    PumpUiEvents([&] { return stored() >= 3; }, 10000);
    ASSERT_GE(stored(), 3);
    ASSERT_NE(0, Tree(*m_view).GetDatabase()->FindItemLocked("Result 1", 0, false)) << "results were stored";

    bool ended = false;
    m_app->SetProcessEnd([&] { ended = true; });
    m_reporter.Clear();
    m_reporter.ScriptAnswer(Platform::MessageAnswer::No); // leave the program
    m_app->GetMainFrame()->Close(false);
    PumpUiEvents([] { return false; }, 200);
    EXPECT_TRUE(ended);
    PumpUiEvents([&] { return !m_view->IsBusy(); }, 20000);
    EXPECT_EQ(20, stored()) << "the plug-in ran on to its end";
    EXPECT_NE(std::string::npos, m_reporter.Texts().back().find("Nothing of its result was kept"))
        << m_reporter.Texts().back();

    CModelDatabase& database = *Tree(*m_view).GetDatabase();
    ASSERT_TRUE(database.UpdateFile());
    CModelDatabase reread;
    std::string message;
    ASSERT_TRUE(reread.Open(m_path, CModelDatabase::kAccessRead, message)) << message;
    EXPECT_EQ(items, CountItems(reread));
    EXPECT_EQ(0, reread.FindItem("Plugin Result", 0, false));
    EXPECT_EQ(0, reread.FindItem("Result 1", 0, false));
}

// A plug-in that never asks whether to stop, cancelled with a real click on the strip's Cancel: the strip
// says it has not answered; when it has run on to its end, the write-back is asked for as the results of a
// run the user asked to stop, and the closing box says first that the plug-in did not stop when asked.
TEST_F(PaneEditsDuringPluginRunGuiTest, APluginThatIgnoresCancelIsSaid)
{
    const float firstX = StoredLandmarks("s1.ply").GetPoint(0).position.x;
    StartOperation(kIgnoreStop);
    wxWindow* cancel = m_view->GetViewPanel()->FindWindow(CQuorlCommonView::kCancelButtonId);
    ASSERT_NE(nullptr, cancel);
    PumpUiEvents([&] { return cancel->IsEnabled(); }, 3000);
    ASSERT_TRUE(cancel->IsEnabled());
    m_app->GetMainFrame()->Raise();
    ClickWindow(*cancel);
    PumpUiEvents([&] { return m_view->GetStatusText().find("not answered") != std::string::npos; }, 3000);
    const std::string operation =
        "\"Ignore the stop until released\" of the plug-in \"Slow Results Test (debug)\"";
    EXPECT_EQ("The plug-in has not answered the stop yet: " + operation + ".", m_view->GetStatusText());
    Screenshot("plugin-ignoring-cancel");

    m_reporter.Clear();
    m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes); // keep the results of the stopped run
    m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes); // landmark 1 may move
    Export<void (*)()>("TestRelease")();
    PumpUiEvents([&] { return !m_view->IsBusy(); }, 20000);
    ASSERT_FALSE(m_view->IsBusy());
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(3u, texts.size()) << testing::PrintToString(texts);
    EXPECT_EQ(
        "You asked " + operation +
            " to stop, but the plug-in did not stop: it ran on to its end and "
            "stored landmark points for \"s1.ply\".\r\nWrite them back into the project?\r\n\r\nThese "
            "results come from a run you asked to stop. No leaves the landmarks of the specimen as they are.",
        texts[0]);
    EXPECT_EQ(0u, texts[1].find("The operation " + operation +
                                " placed 1 landmark point that \"s1.ply\" already has"))
        << texts[1];
    EXPECT_EQ(0u, texts[2].find("The plug-in did not stop when asked: " + operation +
                                " ran on after Cancel to its end.\r\n\r\nWritten back into the project:\r\n"
                                "\"s1.ply\": 1 landmark point moved"))
        << texts[2];
    EXPECT_TRUE(texts[2].ends_with("Finished plugin operation.")) << texts[2];
    EXPECT_NEAR(firstX + 0.25f, StoredLandmarks("s1.ply").GetPoint(0).position.x, 1e-4f)
        << "written back after Yes";
}
