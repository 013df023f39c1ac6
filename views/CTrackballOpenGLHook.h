#pragma once

#include "views/CTrackballHook.h"

#include <array>

namespace OpenGL
{

class COpenGLContext;

// The trackball of an OpenGL window: carries the trackball's matrix operations out on the matrices of the
// context it is attached to, and runs its spin timer. Every press, drag, wheel step and spin step marks the
// context moving (large meshes are then drawn coarse, when the levels of detail are on); kRestMs after the
// last one the context rests again and the window is redrawn in full when a coarse frame was shown. The
// context is borrowed.
class CTrackballOpenGLHook : public Toolbox::CTrackballHook
{
public:
    // The rest timer's id, and the time without input after which the view counts as resting.
    static constexpr int kRestTimerId = 10001;
    static constexpr int kRestMs = 300;

    // A user callback of two ints answering an int; nothing in the program sets one.
    using UserCallback = int (*)(int, int);

    CTrackballOpenGLHook();
    ~CTrackballOpenGLHook() override;

    // Keeps the context and installs the hook on the context's window (null: removes it).
    void Attach(COpenGLContext* context);
    COpenGLContext* GetContext() const { return m_context; }

    // The user callback's answer, 0 when none is set.
    int CallUserCallback(int a, int b);

protected:
    bool WindowProc(wxEvent& event) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void Redraw() override;
    int StartTimer(int id, int intervalMs) override;
    void StopTimer(int id) override;
    void SaveMatrices() override;
    wxSize GetClientSize() const override;
    void Zoom(float z) override;
    void SetZoom(float z) override;
    void Rotate(float angle, float ax, float ay) override;
    void Roll(float angle) override;
    void Pan(float dx, float dy) override;
    void OnDragStarted(int flags, int x, int y) override;

private:
    // True when GL calls may run: the context is bound by BeginUpdate.
    bool CanDraw() const;
    // Marks the context moving and (re)starts the rest timer.
    void NoteMotion();
    // The rest timer ran out: the context rests, and a coarse last frame is replaced by a full one.
    void OnRest();

    UserCallback m_userCallback = nullptr;
    COpenGLContext* m_context = nullptr;
    wxTimer m_timer;
    wxTimer m_restTimer;
    std::array<float, 16> m_savedProjection{};
    std::array<float, 16> m_savedModelView{};
};

} // namespace OpenGL
