#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/glcanvas.h>

#include "views/COpenGLContext.h"

#include <cstdint>
#include <mutex>

class CRGBImage;
class CSGIImage;

namespace OpenGL
{

// A plain OpenGL child window with its own context, guarded by a mutex so that other threads that draw
// with or read from the context serialise with painting, resizing and destruction. Painting draws Render
// (a lit 2 x 2 x 2 box at the origin unless a subclass replaces it); resizing keeps the orientation.
class COpenGLWindow : public wxGLCanvas
{
public:
    // Creates the window with the program's pixel format and its rendering context.
    COpenGLWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);
    ~COpenGLWindow() override;

    // Waits for the context mutex; true (the wait cannot fail). UnlockContext releases it.
    bool LockContext();
    void UnlockContext();
    // Takes the mutex only when it is free at once; true when taken.
    bool TryLockContext();

    COpenGLContext& GetContext() { return m_context; }

    // Draws a frame as a paint does, into the back buffer without showing it, and reads it into the
    // outputs that are given (as COpenGLContext::ReadFramebuffer). False when the window cannot draw (not
    // on the screen).
    bool CaptureImage(wxImage* image, CSGIImage* sgi, CRGBImage* rgb);
    // Draws a frame likewise and reads its bottom-left width x height pixels into a movie frame: rows from
    // the bottom up, blue, green, red per pixel, each row padded to 4 bytes. Where the window is smaller
    // than the frame, the rest of the frame is black. False when the window cannot draw.
    bool CaptureMovieFrame(std::uint8_t* pixels, int width, int height);

    // Draws the scene between the clear and the buffer swap of a paint, with the context bound and the
    // model-view matrix pushed.
    virtual void Render();

    // Sets up drawing in window pixels (origin bottom left, lighting off) over the scene, pushing the
    // attributes and both matrices; EndOverlay pops them.
    virtual void BeginOverlay();
    virtual void EndOverlay();

protected:
    COpenGLContext m_context;

private:
    // With the context bound: viewport, clear, Render, finish. The caller holds the context mutex.
    void DrawFrame();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    std::mutex m_contextMutex;
};

} // namespace OpenGL
