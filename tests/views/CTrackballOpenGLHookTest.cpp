/*
 * Tests the mouse trackball by sending made-up wxWidgets mouse events to a real OpenGL window and
 * reading the resulting matrices back. Rotation, pan and roll show in the model-view matrix, the
 * camera distance in element 15 of the projection. The clock and the spin timer are replaced, so
 * time passes only when a test raises now, and a spin advances only through Tick. The trackball
 * must be attached to the window's context before events are sent, and it is detached while the
 * window still exists. The last tests cover the cursors shown during a drag.
 */
#include "views/CTrackballOpenGLHook.h"

#include "views/COpenGLWindow.h"
#include "views/LoadResourceCursor.h"
#include "views/OpenGLTestSupport.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace
{

using Toolbox::CTrackballHook;

// The OpenGL trackball with a clock and a spin timer that the test drives.
class CTestTrackball : public OpenGL::CTrackballOpenGLHook
{
public:
    std::uint32_t now = 1000;
    int timerStarts = 0;
    bool timerRunning = false;

    // Plays one timer event. It does not move the clock, so tests raise now first to let time pass
    // between ticks.
    void Tick(int id) { OnSpinTimer(id); }

protected:
    std::uint32_t GetTickCount() const override { return now; }
    // Only records that the spin would run; no real timer is created, so no tick can arrive
    // between two checks.
    int StartTimer(int id, int /*intervalMs*/) override
    {
        ++timerStarts;
        timerRunning = true;
        return id;
    }
    void StopTimer(int /*id*/) override { timerRunning = false; }
};

// Needs a current context. OpenGL stores columns one after another, so elements 12 and 13 are the
// x and y translation.
std::array<float, 16> Matrix(GLenum which)
{
    std::array<float, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

class CTrackballOpenGLHookTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Client 200 x 100: drags are measured against S = (200 + 100) / 2 = 150 pixels.
        m_window = new OpenGL::COpenGLWindow(m_frame.Get(), wxID_ANY, wxDefaultPosition, wxSize(200, 100));
        m_frame.ShowAndWait(m_window);
        // The expected angles and distances are worked out from this size, so a window manager
        // that imposes another one must stop the test here.
        ASSERT_EQ(wxSize(200, 100), m_window->GetClientSize());
        m_trackball.Attach(&m_window->GetContext());
        ASSERT_TRUE(Context().MakeCurrent());
        Context().Resize(200, 100);
        // Starts from the identity, so that a drag's result can be compared with a single rotation
        // or translation.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Context().ReleaseCurrent();
    }

    // Detaches while the window is alive; the frame and its window go only when the fixture is
    // destroyed.
    void TearDown() override { m_trackball.Attach(nullptr); }

    OpenGL::COpenGLContext& Context() { return m_window->GetContext(); }

    // ProcessEvent runs the handlers before it returns, so the effect can be checked at once. The
    // buttons are those held after the event: a release passes 0 unless another button is still
    // down.
    void Send(wxEventType type, int x, int y, int buttons, bool control = false, bool shift = false)
    {
        wxMouseEvent event(type);
        event.SetEventObject(m_window);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = (buttons & CTrackballHook::kLeftButton) != 0;
        event.m_middleDown = (buttons & CTrackballHook::kMiddleButton) != 0;
        event.m_rightDown = (buttons & CTrackballHook::kRightButton) != 0;
        event.SetControlDown(control);
        event.SetShiftDown(shift);
        m_window->GetEventHandler()->ProcessEvent(event);
    }

    // With a wheel delta of 120, a rotation of 120 is one notch and the sign gives the direction.
    void SendWheel(int rotation)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(m_window);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        m_window->GetEventHandler()->ProcessEvent(event);
    }

    // A drag with one button from (x0, y0) to (x1, y1), moves 10 ms apart, released after holdMs.
    void Drag(int button, int x0, int y0, int x1, int y1, bool control = false, std::uint32_t holdMs = 300)
    {
        const wxEventType down = button == CTrackballHook::kLeftButton     ? wxEVT_LEFT_DOWN
                                 : button == CTrackballHook::kMiddleButton ? wxEVT_MIDDLE_DOWN
                                                                           : wxEVT_RIGHT_DOWN;
        const wxEventType up = button == CTrackballHook::kLeftButton     ? wxEVT_LEFT_UP
                               : button == CTrackballHook::kMiddleButton ? wxEVT_MIDDLE_UP
                                                                         : wxEVT_RIGHT_UP;
        Send(down, x0, y0, button, control);
        // Integer steps that end exactly on the target: 30 pixels pass through 7, 15, 22 and 30.
        for (int i = 1; i <= 4; ++i)
        {
            m_trackball.now += 10;
            Send(wxEVT_MOTION, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, button, control);
        }
        // Time without a motion before the release. The default 300 ms counts as holding still,
        // while the 5 ms used by the spin tests leaves the drag's speed in place.
        m_trackball.now += holdMs;
        Send(up, x1, y1, 0, control);
    }

    std::array<float, 16> Current(GLenum which)
    {
        Context().MakeCurrent();
        const std::array<float, 16> m = Matrix(which);
        Context().ReleaseCurrent();
        return m;
    }

    // The model-view that Rotate(angle, ax, ay) makes from the identity.
    std::array<float, 16> Rotated(float angle, float ax, float ay, float az)
    {
        Context().MakeCurrent();
        glMatrixMode(GL_MODELVIEW);
        // Push and pop leave the view's own matrix as it was, so the expected value can be made in
        // the same context without disturbing the actual one.
        glPushMatrix();
        glLoadIdentity();
        glRotatef(angle, ax, ay, az);
        const std::array<float, 16> m = Matrix(GL_MODELVIEW_MATRIX);
        glPopMatrix();
        Context().ReleaseCurrent();
        return m;
    }

    CTestFrame m_frame{200, 100};
    OpenGL::COpenGLWindow* m_window = nullptr;
    CTestTrackball m_trackball;
};

void ExpectNear(const std::array<float, 16>& expected, const std::array<float, 16>& actual)
{
    // The tolerance allows for float rounding when a drag is applied in several small steps.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-5f) << "element " << i;
}

TEST_F(CTrackballOpenGLHookTest, LeftDragRotatesAboutTheAxisAcrossTheDrag)
{
    Drag(CTrackballHook::kLeftButton, 100, 50, 130, 50);
    // 30 pixels of 150: 72 degrees about (dy, dx, 0) = (0, 30, 0).
    ExpectNear(Rotated(72.0f, 0.0f, 1.0f, 0.0f), Current(GL_MODELVIEW_MATRIX));
    EXPECT_FALSE(m_trackball.IsDragging());
    EXPECT_FALSE(m_trackball.timerRunning) << "held still before the release: no spin";
}

TEST_F(CTrackballOpenGLHookTest, DragsOfOnePixelChangeNothing)
{
    // The four steps of such a drag land on 0, 0, 0 and 1 pixels, so the whole movement stays at
    // one pixel.
    const std::array<float, 16> modelView = Current(GL_MODELVIEW_MATRIX);
    Drag(CTrackballHook::kLeftButton, 100, 50, 101, 50);
    ExpectNear(modelView, Current(GL_MODELVIEW_MATRIX));
    Drag(CTrackballHook::kRightButton, 100, 50, 100, 51);
    ExpectNear(modelView, Current(GL_MODELVIEW_MATRIX));
}

TEST_F(CTrackballOpenGLHookTest, RightDragPansByTheCameraDistance)
{
    // The drag is 40 right and 20 up. Both parts are divided by 200, not by the height of 100, and
    // multiplied by the distance 2.5, which gives 0.5 and 0.25.
    Drag(CTrackballHook::kRightButton, 100, 50, 140, 30);
    const std::array<float, 16> m = Current(GL_MODELVIEW_MATRIX);
    EXPECT_NEAR(40.0f / 200.0f * 2.5f, m[12], 1e-5f);
    EXPECT_NEAR(20.0f / 200.0f * 2.5f, m[13], 1e-5f) << "screen y runs down, the view's up";
}

TEST_F(CTrackballOpenGLHookTest, MiddleDragRollsAboutTheViewAxis)
{
    // Only the horizontal part counts: -25 of 150 pixels is -60 degrees, and the 30 pixels
    // downwards add nothing.
    Drag(CTrackballHook::kMiddleButton, 100, 50, 75, 80);
    ExpectNear(Rotated(-60.0f, 0.0f, 0.0f, 1.0f), Current(GL_MODELVIEW_MATRIX));
}

TEST_F(CTrackballOpenGLHookTest, WheelAndControlDragMoveTheCamera)
{
    // From the initial 2.5 one notch leads to 2.85, and two notches back take 0.7 off to reach
    // 2.15.
    SendWheel(120);
    EXPECT_NEAR(2.85f, Current(GL_PROJECTION_MATRIX)[15], 1e-5f) << "a notch forward: 0.35 away";
    SendWheel(-240);
    EXPECT_NEAR(2.15f, Current(GL_PROJECTION_MATRIX)[15], 1e-5f);
    // Control and left: zoom by 36 units per 150 pixels of the larger component, from the drag's start.
    Drag(CTrackballHook::kLeftButton, 100, 50, 110, 20, true);
    // The drag is 10 right and 30 up, so the 30 decides: 30 / 150 * 36 = 7.2, which gives 9.35.
    EXPECT_NEAR(2.15f + 30.0f / 150.0f * 36.0f, Current(GL_PROJECTION_MATRIX)[15], 1e-4f);
    SCOPED_TRACE("a zoom does not rotate");
    ExpectNear(Rotated(0.0f, 0.0f, 0.0f, 1.0f), Current(GL_MODELVIEW_MATRIX));
}

TEST_F(CTrackballOpenGLHookTest, QuickReleaseSpinsOnWithFriction)
{
    // 40 pixels in 40 ms and a release only 5 ms later, so the drag's speed carries over into the
    // spin.
    Drag(CTrackballHook::kLeftButton, 100, 50, 140, 50, false, 5);
    ASSERT_TRUE(m_trackball.timerRunning);
    const float velocity = m_trackball.GetVelocityX();
    EXPECT_GT(velocity, 1.0f);
    const std::array<float, 16> released = Current(GL_MODELVIEW_MATRIX);
    m_trackball.now += 20;
    m_trackball.Tick(CTrackballHook::kSpinTimerId);
    // For a turn about the y axis element 0 is the cosine of the angle, so a further turn changes
    // it.
    EXPECT_NE(released[0], Current(GL_MODELVIEW_MATRIX)[0]) << "the view keeps turning";
    // Friction takes one percent of the speed on each tick.
    EXPECT_NEAR(velocity * 0.99f, m_trackball.GetVelocityX(), 1e-4f);
    m_trackball.Tick(12345);
    EXPECT_NEAR(velocity * 0.99f, m_trackball.GetVelocityX(), 1e-4f) << "another timer changes nothing";

    m_trackball.SetFriction(false);
    m_trackball.now += 20;
    m_trackball.Tick(CTrackballHook::kSpinTimerId);
    EXPECT_NEAR(velocity * 0.99f, m_trackball.GetVelocityX(), 1e-4f) << "without friction the spin keeps up";

    // A new press stops the spin.
    Send(wxEVT_LEFT_DOWN, 10, 10, CTrackballHook::kLeftButton);
    EXPECT_FALSE(m_trackball.timerRunning);
    EXPECT_EQ(0.0f, m_trackball.GetVelocityX());
    Send(wxEVT_LEFT_UP, 10, 10, 0);
}

TEST_F(CTrackballOpenGLHookTest, ZoomSpinHalvesUntilItStops)
{
    Drag(CTrackballHook::kLeftButton, 100, 50, 100, 90, true, 5);
    ASSERT_TRUE(m_trackball.timerRunning);
    int ticks = 0;
    // The limit of 100 ends the test if the spin never stops, instead of hanging it.
    while (m_trackball.timerRunning && ticks < 100)
    {
        const float before = m_trackball.GetVelocityY();
        m_trackball.now += 20;
        m_trackball.Tick(CTrackballHook::kSpinTimerId);
        EXPECT_NEAR(before * 0.5f, m_trackball.GetVelocityY(), 1e-5f);
        ++ticks;
    }
    EXPECT_FALSE(m_trackball.timerRunning);
    // Halving shrinks the speed about a thousandfold in ten ticks, so a zoom dies out quickly
    // compared with the one percent loss of a rotation.
    EXPECT_LT(ticks, 20);
}

TEST_F(CTrackballOpenGLHookTest, SuspensionAndShiftPassPressesOn)
{
    const std::array<float, 16> modelView = Current(GL_MODELVIEW_MATRIX);
    // Without the suspension this drag of 50 pixels would turn the view by 120 degrees and the
    // wheel would move the camera to 2.85.
    m_trackball.Suspend();
    Drag(CTrackballHook::kLeftButton, 100, 50, 150, 50);
    SendWheel(120);
    ExpectNear(modelView, Current(GL_MODELVIEW_MATRIX));
    EXPECT_NEAR(2.5f, Current(GL_PROJECTION_MATRIX)[15], 1e-5f);
    m_trackball.Resume();

    Send(wxEVT_LEFT_DOWN, 100, 50, CTrackballHook::kLeftButton, false, true);
    EXPECT_FALSE(m_trackball.IsDragging()) << "Shift passes the press on to the window";
    Send(wxEVT_LEFT_UP, 100, 50, 0);

    // A second button during a drag starts nothing; its release is ignored.
    Send(wxEVT_LEFT_DOWN, 100, 50, CTrackballHook::kLeftButton);
    Send(wxEVT_RIGHT_DOWN, 100, 50, CTrackballHook::kLeftButton | CTrackballHook::kRightButton);
    // The left button is still reported as down, so the drag has to go on until that button is
    // released.
    Send(wxEVT_RIGHT_UP, 100, 50, CTrackballHook::kLeftButton);
    EXPECT_TRUE(m_trackball.IsDragging());
    Send(wxEVT_LEFT_UP, 100, 50, 0);
    EXPECT_FALSE(m_trackball.IsDragging());
}

} // namespace

namespace
{

TEST(LoadResourceCursorTest, TrackballCursorsLoadAndMissingOnesDoNot)
{
    for (int id : {130, 131, 132, 133})
        EXPECT_TRUE(LoadResourceCursor(id).IsOk()) << id;
    EXPECT_FALSE(LoadResourceCursor(129).IsOk());
}

TEST(CTrackballHookCursorTest, DragShowsItsCursorAndRestoresTheWindowsOwn)
{
    // The cursors are set by a free function rather than on one trackball, so the test puts them
    // back to 0 at its end.
    Toolbox::SetTrackballCursors(132, 130, 131, 133);
    CTestFrame frame(100, 100);
    auto* window = new OpenGL::COpenGLWindow(frame.Get(), wxID_ANY, wxDefaultPosition, wxSize(100, 100));
    frame.ShowAndWait(window);
    OpenGL::CTrackballOpenGLHook trackball;
    trackball.Attach(&window->GetContext());
    // The window has no cursor of its own, so the drag must end with an invalid cursor again
    // rather than with a default one.
    EXPECT_FALSE(window->GetCursor().IsOk());
    wxMouseEvent press(wxEVT_MIDDLE_DOWN);
    press.SetEventObject(window);
    press.m_middleDown = true;
    window->GetEventHandler()->ProcessEvent(press);
    EXPECT_TRUE(window->GetCursor().IsOk()) << "the roll cursor during the drag";
    wxMouseEvent release(wxEVT_MIDDLE_UP);
    release.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(release);
    EXPECT_FALSE(window->GetCursor().IsOk());
    // Detached before the frame and its window go out of scope.
    trackball.Attach(nullptr);
    Toolbox::SetTrackballCursors(0, 0, 0, 0);
}

} // namespace
