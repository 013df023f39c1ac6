#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/glcanvas.h>

namespace OpenGL
{

class COpenGLView;

// The drawing window of an OpenGL view: a GL canvas with the program's pixel format whose paint, size and
// destruction go to its view, which owns the context.
class COpenGLViewCanvas : public wxGLCanvas
{
public:
    // In: view - borrowed; the view detaches itself before it goes.
    COpenGLViewCanvas(wxWindow* parent, COpenGLView* view);

    // Stops forwarding to the view (the view is being destroyed).
    void DetachView() { m_view = nullptr; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);

    COpenGLView* m_view;
};

} // namespace OpenGL
