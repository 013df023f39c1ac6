#pragma once

// Draws a registration pane once with its own context and reads the whole picture back.

#include "editor/ui/panes/CRegistrationWindow.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

// Out: width, height - the pane's client size. Returns RGB rows, bottom row first (empty without GL).
inline std::vector<std::uint8_t> ReadPanePixels(CRegistrationWindow& pane, int& width, int& height)
{
    const wxSize size = pane.GetClientSize();
    width = size.GetWidth();
    height = size.GetHeight();
    std::vector<std::uint8_t> pixels;
    pane.LockContext();
    if (width > 0 && height > 0 && pane.GetContext().MakeCurrent())
    {
        pixels.resize(static_cast<std::size_t>(width) * height * 3);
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
        pane.GetContext().ReleaseCurrent();
    }
    pane.UnlockContext();
    return pixels;
}
