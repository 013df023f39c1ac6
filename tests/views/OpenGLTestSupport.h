#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class wxFrame;
class wxWindow;

// Helpers of the OpenGL GUI tests.

// A shown top-level frame whose client area a test fills with one window.
class CTestFrame
{
public:
    CTestFrame(int clientWidth, int clientHeight);
    ~CTestFrame();

    wxFrame* Get() const { return m_frame; }

    // Shows the frame and waits until `window` is realised on the X server and has been painted once.
    void ShowAndWait(wxWindow* window);

private:
    wxFrame* m_frame;
};

// The RGB bytes of the back buffer of the current context, rows bottom first.
std::vector<std::uint8_t> ReadBackBuffer(int width, int height);

// RGB of pixel (x, y) of a buffer from ReadBackBuffer.
std::array<std::uint8_t, 3> PixelAt(const std::vector<std::uint8_t>& pixels, int width, int x, int y);

// True when the pixel is the white background.
bool IsWhite(const std::array<std::uint8_t, 3>& rgb);

// Pumps events for about `milliseconds`.
void PumpFor(int milliseconds);
