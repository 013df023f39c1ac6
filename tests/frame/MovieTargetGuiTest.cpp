// Two tabs recording as a figure-maker records: a movie file in use by one tab's recording is never the
// second tab's target. The Start and Stop presses are real clicks on the Capture dialogs' buttons.
#include "AppTestFixture.h"
#include "views/CPlyDocumentTestSupport.h"

#include "common/ParseAvi.h"
#include "views/CAviRecorder.h"
#include "views/CCaptureDialog.h"
#include "views/CPlyView.h"
#include "frame/CTessorelDocManager.h"

#include <wx/mdi.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

namespace
{

class MovieTargetGuiTest : public CAppTestFixture
{
protected:
    CPlyView* Open(const std::string& name)
    {
        std::string error;
        CPlyFile file;
        EXPECT_TRUE(
            file.Save(ScratchFile(name), PlyDocumentTest::MakeGridMesh(12, 8), CProgressManager(), error))
            << error;
        wxDocument* document = m_app->GetDocManager()->CreateDocument(ScratchFile(name), wxDOC_SILENT);
        auto* view = document ? dynamic_cast<CPlyView*>(document->GetFirstView()) : nullptr;
        if (view != nullptr)
            PumpUiEvents([view] { return view->GetViewWindow()->IsShownOnScreen(); }, 3000);
        DrainEvents();
        return view;
    }

    // Brings the view's tab forward and runs Capture movie... from the menu bar: the view's dialog, set to
    // record name at 20 frames per second, placed at x on the screen.
    CCaptureDialog* ShowCaptureDialog(CPlyView* view, const std::string& name, int x)
    {
        auto* frame = dynamic_cast<wxMDIChildFrame*>(view->GetFrame());
        if (frame == nullptr)
            return nullptr;
        frame->Activate();
        PumpUiEvents([this, frame] { return m_app->GetMainFrame()->GetActiveChild() == frame; }, 3000);
        DrainEvents();
        SendCommand(2012);
        CCaptureDialog* dialog = view->GetCaptureDialog();
        if (dialog == nullptr)
            return nullptr;
        dialog->GetSettings().fileName = name;
        dialog->GetSettings().frameRateText = "20";
        dialog->TransferDataToWindow();
        dialog->Move(x, 40);
        PumpUiEvents([dialog] { return dialog->IsShownOnScreen(); }, 3000);
        return dialog;
    }

    void Click(CCaptureDialog* dialog, int id)
    {
        wxWindow* button = dialog->FindWindow(id);
        PumpUiEvents([button] { return button->IsEnabled(); }, 3000);
        dialog->Raise();
        DrainEvents();
        m_mouse.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
        PumpUiEventsUntilSeen([button] { return button->GetScreenRect().Contains(wxGetMousePosition()); },
                              3000);
        m_mouse.MouseClick();
    }

    // The frames count a take's words give ("same.avi: 12 frames, ...").
    static int FramesSaid(const std::string& words)
    {
        const std::size_t colon = words.find(": ");
        return colon == std::string::npos ? -1 : std::atoi(words.c_str() + colon + 2);
    }

    wxUIActionSimulator m_mouse;
};

} // namespace

// Start same.avi in one tab, then Start same.avi in another: the second is told who records into it and
// offered "same (2).avi"; No leaves it stopped, Yes records there. Each take's words give the frames of
// its own file, and both files are whole movies.
TEST_F(MovieTargetGuiTest, ASecondTabNeverRecordsIntoTheMovieOfTheFirst)
{
    ASSERT_TRUE(Start());
    CPlyView* first = Open("first.ply");
    CPlyView* second = Open("second.ply");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    const std::string same = ScratchFile("same.avi");
    const std::string offered = ScratchFile("same (2).avi");

    CCaptureDialog* one = ShowCaptureDialog(first, same, 20);
    ASSERT_NE(nullptr, one);
    Click(one, CCaptureDialog::kStartId);
    PumpUiEvents([one] { return one->IsRecording() && one->GetRecorder()->GetFrameCounter() >= 5; }, 5000);
    ASSERT_TRUE(one->IsRecording());

    CCaptureDialog* two = ShowCaptureDialog(second, same, 520);
    ASSERT_NE(nullptr, two);
    ASSERT_NE(one, two);
    m_reporter.ScriptAnswer(Platform::MessageAnswer::No);
    Click(two, CCaptureDialog::kStartId);
    PumpUiEvents([this] { return m_reporter.Texts().size() >= 1; }, 5000);
    ASSERT_EQ(1u, m_reporter.Texts().size());
    const std::string question = m_reporter.Texts()[0];
    EXPECT_NE(std::string::npos, question.find("is being recorded now by another window of this program"))
        << question;
    EXPECT_NE(std::string::npos, question.find("\"" + offered + "\" instead?")) << question;
    EXPECT_EQ(Platform::MessageButtons::YesNo, m_reporter.Messages()[0].buttons);
    EXPECT_FALSE(two->IsRecording()) << "No: the second tab does not record";
    EXPECT_TRUE(one->IsRecording()) << "the first take goes on";

    m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    Click(two, CCaptureDialog::kStartId);
    PumpUiEvents([two] { return two->IsRecording() && two->GetRecorder()->GetFrameCounter() >= 5; }, 5000);
    ASSERT_TRUE(two->IsRecording());
    EXPECT_EQ(offered, two->GetRecorder()->GetFileName());
    EXPECT_EQ(
        offered,
        wxDynamicCast(two->FindWindow(CCaptureDialog::kFileNameId), wxTextCtrl)->GetValue().utf8_string())
        << "the file name box shows the name taken";
    Screenshot(*two, "movie-target-two-tabs");

    Click(one, CCaptureDialog::kStopId);
    PumpUiEvents([one] { return !one->IsRecording(); }, 5000);
    Click(two, CCaptureDialog::kStopId);
    PumpUiEvents([two] { return !two->IsRecording(); }, 5000);
    ASSERT_FALSE(one->IsRecording());
    ASSERT_FALSE(two->IsRecording());
    EXPECT_EQ(2u, m_reporter.Texts().size()) << "nothing more was said than the two questions";

    for (const auto& [dialog, file] : {std::pair{one, same}, std::pair{two, offered}})
    {
        SCOPED_TRACE(file);
        EXPECT_FALSE(std::filesystem::exists(file + ".partial"));
        const CParsedAvi avi = ParseAvi(ReadBytes(file));
        ASSERT_TRUE(avi.ok) << avi.why;
        EXPECT_EQ(avi.totalFrames, avi.frames.size());
        EXPECT_EQ(static_cast<int>(avi.frames.size()), FramesSaid(dialog->GetResultText()))
            << dialog->GetResultText();
        EXPECT_EQ(
            std::filesystem::path(file).filename().string() + ": ",
            dialog->GetResultText().substr(0, std::filesystem::path(file).filename().string().size() + 2));
    }
}
