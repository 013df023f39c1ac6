#pragma once

#include <array>
#include <cstdint>
#include <memory>

class wxFrame;
class wxGLCanvas;
class wxGLContext;

// A shown top-level window holding an OpenGL canvas of a fixed size, for GUI tests that draw with GL and
// read the pixels back. Construct it on the UI thread; MakeCurrent() before any GL call.
class CGuiGlTestWindow
{
public:
    CGuiGlTestWindow(int width = 128, int height = 128);
    ~CGuiGlTestWindow();

    // Makes the canvas's context current; false when there is no usable GL context.
    bool MakeCurrent();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // RGB of the pixel at (x, y) of the back buffer, y counted from the bottom row as GL does.
    std::array<std::uint8_t, 3> ReadPixel(int x, int y) const;

    wxGLCanvas* GetCanvas() const { return m_canvas; }

private:
    int m_width;
    int m_height;
    wxFrame* m_frame = nullptr;
    wxGLCanvas* m_canvas = nullptr;
    std::unique_ptr<wxGLContext> m_context;
};
