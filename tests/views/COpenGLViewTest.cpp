/*
 * Drives a real OpenGL view in a live wxWidgets frame and checks what it draws, stores, prints and
 * records. The fixture opens one document with its view; helpers send it made-up menu and mouse
 * events and read back pixels or GL matrices, which the tests compare before and after an action.
 * Results that come through the event loop are waited for with the pump helpers. The movie tests
 * go through the Capture dialog and take the written AVI file apart by its byte offsets. The last
 * test builds its own main window, because it needs the view in a tab.
 */
#include "views/COpenGLView.h"

#include "common/AnswerModal.h"
#include "common/GuiTest.h"
#include "views/CAviRecorder.h"
#include "views/CCaptureDialog.h"
#include "views/COpenGLDocument.h"
#include "views/OpenGLTestSupport.h"
#include "platform/Reporter.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSGIImage.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/mdi.h>
#include <wx/uiaction.h>

#include <GL/gl.h>

#include <array>
#include <cstring>
#include <thread>
#include <utility>
#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;
using OpenGL::COpenGLView;

// A document template of OpenGL documents and views, with one open document.
class COpenGLViewTest : public testing::Test
{
protected:
    // Builds the document, view and frame that the tests act on. A failed ASSERT here keeps the
    // test body from running, so tests may use m_document and m_view without checking them.
    void SetUp() override
    {
        m_manager = new wxDocManager;
        // The pointer is not kept: the template registers itself with the manager, which deletes
        // it in its own destructor.
        new wxDocTemplate(m_manager, "GL test", "*.gltest", wxEmptyString, "gltest", "GL Doc", "GL View",
                          wxCLASSINFO(OpenGL::COpenGLDocument), wxCLASSINFO(OpenGL::COpenGLView));
        // With an empty path and wxDOC_NEW nothing is read from disk, and with a single template
        // registered the manager has no type to ask about.
        m_document = dynamic_cast<OpenGL::COpenGLDocument*>(m_manager->CreateDocument("", wxDOC_NEW));
        ASSERT_NE(nullptr, m_document);
        m_view = dynamic_cast<COpenGLView*>(m_document->GetFirstView());
        ASSERT_NE(nullptr, m_view);
        // Canvas 200 x 150 above the progress strip.
        m_view->GetFrame()->SetClientSize(200, 150 + m_view->GetStripHeight());
        // The new size reaches the canvas through the event loop, so pending events have to run
        // before it is measured.
        PumpUiEvents([this]() { return m_view->GetViewWindow()->IsShownOnScreen(); }, 3000);
        PumpFor(150);
        // Tests use fixed positions such as the centre at (100, 75), and movie sizes that follow
        // from 200 x 150. With another canvas size those checks would mean nothing.
        ASSERT_EQ(wxSize(200, 150), m_view->GetViewWindow()->GetClientSize());
    }

    // Goes from the inside out: the forced close, then a pump so that windows whose destruction is
    // deferred go while the manager still exists, then the manager. If a test has closed the
    // documents itself, the close finds none left.
    void TearDown() override
    {
        m_manager->CloseDocuments(true);
        PumpFor(50);
        delete m_manager;
        PumpFor(20);
    }

    // Sends a menu command to the view as the frame does.
    void Command(int id)
    {
        // ProcessEvent runs the handler before it returns, so a test can check the result on its
        // next line.
        wxCommandEvent event(wxEVT_MENU, id);
        m_view->ProcessEvent(event);
    }

    // Returns the picture as packed RGB bytes. Row 0 is the bottom row, which is why
    // CountInkBelowLeft takes the low y values.
    CRGBImage Capture()
    {
        CRGBImage rgb;
        m_view->CaptureImage(nullptr, nullptr, &rgb);
        return rgb;
    }

    // Reads a matrix of the view's context in OpenGL's column-major order: entry 0 is the x part
    // of the turned and scaled x axis, entry 2 its z part. If the context cannot be made current,
    // the result stays all zero.
    std::array<float, 16> Matrix(GLenum which)
    {
        std::array<float, 16> m{};
        if (m_view->GetContext().MakeCurrent())
            glGetFloatv(which, m.data());
        m_view->GetContext().ReleaseCurrent();
        return m;
    }

    // Hands the event straight to the canvas handler; the real pointer does not move. The left
    // flag has to be true on a motion event for it to count as a drag, and false on the button-up
    // event.
    void SendMouse(wxEventType type, int x, int y, bool left)
    {
        wxWindow* canvas = m_view->GetViewWindow();
        wxMouseEvent event(type);
        event.SetEventObject(canvas);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = left;
        canvas->GetEventHandler()->ProcessEvent(event);
    }

    wxDocManager* m_manager = nullptr;
    // This and m_view belong to the document framework. After CloseDocuments both dangle, so a
    // test that closes the documents early must not use them again.
    OpenGL::COpenGLDocument* m_document = nullptr;
    COpenGLView* m_view = nullptr;
};

// Picks the three bytes of one pixel. In an image 200 wide, (100, 75) starts at (75 * 200 + 100) *
// 3 = 45300. The position must lie inside the image.
std::array<std::uint8_t, 3> Pixel(const CRGBImage& image, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * image.GetWidth() + x) * 3;
    return {image.GetPixels()[at], image.GetPixels()[at + 1], image.GetPixels()[at + 2]};
}

TEST_F(COpenGLViewTest, RegistersItsThreeOptionsWithTheirFirstStates)
{
    std::vector<CRenderOption>& options = m_view->GetRenderOptions();
    ASSERT_EQ(3u, options.size());
    EXPECT_EQ((std::set<int>{100}), options[0].selectedValues) << "bounding box: view oriented";
    EXPECT_EQ((std::vector<int>{1, 2}), options[1].itemValues);
    EXPECT_EQ((std::set<int>{1}), options[1].selectedValues) << "axes: labels on, fat vectors off";
    EXPECT_FALSE(options[2].shown) << "the glove hands appear only with the gloves";
    EXPECT_TRUE(options[2].useDisplayList);
    // The glyph meshes are read at the initial update.
    EXPECT_GT(m_view->GetHandMesh(0).GetTriangleCount(), 0);
    EXPECT_GT(m_view->GetHandMesh(1).GetTriangleCount(), 0);
    EXPECT_GT(m_view->GetArrowMesh().GetTriangleCount(), 0);
}

// The option ids count in hundreds from 10100: 10100 shows or hides the first option, 10101 is its
// first item, and 10202 is the second item of the second option, whose value is 2. By that count
// 10499 would belong to a fourth option.
TEST_F(COpenGLViewTest, RenderCommandsToggleAndTheirMenuItemsFollow)
{
    auto state = [this](int id)
    {
        wxUpdateUIEvent update(id);
        m_view->ProcessEvent(update);
        // The enabled flag means something only if the handler set it; an item the handler left
        // alone counts as enabled.
        return std::make_pair(update.GetChecked(), update.GetSetEnabled() ? update.GetEnabled() : true);
    };
    EXPECT_EQ(std::make_pair(true, true), state(10100)) << "bounding box shown";
    EXPECT_EQ(std::make_pair(true, true), state(10101)) << "view oriented";
    EXPECT_EQ(std::make_pair(false, true), state(10202)) << "fat vectors off";
    Command(10202);
    EXPECT_EQ((std::set<int>{1, 2}), m_view->GetRenderOptions()[1].selectedValues);
    EXPECT_FALSE(m_view->GetRenderOptions()[1].listValid) << "the option is drawn anew";
    // Hiding the option leaves its selected values alone, so its item is still checked below
    // although it is disabled.
    Command(10100);
    EXPECT_FALSE(m_view->GetRenderOptions()[0].shown);
    EXPECT_EQ(std::make_pair(true, false), state(10101)) << "items of a hidden option are disabled";
    Command(10499); // no such option: nothing happens
    EXPECT_EQ(3u, m_view->GetRenderOptions().size());
}

TEST_F(COpenGLViewTest, SolidBoundingBoxIsLitInTheMiddleOfTheView)
{
    Command(10101); // "&View oriented" off: the opaque box
    Command(10200); // axes hidden
    const CRGBImage image = Capture();
    ASSERT_EQ(200, image.GetWidth());
    ASSERT_EQ(150, image.GetHeight());
    const std::array<std::uint8_t, 3> centre = Pixel(image, 100, 75);
    EXPECT_FALSE(IsWhite(centre));
    EXPECT_GT(centre[0], centre[2]) << "the box's material is orange: more red than blue";
    EXPECT_TRUE(IsWhite(Pixel(image, 2, 2))) << "the white background around the framed box";
}

// Takes one picture in each state of the box. Command(10101) is a toggle and the option starts
// selected, so the translucent room has to be captured first and the solid box after the switch.
TEST_F(COpenGLViewTest, ViewOrientedBoxShowsOnlyTheFarWallsWithGrids)
{
    Command(10200); // axes hidden
    const CRGBImage room = Capture();
    Command(10101);
    const CRGBImage solid = Capture();
    // Seen head-on, the translucent far wall lets the white background through: lighter than the solid box.
    const std::array<std::uint8_t, 3> roomCentre = Pixel(room, 100, 75);
    const std::array<std::uint8_t, 3> solidCentre = Pixel(solid, 100, 75);
    EXPECT_GT(roomCentre[2], solidCentre[2]);
    EXPECT_FALSE(IsWhite(roomCentre));
}

// Pixels of the lower-left quarter that are not the white background.
int CountInkBelowLeft(const CRGBImage& image)
{
    int inked = 0;
    // Integer halves of a 200 x 150 picture give 100 columns and 75 rows, so at most 7500 pixels
    // are counted.
    for (int y = 0; y < image.GetHeight() / 2; ++y)
        for (int x = 0; x < image.GetWidth() / 2; ++x)
            inked += IsWhite(Pixel(image, x, y)) ? 0 : 1;
    return inked;
}

// With the box hidden, the axes alone leave ink in the counted quarter. The view is captured with
// and without labels, and the difference between the two counts is the ink of the letters.
TEST_F(COpenGLViewTest, AxesAndTheirLettersAreDrawnAtTheExtentsMinimumCorner)
{
    Command(10100); // bounding box hidden
    const CRGBImage labelled = Capture();
    Command(10201); // "&Labels" off
    const CRGBImage bare = Capture();
    // The extent -1..1 is framed to -0.5..0.5; its minimum corner lies left of and below the centre.
    const int arrows = CountInkBelowLeft(bare);
    EXPECT_GT(arrows, 5);
    EXPECT_GT(CountInkBelowLeft(labelled), arrows + 10) << "the letters x, y and z";
    EXPECT_TRUE(IsWhite(Pixel(labelled, 150, 120)));
}

// Takes one view through a full turn, a quarter turn, a wheel step and a resize; each part starts
// from the state the one before it left.
TEST_F(COpenGLViewTest, DragTurnsTheViewAndResizeKeepsTheTurnAndZoom)
{
    const std::array<float, 16> framed = Matrix(GL_MODELVIEW_MATRIX);
    EXPECT_NEAR(0.5f, framed[0], 1e-6f) << "the extent's largest side (2) is framed to 1";
    SendMouse(wxEVT_LEFT_DOWN, 100, 75, true);
    SendMouse(wxEVT_MOTION, 275, 75, true);
    SendMouse(wxEVT_LEFT_UP, 275, 75, false);
    // 175 pixels of S = 175: a full turn about y would be 360 degrees; this is exactly one turn.
    const std::array<float, 16> turned = Matrix(GL_MODELVIEW_MATRIX);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(framed[i], turned[i], 1e-4f) << i;
    SendMouse(wxEVT_LEFT_DOWN, 100, 75, true);
    // Integer division makes this 43 pixels, which is 43 / 175 * 360 = 88.5 degrees rather than
    // 90. Entry 0 is then 0.5 * cos(88.5) = about 0.013 instead of 0, which is why the two checks
    // below allow 0.02.
    SendMouse(wxEVT_MOTION, 100 + 175 / 4, 75, true);
    SendMouse(wxEVT_LEFT_UP, 100 + 175 / 4, 75, false);
    const std::array<float, 16> quarter = Matrix(GL_MODELVIEW_MATRIX);
    EXPECT_NEAR(0.0f, quarter[0], 2e-2f) << "a quarter turn about y brings x onto -z";
    EXPECT_NEAR(-0.5f, quarter[2], 2e-2f);
    // A quick release spins on; once stopped, the spin's last tick re-applies the drag, so let it pass
    // before the resize changes the drag's scale.
    m_view->StopSpin();
    PumpFor(60);

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(m_view->GetViewWindow());
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    m_view->GetViewWindow()->GetEventHandler()->ProcessEvent(wheel);
    // After one notch of the wheel, entry 15 of the projection shows the zoom; the same value has
    // to be there again after the resize.
    EXPECT_NEAR(2.85f, Matrix(GL_PROJECTION_MATRIX)[15], 1e-5f);

    m_view->GetFrame()->SetClientSize(300, 100 + m_view->GetStripHeight());
    PumpFor(150);
    const std::array<float, 16> resized = Matrix(GL_MODELVIEW_MATRIX);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(quarter[i], resized[i], 1e-5f) << i;
    // In a canvas three times as wide as high, a unit of x covers as many pixels as a unit of y
    // only if the x scale is a third of the y scale.
    const std::array<float, 16> projection = Matrix(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(2.85f, projection[15], 1e-5f);
    EXPECT_NEAR(projection[5] / 3.0f, projection[0], 1e-4f) << "the aspect follows the 300 x 100 canvas";
}

// Saves an orientation, disturbs both turn and frame size, and opens the file again; then tries a
// missing file and one that does not suit the mesh. The count of recorded messages runs through
// the whole test: 0 after the good open, 1 after the missing file, 2 after the refusal.
TEST_F(COpenGLViewTest, OrientationFileSavesAndRestoresTheViewAndFrameSize)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    const fs::path path = fs::temp_directory_path() / "tessorel_view_test.ori";
    SendMouse(wxEVT_LEFT_DOWN, 100, 75, true);
    SendMouse(wxEVT_MOTION, 130, 95, true);
    SendMouse(wxEVT_LEFT_UP, 130, 95, false);
    // A released drag can go on spinning, and the matrix read next has to be the one that is
    // saved.
    m_view->StopSpin();
    const std::array<float, 16> saved = Matrix(GL_MODELVIEW_MATRIX);
    const wxSize frameSize = m_view->GetFrame()->GetSize();
    ASSERT_TRUE(m_view->SaveOrientationFile(path.string()));
    EXPECT_EQ(path.string(), m_view->GetOrientationFileName());
    EXPECT_EQ(148u, fs::file_size(path));

    SendMouse(wxEVT_LEFT_DOWN, 100, 75, true);
    SendMouse(wxEVT_MOTION, 40, 75, true);
    SendMouse(wxEVT_LEFT_UP, 40, 75, false);
    m_view->StopSpin();
    m_view->GetFrame()->SetSize(frameSize.GetWidth() + 40, frameSize.GetHeight() + 20);
    ASSERT_TRUE(m_view->OpenOrientationFile(path.string()));
    const std::array<float, 16> restored = Matrix(GL_MODELVIEW_MATRIX);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(saved[i], restored[i], 1e-6f) << i;
    EXPECT_EQ(frameSize, m_view->GetFrame()->GetSize());
    EXPECT_TRUE(reporter.Texts().empty());

    EXPECT_FALSE(m_view->OpenOrientationFile(path.string() + ".missing"));
    ASSERT_EQ(1u, reporter.Texts().size());
    EXPECT_EQ(0u, reporter.Texts()[0].find("Could not open: " + path.string() + ".missing\n"))
        << reporter.Texts()[0];

    // The same file on a document whose mesh lies elsewhere (another specimen) would show nothing of it:
    // refused with words, the view kept.
    m_document->SetExtent({400.0f, 430.0f, -20.0f, 10.0f, 55.0f, 80.0f});
    // Read after the extent has changed, so that the comparison below covers only what the refused
    // open does. The new extent, 400 to 430 in x, lies far from the -1 to 1 of the saved view.
    const std::array<float, 16> before = Matrix(GL_MODELVIEW_MATRIX);
    EXPECT_FALSE(m_view->OpenOrientationFile(path.string()));
    ASSERT_EQ(2u, reporter.Texts().size());
    EXPECT_NE(std::string::npos,
              reporter.Texts()[1].find("nothing of the mesh falls in this orientation's view"))
        << reporter.Texts()[1];
    const std::array<float, 16> after = Matrix(GL_MODELVIEW_MATRIX);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]) << i;
    fs::remove(path);
}

TEST_F(COpenGLViewTest, PresetGloveOrientationIsOfferedAndApplied)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    m_view->StartPinchGlove();
    ASSERT_EQ(1u, reporter.Texts().size());
    EXPECT_EQ("Load preset pinch glove orientation?", reporter.Texts()[0]);
    // The preset's scale differs from the framed 0.5 by only about 0.0000019, so it takes a
    // tolerance as small as 0.0000001 to tell the loaded preset from the view as it started.
    EXPECT_NEAR(0.499998093f, Matrix(GL_MODELVIEW_MATRIX)[0], 1e-7f);
    EXPECT_NEAR(1.67647982f, Matrix(GL_PROJECTION_MATRIX)[15], 1e-6f);
    EXPECT_EQ(wxSize(533, 552), m_view->GetFrame()->GetSize());
    EXPECT_TRUE(m_view->GetRenderOptions()[2].shown) << "the glove hands are shown";
    m_view->StopPinchGlove();
    EXPECT_FALSE(m_view->GetRenderOptions()[2].shown);
}

// Prints into a bitmap. The page is cleared to blue first, so that pixels the print did not touch
// can be told from the picture's white background.
TEST_F(COpenGLViewTest, PrintedPageHoldsTheViewFittedToThePage)
{
    Command(10101); // the opaque box
    wxBitmap page(400, 600, 24);
    wxMemoryDC dc(page);
    dc.SetBackground(*wxBLUE_BRUSH);
    dc.Clear();
    m_view->PrintPage(dc, 400, 600, false);
    // The bitmap has to be released from the memory DC before its pixels are converted.
    dc.SelectObject(wxNullBitmap);
    const wxImage printed = page.ConvertToImage();
    // Aspect 0.75: a 400 x 300 picture at (0, 150); the box in its middle, white around it.
    EXPECT_EQ(255, printed.GetBlue(200, 100)) << "page outside the picture";
    // The picture covers rows 150 to 449, since (600 - 300) / 2 = 150. So row 100 is bare page,
    // row 160 lies just inside the picture and row 300 is its middle.
    EXPECT_EQ(0, printed.GetRed(200, 100));
    EXPECT_EQ(255, printed.GetRed(5, 160)) << "white corner of the picture";
    EXPECT_GT(printed.GetRed(200, 300), printed.GetBlue(200, 300)) << "the orange box";
    EXPECT_FALSE(m_view->GetContext().IsPrinting());
}

// Goes through the dialog as a user would: a refused start, a good start, then the close box. The
// name is given without an ending, and the finished file is looked for with .avi added.
TEST_F(COpenGLViewTest, MovieRecordsFramesOfTheViewIntoAnAviFile)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    const fs::path path = fs::temp_directory_path() / "tessorel_view_movie";
    fs::remove(path.string() + ".avi"); // an earlier run's take would be asked about
    Command(2012);
    CCaptureDialog* dialog = m_view->GetCaptureDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(dialog->IsShown());

    dialog->GetSettings().frameRateText = "0";
    dialog->TransferDataToWindow();
    wxCommandEvent start(wxEVT_BUTTON, CCaptureDialog::kStartId);
    dialog->ProcessWindowEvent(start);
    EXPECT_FALSE(dialog->IsRecording()) << "a frame rate below 1 is refused";
    // Two messages arrive, the reason and then the dialog's own words; the second is checked.
    ASSERT_EQ(2u, reporter.Texts().size());
    EXPECT_EQ("Error creating AVI file.  Check filename and fps.", reporter.Texts()[1]);

    dialog->GetSettings().frameRateText = "25";
    dialog->GetSettings().fileName = path.string();
    dialog->TransferDataToWindow();
    dialog->ProcessWindowEvent(start);
    ASSERT_TRUE(dialog->IsRecording());
    EXPECT_TRUE(m_view->IsCapturingMovie());
    // Frames are taken while events run, so wait for three of them; the frame count in the file's
    // header is later checked against that number.
    PumpUiEvents([dialog]() { return dialog->GetRecorder()->GetFrameCounter() >= 3; }, 5000);
    wxCloseEvent close(wxEVT_CLOSE_WINDOW);
    close.SetCanVeto(true);
    dialog->ProcessWindowEvent(close);
    EXPECT_FALSE(dialog->IsShown()) << "the close box stops the recording and closes, as Stop and Close do";
    EXPECT_FALSE(dialog->IsRecording());
    EXPECT_FALSE(m_view->IsCapturingMovie());

    const fs::path movie = path.string() + ".avi";
    ASSERT_TRUE(fs::exists(movie));
    std::ifstream in(movie, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 224u);
    // Joins four bytes, lowest first, as RIFF files store numbers. The top byte is cast to
    // unsigned before the shift, because 128 or more shifted by 24 would not fit an int.
    auto u32 = [&bytes](std::size_t at)
    {
        return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
               (static_cast<unsigned>(bytes[at + 3]) << 24);
    };
    EXPECT_EQ(0, std::memcmp(bytes.data(), "RIFF", 4));
    // The offsets follow from the fixed AVI headers. The main header's data starts at 32, which
    // puts the frame count at 48, the width at 64 and the height at 68; the stream header's data
    // starts at 108, which puts the rate at 132.
    EXPECT_GE(u32(48), 3u) << "frames";
    EXPECT_EQ(200u, u32(64)) << "width: the canvas, a multiple of 4";
    EXPECT_EQ(148u, u32(68)) << "height: 150 rounded down to a multiple of 4";
    EXPECT_EQ(25u, u32(132)) << "rate";
    // The first frame's first pixel is the white background (blue, green, red).
    EXPECT_EQ(255, bytes[232]);
    EXPECT_EQ(255, bytes[234]);
    fs::remove(movie);
}

TEST_F(COpenGLViewTest, ClosingTheViewWhileRecordingFinishesTheMovie)
{
    const fs::path path = fs::temp_directory_path() / "tessorel_view_closed.avi";
    fs::remove(path);
    Command(2012);
    CCaptureDialog* dialog = m_view->GetCaptureDialog();
    ASSERT_NE(nullptr, dialog);
    dialog->GetSettings().fileName = path.string();
    dialog->TransferDataToWindow();
    ASSERT_TRUE(dialog->StartRecording());
    PumpUiEvents([dialog]() { return dialog->GetRecorder()->GetFrameCounter() >= 1; }, 5000);
    // From here on dialog and m_view must not be used, since closing the documents takes the view
    // and its windows away.
    m_manager->CloseDocuments(true);
    PumpFor(50);
    ASSERT_TRUE(fs::exists(path)) << "the recording was stopped and the file finished";
    EXPECT_FALSE(fs::exists(path.string() + ".partial"));
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 12u);
    // A RIFF file states its length without the 4-byte tag and the length field itself, so a file
    // of 1000 bytes says 992. The number can only be right if the header was completed at the end
    // of the recording.
    EXPECT_EQ(bytes.size() - 8, bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (bytes[7] << 24));
    fs::remove(path);
}

// A movie refused at Start (a folder nobody may write) is said in boxes that the Capture dialog owns, so
// they stand in front of it and the dialog takes input again once they are answered. The click is a real
// one on the dialog's Start button.
TEST_F(COpenGLViewTest, CaptureDialogOwnsTheBoxesOfARefusedMovie)
{
    Command(2012);
    CCaptureDialog* dialog = m_view->GetCaptureDialog();
    ASSERT_NE(nullptr, dialog);
    dialog->GetSettings().fileName = "/sys/m2.avi";
    dialog->TransferDataToWindow();
    PumpUiEvents([dialog]() { return dialog->IsShownOnScreen(); }, 3000);
    std::vector<std::string> captions;
    std::vector<bool> ownedByDialog;
    // Answers each modal box with OK and notes its title and whether the dialog is its parent. No
    // recording reporter is set in this test, so that real boxes appear.
    CAnswerModal boxes(wxID_OK,
                       [&](wxDialog& box)
                       {
                           captions.push_back(box.GetTitle().utf8_string());
                           ownedByDialog.push_back(box.GetParent() == dialog);
                       });
    wxWindow* start = dialog->FindWindow(CCaptureDialog::kStartId);
    ASSERT_NE(nullptr, start);
    wxUIActionSimulator mouse;
    mouse.MouseMove(start->GetScreenRect().GetPosition() + start->GetSize() / 2);
    // The simulated pointer takes time to arrive; a click sent too early would land elsewhere.
    PumpUiEventsUntilSeen([start]() { return start->GetScreenRect().Contains(wxGetMousePosition()); }, 3000);
    mouse.MouseClick();
    PumpUiEvents([&]() { return boxes.Seen() >= 2; }, 5000);
    ASSERT_EQ(2, boxes.Seen()) << "the reason, then the dialog's own words";
    EXPECT_EQ("AVI Error", captions.back());
    EXPECT_EQ((std::vector<bool>{true, true}), ownedByDialog);
    EXPECT_FALSE(dialog->IsRecording());
    EXPECT_TRUE(start->IsEnabled()) << "the dialog is ready for another name";
}

// A view resized while it records would give frames with the smaller view in a corner: the recording
// stops at the resize with words, and every frame of the movie has the first frame's size.
TEST_F(COpenGLViewTest, ResizeWhileRecordingStopsWithFramesOfOneSize)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    const fs::path path = fs::temp_directory_path() / "tessorel_view_resized.avi";
    fs::remove(path);
    Command(2012);
    CCaptureDialog* dialog = m_view->GetCaptureDialog();
    ASSERT_NE(nullptr, dialog);
    dialog->GetSettings().fileName = path.string();
    dialog->GetSettings().frameRateText = "25";
    dialog->TransferDataToWindow();
    ASSERT_TRUE(dialog->StartRecording());
    // Three frames of the first size have to be in the file before the resize, or there would be
    // nothing to compare.
    PumpUiEvents([dialog]() { return dialog->GetRecorder()->GetFrameCounter() >= 3; }, 5000);
    m_view->GetFrame()->SetClientSize(120, 90 + m_view->GetStripHeight());
    // The stop comes with the events that follow the resize, so it has to be waited for.
    PumpUiEvents([dialog]() { return !dialog->IsRecording(); }, 5000);
    EXPECT_FALSE(dialog->IsRecording()) << "the resize stopped the recording";
    ASSERT_EQ(1u, reporter.Texts().size());
    EXPECT_NE(std::string::npos, reporter.Texts()[0].find("changed its size while it was being recorded"));
    EXPECT_NE(std::string::npos, reporter.Texts()[0].find("200 x 148 pixels"));

    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 224u);
    auto u32 = [&bytes](std::size_t at)
    {
        return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
               (static_cast<unsigned>(bytes[at + 3]) << 24);
    };
    EXPECT_EQ(200u, u32(64));
    EXPECT_EQ(148u, u32(68));
    // Every frame chunk holds exactly one frame of the first size.
    const std::uint32_t frames = u32(48);
    EXPECT_GE(frames, 3u);
    std::size_t at = 224;
    for (std::uint32_t k = 0; k < frames; ++k)
    {
        ASSERT_EQ(0, std::memcmp(bytes.data() + at, "00db", 4));
        // 200 pixels of 3 bytes make a row of 600, already a multiple of 4, so rows need no
        // padding: 600 * 148 = 88800 bytes.
        EXPECT_EQ(200u * 3 * 148, u32(at + 4));
        at += 8 + u32(at + 4);
    }
    // The index has to follow directly after the counted frames, which shows that the header's
    // count and the number of chunks agree.
    EXPECT_EQ(0, std::memcmp(bytes.data() + at, "idx1", 4));
    fs::remove(path);
}

TEST_F(COpenGLViewTest, SpinningFrictionCommandTogglesTheTrackball)
{
    EXPECT_TRUE(m_view->GetTrackball().GetFriction());
    Command(COpenGLView::kSpinningFrictionId);
    EXPECT_FALSE(m_view->GetTrackball().GetFriction());
    wxUpdateUIEvent update(COpenGLView::kSpinningFrictionId);
    m_view->ProcessEvent(update);
    EXPECT_FALSE(update.GetChecked());
}

// Reports progress from another thread and checks that it arrives in the window. The cancel event
// is set while work may go on, and a cancel clears it, so the cleared state is the stop signal.
TEST_F(COpenGLViewTest, ProgressReportsFromAWorkerReachTheStrip)
{
    CProgressManager manager;
    m_view->InitProgressManager(manager);
    std::thread worker([&manager]() { manager.SetProgress(0, 100); });
    // Joined before the pump, so the manager outlives the thread and the strip is checked only
    // after the event loop has run.
    worker.join();
    PumpFor(50);
    wxWindow* cancel = m_view->GetViewPanel()->FindWindow(CQuorlCommonView::kCancelButtonId);
    ASSERT_NE(nullptr, cancel);
    EXPECT_TRUE(cancel->IsEnabled());
    EXPECT_TRUE(m_view->IsCancelEventSet());
    m_view->CancelTasksCommand();
    EXPECT_FALSE(cancel->IsEnabled());
    EXPECT_FALSE(m_view->IsCancelEventSet());
    // The closing report, 100 of 100, sets the event again and leaves the position at 0, ready for
    // the next task.
    EXPECT_TRUE(manager.SetProgress(100, 100)) << "the callback always answers go on";
    EXPECT_TRUE(m_view->IsCancelEventSet());
    EXPECT_EQ(0, m_view->GetProgressDisplay().position);
}

} // namespace

// A second take never replaces the first without a word: Start with the first take's name asks, No keeps
// the first take whole, Yes records over it. Every press is a real click on the dialog's buttons, and a
// name that merely contains "avi" gets its ending.
TEST_F(COpenGLViewTest, ASecondTakeAsksBeforeReplacingTheFirst)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    const fs::path base = fs::temp_directory_path() / "tessorel_avian_take";
    const fs::path movie = base.string() + ".avi";
    fs::remove(movie);
    Command(2012);
    CCaptureDialog* dialog = m_view->GetCaptureDialog();
    ASSERT_NE(nullptr, dialog);
    dialog->GetSettings().fileName = base.string();
    dialog->GetSettings().frameRateText = "25";
    dialog->TransferDataToWindow();
    PumpUiEvents([dialog]() { return dialog->IsShownOnScreen(); }, 3000);
    wxUIActionSimulator mouse;
    // Clicks a button with the simulated mouse. It first waits until the button is enabled,
    // because the click before may still be taking effect, and then until the pointer is really
    // over it.
    auto click = [&](int id)
    {
        wxWindow* button = dialog->FindWindow(id);
        PumpUiEvents([button]() { return button->IsEnabled(); }, 3000);
        mouse.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
        PumpUiEventsUntilSeen([button]() { return button->GetScreenRect().Contains(wxGetMousePosition()); },
                              3000);
        mouse.MouseClick();
    };
    click(CCaptureDialog::kStartId);
    PumpUiEvents(
        [dialog]() { return dialog->IsRecording() && dialog->GetRecorder()->GetFrameCounter() >= 3; }, 5000);
    ASSERT_TRUE(dialog->IsRecording());
    click(CCaptureDialog::kStopId);
    PumpUiEvents([dialog]() { return !dialog->IsRecording(); }, 5000);
    ASSERT_TRUE(fs::exists(movie)) << "\"tessorel_avian_take\" got its .avi ending";
    EXPECT_TRUE(reporter.Texts().empty());
    EXPECT_NE(std::string::npos, dialog->GetResultText().find("tessorel_avian_take.avi: "))
        << dialog->GetResultText();
    // Kept to show after the No that the first take still has its size.
    const auto firstTake = fs::file_size(movie);

    reporter.ScriptAnswer(Platform::MessageAnswer::No);
    click(CCaptureDialog::kStartId);
    PumpUiEvents([&reporter]() { return reporter.Texts().size() >= 1; }, 5000);
    ASSERT_EQ(1u, reporter.Texts().size());
    EXPECT_NE(std::string::npos, reporter.Texts()[0].find("already exists")) << reporter.Texts()[0];
    EXPECT_EQ(Platform::MessageButtons::YesNo, reporter.Messages()[0].buttons);
    EXPECT_FALSE(dialog->IsRecording()) << "No keeps the first take";
    EXPECT_EQ(firstTake, fs::file_size(movie));

    reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    click(CCaptureDialog::kStartId);
    PumpUiEvents([dialog]() { return dialog->IsRecording(); }, 5000);
    ASSERT_TRUE(dialog->IsRecording()) << "Yes records over it";
    EXPECT_EQ(2u, reporter.Texts().size());
    click(CCaptureDialog::kStopId);
    PumpUiEvents([dialog]() { return !dialog->IsRecording(); }, 5000);
    EXPECT_FALSE(fs::exists(movie.string() + ".partial"));
    fs::remove(movie);
}

namespace
{

// A tab of the main window keeps its page's size: a view saved in a window of another size is shown at the
// tab's own, and the strip says so; a view saved at the tab's size says nothing.
TEST(COpenGLViewTabTest, ATabSaysItShowsASavedViewAtItsOwnSize)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    auto* parent = new wxMDIParentFrame(nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(640, 480));
    parent->Show();
    wxWindow* formerTop = wxTheApp->GetTopWindow();
    // Done before the document is created, so that the view can open as a tab of this window;
    // whether it did is checked below. cleanUp gives the former top window back.
    wxTheApp->SetTopWindow(parent);
    auto* manager = new wxDocManager;
    new wxDocTemplate(manager, "GL test", "*.gltest", wxEmptyString, "gltest", "GL Doc", "GL View",
                      wxCLASSINFO(OpenGL::COpenGLDocument), wxCLASSINFO(OpenGL::COpenGLView));
    wxDocument* document = manager->CreateDocument("", wxDOC_NEW);
    auto* view = document != nullptr ? dynamic_cast<COpenGLView*>(document->GetFirstView()) : nullptr;
    // Does the work of a fixture's TearDown on both ways out: the documents go first, then the
    // manager, then the parent window. The checks after the early exit use EXPECT, which goes on
    // after a failure, so the call at the end is still reached.
    const auto cleanUp = [&]()
    {
        manager->CloseDocuments(true);
        PumpFor(50);
        delete manager;
        wxTheApp->SetTopWindow(formerTop);
        parent->Destroy();
        PumpFor(20);
    };
    if (view == nullptr || wxDynamicCast(view->GetFrame(), wxMDIChildFrame) == nullptr)
    {
        cleanUp();
        FAIL() << "the view is not in a tab";
    }
    PumpUiEvents([view]() { return view->GetViewWindow()->IsShownOnScreen(); }, 3000);
    PumpFor(150);
    wxWindow* tab = view->GetFrame();
    const wxSize shown = tab->GetSize();
    const auto size = [](int w, int h) { return std::to_string(w) + " x " + std::to_string(h); };
    const std::string path = (fs::temp_directory_path() / "tab.ori").string();
    std::string error;
    // Stores a size 300 wider and 200 higher than the tab, as if the view had been saved in a
    // larger window.
    EXPECT_TRUE(view->SaveOrientation(path, shown.GetWidth() + 300, shown.GetHeight() + 200, error)) << error;

    EXPECT_TRUE(view->OpenOrientationFile(path));
    const std::string saved = size(shown.GetWidth() + 300, shown.GetHeight() + 200);
    const std::string own = size(shown.GetWidth(), shown.GetHeight());
    // Compares only the words up to the first comma or full stop; if there is neither, substr
    // takes the whole text.
    EXPECT_EQ("Saved view of " + saved + " shown at " + own,
              view->GetStatusText().substr(0, view->GetStatusText().find_first_of(",.")));
    EXPECT_EQ("The orientation tab.ori was saved in a window of " + saved +
                  " pixels; it is shown at this window's size, " + own + ".",
              view->GetStatusToolTip().substr(0, view->GetStatusToolTip().find(" The proportions")));
    // The strip's field holds the whole of its words.
    wxStaticText* field = nullptr;
    for (wxWindow* child : view->GetViewPanel()->GetChildren())
        if (auto* text = wxDynamicCast(child, wxStaticText);
            text != nullptr && text->GetLabel() == view->GetStatusText())
            field = text;
    EXPECT_NE(nullptr, field);
    if (field != nullptr)
        EXPECT_LE(field->GetTextExtent(field->GetLabel()).GetWidth(), field->GetSize().GetWidth())
            << view->GetStatusText();
    PumpFor(150);
    EXPECT_EQ(shown, tab->GetSize());

    // Emptied first, so that words left from the earlier open cannot be taken for new ones. This
    // time the file is saved at the tab's own size.
    view->ShowStatusText("");
    EXPECT_TRUE(view->SaveOrientationFile(path));
    EXPECT_TRUE(view->OpenOrientationFile(path));
    EXPECT_EQ("", view->GetStatusText());
    EXPECT_TRUE(reporter.Texts().empty()) << testing::PrintToString(reporter.Texts());
    cleanUp();
}

} // namespace
