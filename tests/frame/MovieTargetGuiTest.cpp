// Two tabs recording as a figure-maker records: a movie file in use by one tab's recording is never the
// second tab's target, and each tab's Capture dialog says whose it is and comes in front with its tab. The
// Start and Stop presses and the tab changes are real clicks on the dialogs' buttons and the main window's
// tabs.
#include "AppTestFixture.h"
#include "views/CPlyDocumentTestSupport.h"

#include "common/ParseAvi.h"
#include "views/CAviRecorder.h"
#include "views/CCaptureDialog.h"
#include "views/CPlyView.h"
#include "frame/CTessorelDocManager.h"
#include "platform/wx/ToolkitChooserCalls.h"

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
    // record name at 20 frames per second, placed at x, top on the screen.
    CCaptureDialog* ShowCaptureDialog(CPlyView* view, const std::string& name, int x, int top = 40)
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
        dialog->Move(x, top);
        PumpUiEvents([dialog] { return dialog->IsShownOnScreen(); }, 3000);
        return dialog;
    }

    // Clicks the dialog's button; raise: brings the dialog in front first (else the click lands on whatever
    // window is in front there).
    void Click(CCaptureDialog* dialog, int id, bool raise = true)
    {
        wxWindow* button = dialog->FindWindow(id);
        PumpUiEvents([button] { return button->IsEnabled(); }, 3000);
        if (raise)
            dialog->Raise();
        DrainEvents();
        m_mouse.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
        PumpUiEventsUntilSeen([button] { return button->GetScreenRect().Contains(wxGetMousePosition()); },
                              3000);
        m_mouse.MouseClick();
    }

    // The screen rectangle of the view's tab in the main window's notebook, as the toolkit lays it out;
    // empty where it cannot be found.
    static wxRect TabRect(CPlyView* view)
    {
        using Platform::Chooser::FindCall;
        struct CAllocation
        {
            int x, y, width, height;
        };
        const auto tabLabel = FindCall<void* (*)(void*, void*)>("gtk_notebook_get_tab_label");
        const auto allocation = FindCall<void (*)(void*, CAllocation*)>("gtk_widget_get_allocation");
        const auto widgetWindow = FindCall<void* (*)(void*)>("gtk_widget_get_window");
        const auto origin = FindCall<int (*)(void*, int*, int*)>("gdk_window_get_origin");
        wxWindow* page = view->GetFrame();
        if (tabLabel == nullptr || allocation == nullptr || widgetWindow == nullptr || origin == nullptr ||
            page == nullptr || page->GetParent() == nullptr)
            return {};
        void* label = tabLabel(page->GetParent()->GetHandle(), page->GetHandle());
        void* window = label != nullptr ? widgetWindow(label) : nullptr;
        if (window == nullptr)
            return {};
        CAllocation box{};
        allocation(label, &box);
        int x = 0;
        int y = 0;
        origin(window, &x, &y);
        return {x + box.x, y + box.y, box.width, box.height};
    }

    // Which of the dialogs the display shows under the pointer (null: none of them).
    static CCaptureDialog* DialogUnderPointer(std::initializer_list<CCaptureDialog*> dialogs)
    {
        using Platform::Chooser::FindCall;
        const auto display = FindCall<void* (*)()>("gdk_display_get_default");
        const auto seat = FindCall<void* (*)(void*)>("gdk_display_get_default_seat");
        const auto pointer = FindCall<void* (*)(void*)>("gdk_seat_get_pointer");
        const auto windowAt = FindCall<void* (*)(void*, int*, int*)>("gdk_device_get_window_at_position");
        const auto toplevel = FindCall<void* (*)(void*)>("gdk_window_get_toplevel");
        const auto widgetWindow = FindCall<void* (*)(void*)>("gtk_widget_get_window");
        if (display == nullptr || seat == nullptr || pointer == nullptr || windowAt == nullptr ||
            toplevel == nullptr || widgetWindow == nullptr)
            return nullptr;
        void* under = windowAt(pointer(seat(display())), nullptr, nullptr);
        if (under == nullptr)
            return nullptr;
        for (CCaptureDialog* dialog : dialogs)
            if (toplevel(under) == widgetWindow(dialog->GetHandle()))
                return dialog;
        return nullptr;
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

// x.ply and y.ply record at once, their dialogs at one place, y's in front. Each dialog's title names its
// tab's document. A real click on x's tab brings x's dialog in front, and the Stop there ends x.avi alone;
// y.avi goes on recording.
TEST_F(MovieTargetGuiTest, ATabBroughtForwardBringsItsOwnCaptureDialogInFront)
{
    ASSERT_TRUE(Start());
    CPlyView* x = Open("x.ply");
    CPlyView* y = Open("y.ply");
    ASSERT_NE(nullptr, x);
    ASSERT_NE(nullptr, y);
    const wxRect xTab = TabRect(x);
    ASSERT_FALSE(xTab.IsEmpty());
    const int top = xTab.GetBottom() + 60;

    CCaptureDialog* xBox = ShowCaptureDialog(x, ScratchFile("x.avi"), 200, top);
    ASSERT_NE(nullptr, xBox);
    Click(xBox, CCaptureDialog::kStartId);
    CCaptureDialog* yBox = ShowCaptureDialog(y, ScratchFile("y.avi"), 200, top);
    ASSERT_NE(nullptr, yBox);
    Click(yBox, CCaptureDialog::kStartId);
    PumpUiEvents([xBox, yBox] { return xBox->IsRecording() && yBox->IsRecording(); }, 5000);
    ASSERT_TRUE(xBox->IsRecording());
    ASSERT_TRUE(yBox->IsRecording());
    EXPECT_EQ("Capture to AVI - x.ply", xBox->GetTitle());
    EXPECT_EQ("Capture to AVI - y.ply", yBox->GetTitle());
    wxWindow* stop = xBox->FindWindow(CCaptureDialog::kStopId);
    ASSERT_EQ(stop->GetScreenRect(), yBox->FindWindow(CCaptureDialog::kStopId)->GetScreenRect())
        << "the two Stop buttons lie one over the other";
    m_mouse.MouseMove(stop->GetScreenRect().GetPosition() + stop->GetSize() / 2);
    PumpUiEventsUntilSeen([yBox] { return DialogUnderPointer({yBox}) == yBox; }, 3000);
    ASSERT_EQ(yBox, DialogUnderPointer({xBox, yBox})) << "y's dialog is in front while y's tab is shown";

    m_mouse.MouseMove(xTab.GetPosition() + xTab.GetSize() / 2);
    PumpUiEventsUntilSeen([xTab] { return xTab.Contains(wxGetMousePosition()); }, 3000);
    m_mouse.MouseClick();
    auto* xFrame = dynamic_cast<wxMDIChildFrame*>(x->GetFrame());
    PumpUiEvents([this, xFrame] { return m_app->GetMainFrame()->GetActiveChild() == xFrame; }, 3000);
    ASSERT_EQ(xFrame, m_app->GetMainFrame()->GetActiveChild());
    Click(xBox, CCaptureDialog::kStopId, false);
    PumpUiEvents([xBox] { return !xBox->IsRecording(); }, 5000);
    EXPECT_FALSE(xBox->IsRecording()) << "the Stop in front is x's";
    EXPECT_TRUE(yBox->IsRecording()) << "y's take goes on";
    Screenshot("movie-target-tab-brought-forward");

    Click(yBox, CCaptureDialog::kStopId);
    PumpUiEvents([yBox] { return !yBox->IsRecording(); }, 5000);
    for (const std::string& file : {ScratchFile("x.avi"), ScratchFile("y.avi")})
    {
        SCOPED_TRACE(file);
        EXPECT_FALSE(std::filesystem::exists(file + ".partial"));
        const CParsedAvi avi = ParseAvi(ReadBytes(file));
        EXPECT_TRUE(avi.ok) << avi.why;
    }
}
