#pragma once

#include "editor/ui/panes/CRegistrationWindow.h"

#include <wx/image.h>

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Pixels of a project-window pane drawn with its own GL context, for GUI tests.

// Draws the pane once with its context and reads the picture back (rows bottom first).
inline std::vector<std::uint8_t> RenderPane(CRegistrationWindow& pane, int& width, int& height)
{
    const wxSize size = pane.GetClientSize();
    width = size.GetWidth();
    height = size.GetHeight();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    pane.LockContext();
    if (pane.GetContext().MakeCurrent())
    {
        pane.GetContext().SetViewport(width, height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        pane.Render();
        glPopMatrix();
        glFinish();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }
    pane.GetContext().ReleaseCurrent();
    pane.UnlockContext();
    return pixels;
}

// With TESSOREL_SCREENSHOT_DIR set, one frame of the pane read back from GL is saved as name.png (the
// screen copy of a GL window is not updated reliably under Xvfb).
inline void PanePicture(CRegistrationWindow& pane, const std::string& name)
{
    const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
    if (folder == nullptr)
        return;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels = RenderPane(pane, width, height);
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.GetData() + static_cast<std::size_t>(y) * width * 3,
                    pixels.data() + static_cast<std::size_t>(height - 1 - y) * width * 3,
                    static_cast<std::size_t>(width) * 3);
    image.SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}
