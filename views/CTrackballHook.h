#pragma once

#include "views/CMsgHook.h"

#include <cstdint>

namespace Toolbox
{

// Stores the four trackball cursor resources (CURSOR ids) that every later trackball loads: the default
// (and rotate) cursor, pan, roll and zoom. The application calls it first thing at start-up.
void SetTrackballCursors(int defaultId, int panId, int rollId, int zoomId);

// Turns, zooms, pans and rolls a 3-D view with the mouse, and lets it spin on after a quick release. It
// knows only window coordinates and a few abstract operations on the view's matrices, which a subclass
// carries out. Left drag rotates (zooms with Control), right drag pans, middle drag rolls, the wheel zooms;
// Shift passes a press on to the window. Every event also goes on to the window's own handlers.
class CTrackballHook : public CMsgHook
{
public:
    // Drag modes.
    static constexpr int kModeLeft = 1;
    static constexpr int kModeRight = 2;
    static constexpr int kModeMiddle = 16;
    // Key flags of a mouse event (buttons held, Shift, Control).
    static constexpr int kLeftButton = 0x01;
    static constexpr int kRightButton = 0x02;
    static constexpr int kShift = 0x04;
    static constexpr int kControl = 0x08;
    static constexpr int kMiddleButton = 0x10;
    // The spin timer's id and interval.
    static constexpr int kSpinTimerId = 10000;
    static constexpr int kSpinIntervalMs = 20;

    // Loads the cursors given to SetTrackballCursors; friction on, not suspended, idle.
    CTrackballHook();

    // Stops a spin (velocity 0).
    void StopSpin();
    // Mouse handling off (presses, moves and the wheel; releases and the spin timer still count) and the
    // spin stopped; Resume turns it on again. Used while a pane picks points.
    void Suspend();
    void Resume();
    bool IsSuspended() const { return m_suspended != 0; }

    // With friction, rotation and roll spins slow down; without, they spin until stopped.
    void SetFriction(bool friction) { m_friction = friction; }
    bool GetFriction() const { return m_friction; }

    // 1 only while OnDragStarted runs; views consult it when drawing.
    int GetDragStartFlag() const { return m_dragStartFlag; }
    int GetDragStartKeyFlags() const { return m_dragStartKeyFlags; }
    bool IsDragging() const { return m_dragging != 0; }
    float GetVelocityX() const { return m_velocityX; }
    float GetVelocityY() const { return m_velocityY; }

    // The key flags of a mouse event as the handlers take them: the buttons held after the event (a press
    // includes its button, a release does not), Shift and Control.
    static int GetKeyFlags(const wxMouseEvent& event);

protected:
    bool WindowProc(wxEvent& event) override;

    // Matrix and window operations of the subclass.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Redraw() = 0;
    // Starts a repeating timer that reaches OnSpinTimer with the id; answers the id.
    virtual int StartTimer(int id, int intervalMs) = 0;
    virtual void StopTimer(int id) = 0;
    // Keeps the current matrices as the drag's starting point.
    virtual void SaveMatrices() = 0;
    virtual wxSize GetClientSize() const = 0;
    // Moves the camera by z along the view axis from the current position (Zoom) or from the saved one.
    virtual void Zoom(float z) = 0;
    virtual void SetZoom(float z) = 0;
    // Turns the saved orientation by angle degrees about the screen axis (ax, ay, 0), or about the view axis.
    virtual void Rotate(float angle, float ax, float ay) = 0;
    virtual void Roll(float angle) = 0;
    // Moves the saved orientation across the screen by (dx, dy) times the camera distance.
    virtual void Pan(float dx, float dy) = 0;

    virtual void OnLButtonDown(int flags, int x, int y);
    virtual void OnLButtonUp(int flags, int x, int y);
    virtual void OnMButtonDown(int flags, int x, int y);
    virtual void OnMButtonUp(int flags, int x, int y);
    virtual void OnRButtonDown(int flags, int x, int y);
    virtual void OnRButtonUp(int flags, int x, int y);
    // delta: wheel rotation, 120 per notch forward.
    virtual void OnMouseWheel(int delta, int x, int y);
    virtual void OnMouseMove(int flags, int x, int y);
    virtual void OnSpinTimer(int id);
    virtual void DragRotate(int flags, int x, int y);
    virtual void DragRoll(int flags, int x, int y);
    virtual void DragPan(int flags, int x, int y);
    virtual void BeginDrag(int flags, int x, int y, int mode);
    virtual void EndDrag(int flags, int x, int y, int mode);
    virtual void OnDragStarted(int flags, int x, int y) = 0;

    // Milliseconds of a monotonic clock (the platform tick count).
    virtual std::uint32_t GetTickCount() const;

private:
    void OnPress(bool& passedOn, int flags, int x, int y, int mode);
    void UpdateVelocity(int x, int y);
    void ApplyDrag(int flags, int x, int y);
    // (width + height) / 2 of the client area, integer division.
    int GetDragScale() const;
    void SetDragCursor(int flags, int mode);
    void RestoreCursor();
    void OnCaptureLost();

    int m_dragStartFlag = 0;
    int m_dragStartKeyFlags = 0;
    bool m_friction = true;
    int m_suspended = 0;
    int m_captureCount = 0;
    int m_mode = 0;
    int m_dragging = 0;
    int m_startX = 0;
    int m_startY = 0;
    int m_spinTimer = 0;
    wxCursor m_defaultCursor;
    wxCursor m_panCursor;
    wxCursor m_rollCursor;
    wxCursor m_zoomCursor;
    wxCursor m_cursorBeforeDrag;
    bool m_leftPassedOn = false;
    bool m_middlePassedOn = false;
    bool m_rightPassedOn = false;
    int m_dragKeyFlags = 0;
    int m_lastX = 0;
    int m_lastY = 0;
    std::uint32_t m_lastTick = 0;
    bool m_hasLastSample = false;
    std::uint32_t m_lastSpinTick = 0;
    float m_velocityX = 0.0f;
    float m_velocityY = 0.0f;
    float m_spinX = 0.0f;
    float m_spinY = 0.0f;
};

} // namespace Toolbox
