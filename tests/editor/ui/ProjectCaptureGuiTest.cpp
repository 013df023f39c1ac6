// Capture and orientation files from the project window: File > "Capture &image..." and "Capture &movie..."
// take the pane in the main slot; the movie's frames are that pane's pictures while the specimen turns, and
// the recording runs (and ends) with the movie; "Open orientation..." and "Save orientation..." act on that
// pane.
#include "ProjectWindowFixture.h"

#include "common/AnswerModal.h"
#include "common/ParseAvi.h"
#include "views/CAviRecorder.h"
#include "views/CCaptureDialog.h"
#include "views/CPlyView.h"
#include "toolbox/CViewOrientation.h"
#include "toolbox/LoadOrientationFile.h"

#include <wx/uiaction.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <GL/gl.h>

#include <thread>

namespace
{

constexpr int kCaptureImage = 2011;
constexpr int kCaptureMovie = 2012;

class ProjectCaptureGuiTest : public CProjectWindowFixture
{
protected:
    // Loads "skull" into pane A and moves pane A into the main slot with its caption button.
    CRegistrationView* OpenWithSkullInMainSlot()
    {
        CRegistrationView* view = Open();
        if (view == nullptr)
            return nullptr;
        LoadInto(*view, "skull", kLoadIntoA);
        wxCommandEvent press(wxEVT_BUTTON, CRegistrationView::kButtonA);
        view->GetButton(0)->GetEventHandler()->ProcessEvent(press);
        PumpUiEvents([] { return false; }, 200);
        return view;
    }

    // Turns the pane's specimen by angle degrees about the x axis, as a trackball drag does.
    static void Turn(CRegistrationWindow& pane, float angle)
    {
        pane.LockContext();
        if (pane.GetContext().MakeCurrent())
        {
            glMatrixMode(GL_MODELVIEW);
            glRotatef(angle, 1.0f, 0.0f, 0.0f);
        }
        pane.GetContext().ReleaseCurrent();
        pane.UnlockContext();
    }

    // The share of pixels of a movie frame (bottom-up blue-green-red rows padded to 4) that differ by more
    // than a step from the pane's picture (bottom-up red-green-blue rows, at least the frame's size).
    static double FrameDifference(const std::vector<std::uint8_t>& frame, int width, int height,
                                  const std::vector<std::uint8_t>& picture, int pictureWidth)
    {
        const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const std::uint8_t* bgr = &frame[y * row + x * 3];
                const std::uint8_t* rgb = &picture[(static_cast<std::size_t>(y) * pictureWidth + x) * 3];
                if (std::abs(bgr[2] - rgb[0]) > 2 || std::abs(bgr[1] - rgb[1]) > 2 ||
                    std::abs(bgr[0] - rgb[2]) > 2)
                    ++differing;
            }
        return static_cast<double>(differing) / (static_cast<double>(width) * height);
    }
};

// The captured picture is the main pane's (pane A with the skull), not pane C's.
TEST_F(ProjectCaptureGuiTest, CaptureImageWritesThePictureOfTheMainPane)
{
    CRegistrationView* view = OpenWithSkullInMainSlot();
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(0, view->GetLayout().GetPane(CPaneLayout::kMain));
    ASSERT_TRUE(IsMenuEnabled(kCaptureImage));
    const std::string path = ScratchFile("shot.pbm");
    {
        CAnswerModal files(wxID_OK,
                           [&](wxDialog& dialog)
                           {
                               auto* chooser = wxDynamicCast(&dialog, wxFileDialog);
                               chooser->SetPath(wxString::FromUTF8(path));
                               // The toolkit's chooser changes its folder in the background.
                               PumpUiEvents([chooser] { return !chooser->GetPath().empty(); }, 3000);
                           });
        SendCommand(kCaptureImage);
        EXPECT_EQ(1, files.Seen());
    }
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();

    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNM))
        wxImage::AddHandler(new wxPNMHandler);
    wxImage shot;
    ASSERT_TRUE(shot.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNM));
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pane = RenderPane(*view->GetPaneA(), width, height);
    ASSERT_EQ(width, shot.GetWidth());
    ASSERT_EQ(height, shot.GetHeight());
    int differing = 0;
    int specimen = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::array<int, 3> expected = PixelAt(pane, width, height, x, y);
            const std::array<int, 3> got = {shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)};
            differing += std::abs(expected[0] - got[0]) > 2 || std::abs(expected[2] - got[2]) > 2 ? 1 : 0;
            // Pane A's surface is orange: much more red than blue.
            specimen += got[0] > got[2] + 60 ? 1 : 0;
        }
    EXPECT_LT(differing, width * height / 200) << "the file holds the pane's picture";
    EXPECT_GT(specimen, width * height / 50) << "the specimen is in the picture";
    if (const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR"))
        shot.SaveFile(wxString::FromUTF8(std::string(folder) + "/captured-image.png"), wxBITMAP_TYPE_PNG);
}

// A movie of the main pane while its specimen turns: every frame is the pane's picture at that moment;
// the recording is marked under Tools > Deprecated > "Record" and ends with the movie.
TEST_F(ProjectCaptureGuiTest, MovieOfTheMainPaneHoldsItsPicturesWhileTheSpecimenTurns)
{
    CRegistrationView* view = OpenWithSkullInMainSlot();
    ASSERT_NE(nullptr, view);
    CRegistrationWindow& pane = *view->GetPaneA();
    ASSERT_TRUE(IsMenuEnabled(kCaptureMovie));
    SendCommand(kCaptureMovie);
    CCaptureDialog* dialog = view->GetCaptureDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(&pane, dialog->GetSourceWindow()) << "the main pane is the source";

    const std::string path = ScratchFile("turn.avi");
    dialog->GetSettings().frameRateText = "20";
    dialog->GetSettings().fileName = path;
    dialog->TransferDataToWindow();
    wxCommandEvent start(wxEVT_BUTTON, CCaptureDialog::kStartId);
    dialog->ProcessWindowEvent(start);
    ASSERT_TRUE(dialog->IsRecording());
    EXPECT_TRUE(view->IsRecording());
    wxMenuItem* record = UpdatedItem(CRegistrationView::kRecord);
    ASSERT_NE(nullptr, record);
    EXPECT_TRUE(record->IsChecked());
    EXPECT_FALSE(record->IsEnabled());

    const auto framesSoFar = [dialog] { return dialog->GetRecorder()->GetFrameCounter(); };
    PumpUiEvents([&] { return framesSoFar() >= 2; }, 5000);
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> before = RenderPane(pane, width, height);
    const int framesBefore = framesSoFar();
    Turn(pane, 50.0f);
    const std::vector<std::uint8_t> after = RenderPane(pane, width, height);
    PumpUiEvents([&] { return framesSoFar() >= framesBefore + 3; }, 5000);
    wxCommandEvent stop(wxEVT_BUTTON, CCaptureDialog::kStopId);
    dialog->ProcessWindowEvent(stop);
    EXPECT_FALSE(view->IsRecording()) << "the recording ended with the movie";
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();

    const CParsedAvi avi = ParseAvi(ReadBytes(path));
    ASSERT_TRUE(avi.ok) << avi.why;
    ASSERT_GE(avi.frames.size(), 5u);
    EXPECT_EQ(static_cast<std::uint32_t>(width / 4 * 4), avi.width);
    EXPECT_EQ(static_cast<std::uint32_t>(height / 4 * 4), avi.height);
    const int w = static_cast<int>(avi.width);
    const int h = static_cast<int>(avi.height);
    EXPECT_GT(FrameDifference(before, w, h, after, width), 0.01) << "the specimen turned";
    EXPECT_LT(FrameDifference(avi.frames.front(), w, h, before, width), 0.005) << "first frame";
    EXPECT_LT(FrameDifference(avi.frames.back(), w, h, after, width), 0.005) << "last frame";
}

// Starting a capture twice runs one recording; closing the project while recording finishes the movie and
// ends the record thread.
TEST_F(ProjectCaptureGuiTest, ClosingTheProjectWhileRecordingFinishesTheMovie)
{
    CRegistrationView* view = OpenWithSkullInMainSlot();
    ASSERT_NE(nullptr, view);
    SendCommand(kCaptureMovie);
    CCaptureDialog* dialog = view->GetCaptureDialog();
    ASSERT_NE(nullptr, dialog);
    const std::string path = ScratchFile("closed.avi");
    dialog->GetSettings().fileName = path;
    dialog->TransferDataToWindow();
    ASSERT_TRUE(dialog->StartRecording());
    EXPECT_FALSE(dialog->StartRecording()) << "one recording at a time";
    view->StartRecording();
    bool held = false;
    std::thread([&] { held = view->WaitRecordStop(50); }).join();
    EXPECT_TRUE(held) << "the record lock is held while recording";
    PumpUiEvents([dialog] { return dialog->GetRecorder()->GetFrameCounter() >= 1; }, 5000);
    ASSERT_TRUE(m_app->GetDocManager()->CloseDocuments(true));
    PumpUiEvents([] { return false; }, 100);
    const CParsedAvi avi = ParseAvi(ReadBytes(path));
    ASSERT_TRUE(avi.ok) << avi.why;
    EXPECT_GE(avi.frames.size(), 1u);
}

// A recording that cannot write (here a disk that is full) is refused at its start, or stops at the first
// failed frame with one message however many ticks follow; the dialog can start again.
TEST_F(ProjectCaptureGuiTest, ARecordingThatCannotWriteStopsOnceWithOneMessage)
{
    CRegistrationView* view = OpenWithSkullInMainSlot();
    ASSERT_NE(nullptr, view);
    SendCommand(kCaptureMovie);
    CCaptureDialog* dialog = view->GetCaptureDialog();
    ASSERT_NE(nullptr, dialog);
    // The movie is written into "<name>.partial" first: that name leads to a full disk.
    const std::string path = ScratchFile("full.avi");
    std::filesystem::create_symlink("/dev/full", path + ".partial");
    dialog->GetSettings().frameRateText = "50";
    dialog->GetSettings().fileName = path;
    dialog->TransferDataToWindow();
    // The movie's header reaches the file as the recording starts, so a full disk refuses the start itself,
    // saying which file cannot be written; a disk that fills later stops the recording once.
    const bool started = dialog->StartRecording();
    if (started)
        PumpUiEvents([&] { return !dialog->IsRecording(); }, 5000);
    PumpUiEvents([] { return false; }, 300);
    EXPECT_FALSE(dialog->IsRecording()) << "the recording stopped";
    EXPECT_FALSE(view->IsCapturingMovie());
    ASSERT_FALSE(m_reporter.Texts().empty());
    if (started)
    {
        ASSERT_EQ(1u, m_reporter.Texts().size()) << testing::PrintToString(m_reporter.Texts());
        EXPECT_EQ(0u, m_reporter.Texts()[0].find("Unable to write data to stream.")) << m_reporter.Texts()[0];
    }
    else
        EXPECT_NE(std::string::npos,
                  m_reporter.Texts()[0].find("Cannot write to " + path + " (No space left on device)"))
            << m_reporter.Texts()[0];
    EXPECT_TRUE(dialog->FindWindow(CCaptureDialog::kStartId)->IsEnabled());
}

// While recording, Escape and the close box stop the recording and close the dialog, as Stop and Close do.
TEST_F(ProjectCaptureGuiTest, EscapeAndTheCloseBoxStopAndCloseARecording)
{
    CRegistrationView* view = OpenWithSkullInMainSlot();
    ASSERT_NE(nullptr, view);
    for (const bool escape : {true, false})
    {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        SendCommand(kCaptureMovie);
        CCaptureDialog* dialog = view->GetCaptureDialog();
        ASSERT_NE(nullptr, dialog);
        const std::string path = ScratchFile(escape ? "escape.avi" : "closed-box.avi");
        dialog->GetSettings().fileName = path;
        dialog->TransferDataToWindow();
        ASSERT_TRUE(dialog->StartRecording());
        PumpUiEvents([dialog] { return dialog->GetRecorder()->GetFrameCounter() >= 1; }, 5000);
        if (escape)
        {
            dialog->Raise();
            dialog->FindWindow(CCaptureDialog::kStopId)->SetFocus();
            PumpUiEvents([dialog] { return dialog->IsActive(); }, 1000);
            wxUIActionSimulator().Char(WXK_ESCAPE);
        }
        else
            dialog->Close(); // what the window manager's close box sends
        PumpUiEvents([dialog] { return !dialog->IsShown(); }, 3000);
        EXPECT_FALSE(dialog->IsRecording());
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_FALSE(view->IsCapturingMovie());
        EXPECT_TRUE(ParseAvi(ReadBytes(path)).ok) << "the movie was finished";
    }
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
}

} // namespace

namespace
{

// The model-view matrix of a view's context (column order, as glGet gives it).
std::array<float, 16> ModelViewOf(OpenGL::COpenGLContext& context)
{
    std::array<float, 16> matrix{};
    if (context.MakeCurrent())
        glGetFloatv(GL_MODELVIEW_MATRIX, matrix.data());
    context.ReleaseCurrent();
    return matrix;
}

std::array<float, 16> PaneModelView(CRegistrationWindow& pane)
{
    pane.LockContext();
    const std::array<float, 16> matrix = ModelViewOf(pane.GetContext());
    pane.UnlockContext();
    return matrix;
}

class ProjectOrientationGuiTest : public ProjectCaptureGuiTest
{
protected:
    static constexpr int kOpenOrientation = 2000;
    static constexpr int kSaveOrientation = 2001;

    // File > `command` chosen through the menu bar, its file dialog answered with path; the dialogs seen.
    // Waits for the dialog, after which the command has run.
    int ChooseWithFile(int command, const std::string& path)
    {
        CAnswerModal files(wxID_OK, [&](wxDialog& dialog) { ChooseInFileDialog(dialog, path); });
        ChooseFromFileMenu(command);
        PumpUiEvents([&files] { return files.Seen() > 0; }, 10000);
        return files.Seen();
    }

    static void ExpectSameMatrix(const std::array<float, 16>& expected, const std::array<float, 16>& got)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(expected[i], got[i], 1e-5f) << "element " << i;
    }
};

} // namespace

// File > "Save orientation..." and "Open orientation..." chosen in the project window's menu bar act on the
// main pane, as in a mesh window: the view saved (a close-up from inside the skull's bounds too) comes back
// after a turn, the window keeps its size, and nothing is said.
TEST_F(ProjectOrientationGuiTest, SavedViewOfTheMainPaneComesBackThroughTheMenus)
{
    CRegistrationView* view = OpenWithSkullInMainSlot();
    ASSERT_NE(nullptr, view);
    CRegistrationWindow& pane = *view->GetPaneA();
    ASSERT_TRUE(IsMenuEnabled(kSaveOrientation));
    ASSERT_TRUE(IsMenuEnabled(kOpenOrientation));
    const wxSize windowSize = view->GetFrame()->GetSize();
    // A close-up: the eye at the middle of the skull's bounds, looking down -z.
    const CRegistrationWindow::CExtent box = pane.GetBounds();
    pane.LockContext();
    if (pane.GetContext().MakeCurrent())
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(-(box[0] + box[1]) / 2, -(box[2] + box[3]) / 2, -(box[4] + box[5]) / 2);
    }
    pane.GetContext().ReleaseCurrent();
    pane.UnlockContext();
    for (const char* name : {"closeup.ori", "turned.ori"})
    {
        SCOPED_TRACE(name);
        const std::string path = ScratchFile(name);
        const std::array<float, 16> saved = PaneModelView(pane);
        ASSERT_EQ(1, ChooseWithFile(kSaveOrientation, path));
        ASSERT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
        EXPECT_EQ(148u, std::filesystem::file_size(path));
        Turn(pane, 40.0f);
        ASSERT_NE(saved, PaneModelView(pane));
        ASSERT_EQ(1, ChooseWithFile(kOpenOrientation, path));
        ASSERT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
        ExpectSameMatrix(saved, PaneModelView(pane));
        EXPECT_EQ(windowSize, view->GetFrame()->GetSize());
        // The next round saves a view turned away from the close-up.
        Turn(pane, 25.0f);
    }
}

// An orientation saved in a mesh window (the skull's own file, turned there) opens in the project window:
// the main pane takes the mesh window's view and shows the specimen, and the project window keeps its size.
TEST_F(ProjectOrientationGuiTest, OrientationFromAMeshWindowOpensInTheProjectWindow)
{
    CRegistrationView* view = OpenWithSkullInMainSlot();
    ASSERT_NE(nullptr, view);
    CRegistrationWindow& pane = *view->GetPaneA();
    const wxSize windowSize = view->GetFrame()->GetSize();

    const std::string ply = ScratchFile("skull.ply");
    std::ofstream(ply, std::ios::binary) << kOctahedron;
    wxDocument* document = m_app->GetDocManager()->CreateDocument(wxString::FromUTF8(ply), wxDOC_SILENT);
    ASSERT_NE(nullptr, document);
    auto* meshView = dynamic_cast<CPlyView*>(document->GetFirstView());
    ASSERT_NE(nullptr, meshView);
    PumpUiEvents([meshView] { return meshView->GetViewWindow()->IsShownOnScreen(); }, 3000);
    OpenGL::COpenGLContext& meshContext = meshView->GetContext();
    const std::array<float, 16> meshTabBefore = ModelViewOf(meshContext);
    // The user turns the skull in its mesh window with a drag. A drag sent while the new tab is still being
    // laid out can be lost on a busy machine, so it is dragged again until the view has turned.
    wxWindow* canvas = meshView->GetViewWindow();
    const auto turned = [&]
    {
        const std::array<float, 16> m = ModelViewOf(meshContext);
        for (const int offDiagonal : {1, 2, 4, 6, 8, 9})
            if (std::abs(m[offDiagonal]) > 1e-3f)
                return true;
        return false;
    };
    for (int attempt = 0; attempt < 3 && !turned(); ++attempt)
    {
        const wxPoint centre(canvas->GetClientSize().GetWidth() / 2, canvas->GetClientSize().GetHeight() / 2);
        wxUIActionSimulator mouse;
        mouse.MouseMove(canvas->ClientToScreen(centre));
        PumpUiEvents([] { return false; }, 50);
        mouse.MouseDown();
        for (int step = 1; step <= 6; ++step)
            mouse.MouseMove(canvas->ClientToScreen(centre + wxPoint(15 * step, 6 * step)));
        PumpUiEventsUntilSeen([&] { return meshContext.IsMoving(); }, 10000);
        mouse.MouseUp();
        PumpUiEvents([&] { return !meshContext.IsMoving() && turned(); }, 5000);
    }
    ASSERT_TRUE(turned()) << "the drag did not turn the mesh window's view";
    const std::string path = ScratchFile("from-mesh-tab.ori");
    ASSERT_EQ(1, ChooseWithFile(kSaveOrientation, path));
    ASSERT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
    CViewOrientation saved;
    std::string error;
    ASSERT_TRUE(LoadOrientationFile(path, saved, nullptr, error)) << error;
    ASSERT_NE(meshTabBefore, saved.modelView) << "the mesh window saved its view before the turn";

    auto* projectFrame = dynamic_cast<wxMDIChildFrame*>(view->GetFrame());
    ASSERT_NE(nullptr, projectFrame);
    projectFrame->Activate();
    PumpUiEvents([&] { return m_app->GetMainFrame()->GetActiveChild() == projectFrame; }, 3000);
    ASSERT_EQ(projectFrame, m_app->GetMainFrame()->GetActiveChild())
        << "the project window's tab is not shown";
    ASSERT_NE(saved.modelView, PaneModelView(pane));
    ASSERT_EQ(1, ChooseWithFile(kOpenOrientation, path));
    ASSERT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
    ExpectSameMatrix(saved.modelView, PaneModelView(pane));
    int width = 0;
    int height = 0;
    RenderPane(pane, width, height);
    PanePicture(pane, "orientation-from-mesh-window");
    EXPECT_EQ(1.0, FractionInView(pane, BoxCorners(pane.GetBounds())))
        << "the whole skull is in the main pane's view";
    EXPECT_EQ(windowSize, view->GetFrame()->GetSize());
}

// Pane A clicked in its small slot (a real click), pane C in the main slot: Save and Open orientation act
// on pane A, the pane clicked last, and the status line says so; pane C keeps its view.
TEST_F(ProjectOrientationGuiTest, OrientationFilesActOnThePaneClickedLast)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "skull", kLoadIntoA);
    ASSERT_EQ(2, view->GetLayout().GetPane(CPaneLayout::kMain));
    CRegistrationWindow& paneA = *view->GetPaneA();
    CRegistrationWindow& paneC = *view->GetPaneC();
    wxUIActionSimulator mouse;
    const wxPoint centre = paneA.GetScreenRect().GetPosition() + paneA.GetSize() / 2;
    mouse.MouseMove(centre);
    PumpUiEventsUntilSeen([&] { return paneA.GetScreenRect().Contains(wxGetMousePosition()); }, 3000);
    mouse.MouseClick();
    PumpUiEvents([&] { return view->GetOrientationPane() == 0; }, 3000);
    ASSERT_EQ(0, view->GetOrientationPane()) << "the click chose pane A";

    const std::string path = ScratchFile("small-a.ori");
    const std::array<float, 16> saved = PaneModelView(paneA);
    ASSERT_EQ(1, ChooseWithFile(kSaveOrientation, path));
    ASSERT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
    EXPECT_EQ("The orientation of pane A, the small pane clicked last, was saved to small-a.ori.",
              view->GetStatusText());
    CViewOrientation written;
    std::string error;
    ASSERT_TRUE(LoadOrientationFile(path, written, nullptr, error)) << error;
    ExpectSameMatrix(saved, written.modelView);

    Turn(paneA, 40.0f);
    const std::array<float, 16> paneCBefore = PaneModelView(paneC);
    ASSERT_EQ(1, ChooseWithFile(kOpenOrientation, path));
    ASSERT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
    ExpectSameMatrix(saved, PaneModelView(paneA));
    ExpectSameMatrix(paneCBefore, PaneModelView(paneC));
    EXPECT_EQ("The orientation small-a.ori was applied to pane A, the small pane clicked last.",
              view->GetStatusText());
}
