/*
 * Turns a window's mouse events into matrix operations that a subclass carries out. A press saves
 * the matrices and the pointer position, and each move reapplies the whole offset from that point,
 * so a drag does not pile up rounding errors. Moves also feed a smoothed velocity. If it is high
 * enough at release, a timer carries an imaginary pointer onward through the same drag code until
 * the velocity fades. The cursor ids must be set before a trackball is constructed, because the
 * constructor loads the cursors.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/CTrackballHook.h"

#include "views/LoadResourceCursor.h"
#include "platform/Ticks.h"

#include <cmath>
#include <cstdlib>

namespace Toolbox
{

namespace
{

int g_defaultCursorId = 0;
int g_panCursorId = 0;
int g_rollCursorId = 0;
int g_zoomCursorId = 0;

// A gap longer than this between samples zeroes the velocity, so holding the mouse still before
// letting go gives no spin.
constexpr std::uint32_t kVelocityWindowMs = 250;

} // namespace

void SetTrackballCursors(int defaultId, int panId, int rollId, int zoomId)
{
    g_defaultCursorId = defaultId;
    g_panCursorId = panId;
    g_rollCursorId = rollId;
    g_zoomCursorId = zoomId;
}

CTrackballHook::CTrackballHook()
    : m_defaultCursor(LoadResourceCursor(g_defaultCursorId)), m_panCursor(LoadResourceCursor(g_panCursorId)),
      m_rollCursor(LoadResourceCursor(g_rollCursorId)), m_zoomCursor(LoadResourceCursor(g_zoomCursorId))
{
}

void CTrackballHook::StopSpin()
{
    // The timer is left running: its next tick finds the velocity below the threshold and stops
    // it.
    m_velocityX = m_velocityY = 0.0f;
}

void CTrackballHook::Suspend()
{
    // A drag in progress is not ended here. Its moves are ignored, but its release still reaches
    // EndDrag, which gives back the capture and the cursor.
    m_suspended = 1;
    m_velocityX = m_velocityY = 0.0f;
}

void CTrackballHook::Resume()
{
    m_suspended = 0;
}

int CTrackballHook::GetKeyFlags(const wxMouseEvent& event)
{
    bool left = event.LeftIsDown() || event.LeftDown();
    bool middle = event.MiddleIsDown() || event.MiddleDown();
    bool right = event.RightIsDown() || event.RightDown();
    // A release event never counts its own button as held, whatever the state bits say.
    left = left && !event.LeftUp();
    middle = middle && !event.MiddleUp();
    right = right && !event.RightUp();
    return (left ? kLeftButton : 0) | (right ? kRightButton : 0) | (middle ? kMiddleButton : 0) |
           (event.ShiftDown() ? kShift : 0) | (event.ControlDown() ? kControl : 0);
}

bool CTrackballHook::WindowProc(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_TIMER)
    {
        OnSpinTimer(event.GetId());
        return false;
    }
    if (type == wxEVT_MOUSE_CAPTURE_LOST)
    {
        // The hook took the capture, so the loss is its to answer.
        OnCaptureLost();
        return true;
    }
    wxMouseEvent* mouse = dynamic_cast<wxMouseEvent*>(&event);
    if (!mouse)
        return false;
    const int flags = GetKeyFlags(*mouse);
    const int x = mouse->GetX();
    const int y = mouse->GetY();
    if (type == wxEVT_MOTION)
        OnMouseMove(flags, x, y);
    else if (type == wxEVT_LEFT_DOWN)
        OnLButtonDown(flags, x, y);
    else if (type == wxEVT_LEFT_UP)
        OnLButtonUp(flags, x, y);
    else if (type == wxEVT_MIDDLE_DOWN)
        OnMButtonDown(flags, x, y);
    else if (type == wxEVT_MIDDLE_UP)
        OnMButtonUp(flags, x, y);
    else if (type == wxEVT_RIGHT_DOWN)
        OnRButtonDown(flags, x, y);
    else if (type == wxEVT_RIGHT_UP)
        OnRButtonUp(flags, x, y);
    else if (type == wxEVT_MOUSEWHEEL && mouse->GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
        OnMouseWheel(mouse->GetWheelRotation(), x, y);
    return false;
}

void CTrackballHook::OnPress(bool& passedOn, int flags, int x, int y, int mode)
{
    // The choice is remembered per button, so the release is treated like its press even if Shift
    // or the suspension changed in between.
    passedOn = m_suspended != 0 || (flags & kShift) != 0;
    if (!passedOn)
        BeginDrag(flags, x, y, mode);
}

void CTrackballHook::OnLButtonDown(int flags, int x, int y)
{
    OnPress(m_leftPassedOn, flags, x, y, kModeLeft);
}

void CTrackballHook::OnMButtonDown(int flags, int x, int y)
{
    OnPress(m_middlePassedOn, flags, x, y, kModeMiddle);
}

void CTrackballHook::OnRButtonDown(int flags, int x, int y)
{
    OnPress(m_rightPassedOn, flags, x, y, kModeRight);
}

void CTrackballHook::OnLButtonUp(int flags, int x, int y)
{
    if (!m_leftPassedOn)
        EndDrag(flags, x, y, kModeLeft);
}

void CTrackballHook::OnMButtonUp(int flags, int x, int y)
{
    if (!m_middlePassedOn)
        EndDrag(flags, x, y, kModeMiddle);
}

void CTrackballHook::OnRButtonUp(int flags, int x, int y)
{
    if (!m_rightPassedOn)
        EndDrag(flags, x, y, kModeRight);
}

void CTrackballHook::OnMouseWheel(int delta, int /*x*/, int /*y*/)
{
    if (m_suspended)
        return;
    BeginUpdate();
    // One notch forward (120) gives Zoom(-0.35). Zoom works from the current position, so
    // successive notches add up.
    Zoom(static_cast<float>(delta) / -120.0f * 0.35f);
    Redraw();
    EndUpdate();
}

void CTrackballHook::OnMouseMove(int flags, int x, int y)
{
    if (m_suspended || !m_dragging)
        return;
    UpdateVelocity(x, y);
    BeginUpdate();
    ApplyDrag(flags, x, y);
    EndUpdate();
}

void CTrackballHook::ApplyDrag(int flags, int x, int y)
{
    if (m_mode == kModeLeft)
        DragRotate(flags, x, y);
    else if (m_mode == kModeRight)
        DragPan(flags, x, y);
    else if (m_mode == kModeMiddle)
        DragRoll(flags, x, y);
}

int CTrackballHook::GetDragScale() const
{
    const wxSize size = GetClientSize();
    return (size.GetWidth() + size.GetHeight()) / 2;
}

void CTrackballHook::DragRotate(int flags, int x, int y)
{
    const int s = GetDragScale();
    // Only the left button alone rotates, and a client area too small to give a scale would mean
    // dividing by zero.
    if ((flags & (kLeftButton | kMiddleButton | kRightButton)) != kLeftButton || s < 1)
        return;
    const int dx = x - m_startX;
    const int dy = y - m_startY;
    if (flags & kControl)
    {
        // The axis with the larger movement decides, with its sign: dx = 30, dy = -70 at scale 700
        // gives -70 / 700 * 36 = -3.6.
        const int v = std::abs(dx) < std::abs(dy) ? dy : dx;
        SetZoom(static_cast<float>(v) / static_cast<float>(s) * 36.0f);
        Redraw();
        return;
    }
    const float r = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    if (r > 1.0f)
    {
        // The axis (dy, dx) lies across the drag direction: 70 pixels to the right at scale 700
        // turns 36 degrees about the vertical axis. The length test above also keeps a zero axis
        // out.
        Rotate(r / static_cast<float>(s) * 360.0f, static_cast<float>(dy), static_cast<float>(dx));
        Redraw();
    }
}

void CTrackballHook::DragRoll(int flags, int x, int /*y*/)
{
    const int s = GetDragScale();
    if ((flags & (kLeftButton | kMiddleButton | kRightButton)) != kMiddleButton || s < 1)
        return;
    // Only horizontal movement rolls; half the scale to the right is 180 degrees.
    Roll(static_cast<float>(x - m_startX) / static_cast<float>(s) * 360.0f);
    Redraw();
}

void CTrackballHook::DragPan(int flags, int x, int y)
{
    if ((flags & (kLeftButton | kMiddleButton | kRightButton)) != kRightButton)
        return;
    const int dx = x - m_startX;
    const int dy = y - m_startY;
    if (std::sqrt(static_cast<float>(dx * dx + dy * dy)) > 1.0f)
    {
        // Window y grows downwards, hence the minus. 200 pixels shift by one camera distance.
        Pan(static_cast<float>(dx) / 200.0f, static_cast<float>(-dy) / 200.0f);
        Redraw();
    }
}

// Keeps the velocity in pixels per 20 ms, weighting the new sample 0.7 and the old value 0.3: from
// rest, 10 pixels in 10 ms give 14. Unsigned subtraction keeps the elapsed time right when the
// tick count wraps, and a second sample in the same tick leaves the velocity alone, avoiding a
// division by zero.
void CTrackballHook::UpdateVelocity(int x, int y)
{
    const std::uint32_t t = GetTickCount();
    if (!m_hasLastSample || t - m_lastTick > kVelocityWindowMs)
    {
        m_velocityX = m_velocityY = 0.0f;
    }
    else if (t != m_lastTick)
    {
        const float elapsed = static_cast<float>(t - m_lastTick);
        m_velocityX = 0.7f * static_cast<float>(x - m_lastX) * 20.0f / elapsed + 0.3f * m_velocityX;
        m_velocityY = 0.7f * static_cast<float>(y - m_lastY) * 20.0f / elapsed + 0.3f * m_velocityY;
    }
    m_lastX = x;
    m_lastY = y;
    m_lastTick = t;
    m_hasLastSample = true;
}

void CTrackballHook::BeginDrag(int flags, int x, int y, int mode)
{
    // A second button pressed during a drag is ignored; its release fails the mode test in
    // EndDrag.
    if (m_dragging)
        return;
    if (++m_captureCount == 1 && GetWindow() && !GetWindow()->HasCapture())
        GetWindow()->CaptureMouse();
    m_velocityX = m_velocityY = 0.0f;
    m_mode = mode;
    m_dragging = 1;
    m_dragKeyFlags = flags;
    // An old spin must not go on moving the view during the new drag. The id is kept after
    // stopping, so StopTimer must accept a timer that is no longer running.
    if (m_spinTimer != 0)
        StopTimer(m_spinTimer);
    SetDragCursor(flags, mode);
    BeginUpdate();
    m_startX = x;
    m_startY = y;
    SaveMatrices();
    m_dragStartFlag = 1;
    m_dragStartKeyFlags = flags;
    OnDragStarted(flags, x, y);
    m_dragStartFlag = 0;
    m_dragStartKeyFlags = 0;
    EndUpdate();
}

void CTrackballHook::EndDrag(int /*flags*/, int x, int y, int mode)
{
    if (mode != m_mode)
        return;
    // Sampling once more before the test below lets a pause before the release cancel the spin.
    UpdateVelocity(x, y);
    if (m_captureCount > 0 && --m_captureCount == 0 && GetWindow() && GetWindow()->HasCapture())
        GetWindow()->ReleaseMouse();
    RestoreCursor();
    m_dragging = 0;
    if (std::abs(m_velocityX) > 0.1f || std::abs(m_velocityY) > 0.1f)
    {
        // m_mode, the start point and the saved matrices stay as they are, since the spin
        // continues this drag from the release position.
        m_spinTimer = StartTimer(kSpinTimerId, kSpinIntervalMs);
        m_spinX = static_cast<float>(x);
        m_spinY = static_cast<float>(y);
        m_lastSpinTick = GetTickCount();
        Redraw();
    }
    else
    {
        if (m_spinTimer != 0)
            StopTimer(m_spinTimer);
        Redraw();
    }
}

void CTrackballHook::OnSpinTimer(int id)
{
    if (id == 0 || id != m_spinTimer)
        return;
    const std::uint32_t now = GetTickCount();
    const float dt = static_cast<float>(now - m_lastSpinTick);
    m_lastSpinTick = now;
    // Measured time is used rather than the nominal interval, so a late tick does not slow the
    // spin: velocity 14 over 40 ms advances 28 pixels.
    m_spinX += dt * m_velocityX / 20.0f;
    m_spinY += dt * m_velocityY / 20.0f;
    BeginUpdate();
    // The flags of the press are passed because the button is no longer held, and the drag methods
    // do nothing without it.
    ApplyDrag(m_dragKeyFlags, static_cast<int>(m_spinX), static_cast<int>(m_spinY));
    EndUpdate();
    const bool zoom = (m_dragKeyFlags & kLeftButton) && (m_dragKeyFlags & kControl);
    const bool pan = !(m_dragKeyFlags & kLeftButton) && !(m_dragKeyFlags & kMiddleButton);
    // Zooms and pans halve at each tick, with or without friction, so a velocity of 14 dies out in
    // 10 ticks; at 0.99 a rotation or roll takes about 630.
    if (zoom || pan)
    {
        m_velocityX *= 0.5f;
        m_velocityY *= 0.5f;
    }
    else if (m_friction)
    {
        m_velocityX *= 0.99f;
        m_velocityY *= 0.99f;
    }
    if (std::abs(m_velocityX) < 0.025f && std::abs(m_velocityY) < 0.025f)
        StopTimer(id);
}

void CTrackballHook::SetDragCursor(int flags, int mode)
{
    wxWindow* window = GetWindow();
    if (!window)
        return;
    // Must be read before the drag cursor is set, as RestoreCursor puts this one back.
    m_cursorBeforeDrag = window->GetCursor();
    const wxCursor* cursor = &m_defaultCursor;
    if (mode == kModeLeft && (flags & kControl))
        cursor = &m_zoomCursor;
    else if (mode == kModeMiddle)
        cursor = &m_rollCursor;
    else if (mode == kModeRight)
        cursor = &m_panCursor;
    if (cursor->IsOk())
        window->SetCursor(*cursor);
}

void CTrackballHook::RestoreCursor()
{
    if (GetWindow())
        GetWindow()->SetCursor(m_cursorBeforeDrag);
}

void CTrackballHook::OnCaptureLost()
{
    // Another window took the mouse: the drag ends where it is, without a spin.
    m_captureCount = 0;
    // Outside a drag the remembered cursor may be out of date, so it is not restored.
    if (m_dragging)
        RestoreCursor();
    m_dragging = 0;
    m_velocityX = m_velocityY = 0.0f;
}

std::uint32_t CTrackballHook::GetTickCount() const
{
    return Platform::GetTickCountMs();
}

} // namespace Toolbox
