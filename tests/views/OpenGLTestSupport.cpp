/*
 * Gives OpenGL tests a frame to host a window, timed event pumping, and pixel access to the back
 * buffer.
 */
#include "views/OpenGLTestSupport.h"

#include "common/GuiTest.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include <GL/gl.h>

CTestFrame::CTestFrame(int clientWidth, int clientHeight)
    : m_frame(new wxFrame(nullptr, wxID_ANY, "OpenGL test", wxDefaultPosition, wxDefaultSize))
{
    m_frame->SetClientSize(clientWidth, clientHeight);
}

CTestFrame::~CTestFrame()
{
    // Destroy queues a top-level window for deletion at idle time, so events are pumped afterwards
    // to let that happen.
    m_frame->Destroy();
    PumpFor(20);
}

void CTestFrame::ShowAndWait(wxWindow* window)
{
    m_frame->Show();
    PumpUiEvents([window]() { return window->IsShownOnScreen(); }, 3000);
    PumpFor(100);
}

std::vector<std::uint8_t> ReadBackBuffer(int width, int height)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    // The default alignment of 4 would pad rows: at width 141, 423 bytes would become 424 and
    // overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::array<std::uint8_t, 3> PixelAt(const std::vector<std::uint8_t>& pixels, int width, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

bool IsWhite(const std::array<std::uint8_t, 3>& rgb)
{
    return rgb[0] > 250 && rgb[1] > 250 && rgb[2] > 250;
}

void PumpFor(int milliseconds)
{
    // The condition never holds, so only the time limit ends the pumping.
    PumpUiEvents([]() { return false; }, milliseconds);
}
