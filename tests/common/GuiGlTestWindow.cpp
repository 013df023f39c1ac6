/*
 * Opens a real window with a double-buffered canvas and a GL context, so that a test can draw into
 * the back buffer and read single pixels from it; nothing here swaps the buffers.
 */
#include "common/GuiGlTestWindow.h"

#include "common/GuiTest.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/glcanvas.h>

#include <GL/gl.h>

CGuiGlTestWindow::CGuiGlTestWindow(int width, int height) : m_width(width), m_height(height)
{
    m_frame = new wxFrame(nullptr, wxID_ANY, "GL test", wxDefaultPosition, wxDefaultSize);
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    m_canvas = new wxGLCanvas(m_frame, attributes, wxID_ANY, wxDefaultPosition, wxSize(width, height));
    m_frame->SetClientSize(width, height);
    m_frame->Show();
    wxGLContextAttrs contextAttributes;
    contextAttributes.PlatformDefaults().CompatibilityProfile().EndList();
    m_context = std::make_unique<wxGLContext>(m_canvas, nullptr, &contextAttributes);
    // The canvas must be realised on the X server before its context can be made current.
    PumpUiEvents([this]() { return m_canvas->IsShownOnScreen(); }, 2000);
    // The condition is never true, so this handles events for the full 50 ms.
    PumpUiEvents([]() { return false; }, 50);
}

CGuiGlTestWindow::~CGuiGlTestWindow()
{
    m_context.reset();
    m_frame->Destroy();
    // Destroy() only queues a top-level window for deletion; the idle time in this pump carries it
    // out.
    PumpUiEvents([]() { return false; }, 10);
}

bool CGuiGlTestWindow::MakeCurrent()
{
    if (!m_context->IsOK() || !m_canvas->SetCurrent(*m_context))
        return false;
    glViewport(0, 0, m_width, m_height);
    return true;
}

std::array<std::uint8_t, 3> CGuiGlTestWindow::ReadPixel(int x, int y) const
{
    std::array<std::uint8_t, 3> rgb{};
    // Swapping leaves the back buffer undefined, so read pixels before any swap.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}
