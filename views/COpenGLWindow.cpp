/*
 * Draws a scene into a GL canvas that owns its context, either to the screen or into the back
 * buffer for an image or a movie frame. Painting and both captures share DrawFrame, which brings
 * the projection up to the window's size and calls the virtual Render. Each of them takes the
 * context mutex, binds the context, works, releases the context and only then gives up the mutex,
 * because a GL context can be current in just one thread at a time. The mutex is not recursive, so
 * code called from Render must not lock it again.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/COpenGLWindow.h"

#include "views/CheckGLError.h"
#include "toolbox/gl/DrawBox.h"

#include <GL/gl.h>

#include <algorithm>

namespace OpenGL
{

COpenGLWindow::COpenGLWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxGLCanvas(parent, COpenGLContext::MakeCanvasAttributes(), id, position, size, wxFULL_REPAINT_ON_RESIZE)
{
    m_context.SetWindow(this);
    m_context.Create();
    const wxSize viewport = m_context.GetViewportSize();
    // A window that has no size yet skips this step; DrawFrame makes up for it when it finds no
    // projection.
    if (viewport.GetWidth() > 0 && viewport.GetHeight() > 0)
    {
        if (m_context.MakeCurrent())
            m_context.Resize(viewport.GetWidth(), viewport.GetHeight());
        m_context.ReleaseCurrent();
    }
    Bind(wxEVT_PAINT, &COpenGLWindow::OnPaint, this);
    Bind(wxEVT_SIZE, &COpenGLWindow::OnSize, this);
    Bind(wxEVT_DESTROY, &COpenGLWindow::OnDestroy, this);
    Bind(wxEVT_ERASE_BACKGROUND, &COpenGLWindow::OnEraseBackground, this);
}

COpenGLWindow::~COpenGLWindow()
{
    // Waits for a thread still working with the context. If the destroy event came first, this is
    // the context's second Destroy.
    std::lock_guard<std::mutex> lock(m_contextMutex);
    m_context.Destroy();
}

bool COpenGLWindow::LockContext()
{
    m_contextMutex.lock();
    return true;
}

void COpenGLWindow::UnlockContext()
{
    m_contextMutex.unlock();
}

bool COpenGLWindow::TryLockContext()
{
    // False means only "not taken": try_lock may fail although the mutex is free, and a thread
    // that already holds it must not call this.
    return m_contextMutex.try_lock();
}

void COpenGLWindow::Render()
{
    DrawBox(0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 2.0f, 1.0f);
}

void COpenGLWindow::BeginOverlay()
{
    const wxSize size = GetClientSize();
    // Saves the lighting switch and the matrix mode as well, but not the matrices, which need
    // their own pushes below.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one step of the client size: in an 800 x 600 window (0, 0) is the bottom left
    // corner and (800, 600) the top right.
    glOrtho(0, size.GetWidth(), 0, size.GetHeight(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void COpenGLWindow::EndOverlay()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Comes last because it also brings back the matrix mode that was set before BeginOverlay.
    glPopAttrib();
}

void COpenGLWindow::DrawFrame()
{
    const wxSize viewport = m_context.GetViewportSize();
    // A size event that came before the context could be bound (a window not yet shown) left the
    // projection at the old aspect: bring it to the window's size now.
    if (!m_context.HasProjection())
        m_context.Resize(viewport.GetWidth(), std::max(1, viewport.GetHeight()));
    else if (viewport.GetHeight() > 0 && !m_context.IsProjectedFor(viewport.GetWidth(), viewport.GetHeight()))
        m_context.ResizeKeepingOrientation(viewport.GetWidth(), viewport.GetHeight());
    m_context.SetViewport(viewport.GetWidth(), viewport.GetHeight());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    // Keeps transforms made by Render from piling up in the model-view matrix from one frame to
    // the next.
    glPushMatrix();
    Render();
    glPopMatrix();
    glFinish();
}

void COpenGLWindow::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    if (!LockContext())
        return;
    if (m_context.MakeCurrent())
    {
        DrawFrame();
        SwapBuffers();
        CheckGLError("after a frame of a window");
    }
    m_context.ReleaseCurrent();
    UnlockContext();
}

bool COpenGLWindow::CaptureImage(wxImage* image, CSGIImage* sgi, CRGBImage* rgb)
{
    std::lock_guard<std::mutex> lock(m_contextMutex);
    // Declared after the lock and so destroyed before it: the context is still guarded when this
    // object ends.
    const COpenGLContext::CFullDetail full(m_context);
    const bool bound = m_context.MakeCurrent();
    if (bound)
    {
        DrawFrame();
        m_context.ReadFramebuffer(image, sgi, rgb);
        CheckGLError("after capturing a window");
    }
    m_context.ReleaseCurrent();
    return bound;
}

bool COpenGLWindow::CaptureMovieFrame(std::uint8_t* pixels, int width, int height)
{
    if (pixels == nullptr || width < 1 || height < 1)
        return false;
    std::lock_guard<std::mutex> lock(m_contextMutex);
    const COpenGLContext::CFullDetail full(m_context);
    const bool bound = m_context.MakeCurrent();
    if (bound)
    {
        DrawFrame();
        const wxSize viewport = m_context.GetViewportSize();
        const int readWidth = std::min(width, viewport.GetWidth());
        const int readHeight = std::min(height, viewport.GetHeight());
        // Bytes per row, rounded up to a multiple of 4: a width of 5 needs 15 bytes and takes 16,
        // a width of 4 needs 12 and takes 12.
        const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
        // The read below writes only the part the window covers, so the whole frame is blackened
        // first.
        if (readWidth < width || readHeight < height)
            std::fill_n(pixels, row * static_cast<std::size_t>(height), std::uint8_t{0});
        if (readWidth > 0 && readHeight > 0)
        {
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            // Steps by the frame's width, not by the width read: with a frame of 100 pixels and a
            // window of 80, each row gets 80 pixels and the next starts 300 bytes on.
            glPixelStorei(GL_PACK_ROW_LENGTH, width);
            glReadPixels(0, 0, readWidth, readHeight, GL_BGR, GL_UNSIGNED_BYTE, pixels);
            // Pack settings stay with the context, so later reads inherit what is left here: no
            // row length and an alignment of 1, not GL's default of 4.
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
        }
        CheckGLError("after reading a movie frame of a window");
    }
    m_context.ReleaseCurrent();
    return bound;
}

void COpenGLWindow::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize viewport = m_context.GetViewportSize();
    // The lock is the last condition, so an early return for an empty window never leaves the
    // mutex held.
    if (viewport.GetWidth() <= 0 || viewport.GetHeight() <= 0 || !LockContext())
        return;
    if (m_context.MakeCurrent())
        m_context.ResizeKeepingOrientation(viewport.GetWidth(), viewport.GetHeight());
    m_context.ReleaseCurrent();
    UnlockContext();
    Refresh(false);
}

void COpenGLWindow::OnDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() != this || !LockContext())
        return;
    m_context.Destroy();
    UnlockContext();
}

void COpenGLWindow::OnEraseBackground(wxEraseEvent& /*event*/)
{
    // The paint covers the whole window.
}

} // namespace OpenGL
