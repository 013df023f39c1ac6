/*
 * Passes a GL canvas's paint, size and destroy events to its view until the view pointer is
 * cleared; after that the handlers draw nothing.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/COpenGLViewCanvas.h"

#include "views/COpenGLContext.h"
#include "views/COpenGLView.h"

namespace OpenGL
{

COpenGLViewCanvas::COpenGLViewCanvas(wxWindow* parent, COpenGLView* view)
    : wxGLCanvas(parent, COpenGLContext::MakeCanvasAttributes(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE),
      m_view(view)
{
    Bind(wxEVT_PAINT, &COpenGLViewCanvas::OnPaint, this);
    Bind(wxEVT_SIZE, &COpenGLViewCanvas::OnSize, this);
    Bind(wxEVT_DESTROY, &COpenGLViewCanvas::OnDestroy, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {}); // the paint covers the whole window
}

void COpenGLViewCanvas::OnPaint(wxPaintEvent& /*event*/)
{
    // Constructed even without a view: on some platforms a paint event handled without a paint DC
    // leaves the region invalid and keeps coming back.
    wxPaintDC dc(this);
    if (m_view)
        m_view->PaintCanvas();
}

void COpenGLViewCanvas::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (m_view)
        m_view->ResizeCanvas();
}

void COpenGLViewCanvas::OnDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    // Destroy events of child windows travel up to their parents, so the sender is compared first.
    if (event.GetEventObject() != this || !m_view)
        return;
    m_view->CanvasDestroyed();
    m_view = nullptr;
}

} // namespace OpenGL
