#pragma once

#include "common/IsInPicture.h"
#include "editor/ui/panes/CRegistrationWindow.h"

#include <wx/image.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Pixels of a project-window pane drawn with its own GL context, for GUI tests.

// Draws the pane once with its context and reads the picture back: RGB rows, bottom row first (black when
// the context cannot be bound). The viewport and the projection's aspect follow the pane's size as its own
// resize handler sets them (rotation and zoom kept), so that the picture is the one the pane shows.
// Out: width, height - the pane's size in pixels.
inline std::vector<std::uint8_t> RenderPane(CRegistrationWindow& pane, int& width, int& height)
{
    OpenGL::COpenGLContext& context = pane.GetContext();
    const wxSize size = context.GetViewportSize();
    width = size.GetWidth();
    height = size.GetHeight();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 3);
    pane.LockContext();
    const bool bound = context.MakeCurrent(); // matched by ReleaseCurrent whatever it answers
    if (bound && !pixels.empty())
    {
        context.ResizeKeepingOrientation(width, height);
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
    context.ReleaseCurrent();
    pane.UnlockContext();
    return pixels;
}

// The colour at pixel (x, y) of a picture from RenderPane, counted from the top left as client
// coordinates are.
inline std::array<int, 3> PixelAt(const std::vector<std::uint8_t>& pixels, int width, int height, int x,
                                  int y)
{
    const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

// The number of pixels of a picture whose colour differs from the first (a corner, the background).
inline int DrawnPixels(const std::vector<std::uint8_t>& pixels)
{
    int drawn = 0;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
        drawn += std::memcmp(&pixels[i], pixels.data(), 3) != 0 ? 1 : 0;
    return drawn;
}

// With TESSOREL_SCREENSHOT_DIR set, RGB rows (bottom row first) are saved there as name.png.
inline void SavePixels(const std::vector<std::uint8_t>& pixels, int width, int height,
                       const std::string& name)
{
    const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
    if (folder == nullptr || pixels.size() != static_cast<std::size_t>(width) * height * 3)
        return;
    wxImage image(width, height);
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.GetData() + y * row, pixels.data() + (height - 1 - y) * row, row);
    image.SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

// With TESSOREL_SCREENSHOT_DIR set, one frame of the pane read back from GL is saved as name.png (the
// screen copy of a GL window is not updated reliably under Xvfb).
inline void PanePicture(CRegistrationWindow& pane, const std::string& name)
{
    if (std::getenv("TESSOREL_SCREENSHOT_DIR") == nullptr)
        return;
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = RenderPane(pane, width, height);
    SavePixels(pixels, width, height, name);
}

// The fraction of points that fall inside the pane's viewport and in front of the eye, with the matrices of
// its last frame (draw one first, RenderPane); 0 when the context cannot be bound or there are no points.
inline double FractionInView(CRegistrationWindow& pane, const std::vector<Toolbox::CPoint<float>>& points)
{
    double modelView[16];
    double projection[16];
    pane.LockContext();
    const bool bound = pane.GetContext().MakeCurrent();
    if (bound)
    {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
    }
    pane.GetContext().ReleaseCurrent();
    pane.UnlockContext();
    if (!bound || points.empty())
        return 0.0;
    int inside = 0;
    for (const Toolbox::CPoint<float>& point : points)
        inside += IsInPicture(modelView, projection, point) ? 1 : 0;
    return static_cast<double>(inside) / static_cast<double>(points.size());
}

// The eight corners of an extent (min x, max x, min y, max y, min z, max z).
inline std::vector<Toolbox::CPoint<float>> BoxCorners(const CRegistrationWindow::CExtent& e)
{
    std::vector<Toolbox::CPoint<float>> corners;
    for (int corner = 0; corner < 8; ++corner)
        corners.emplace_back(e[corner & 1], e[2 + ((corner >> 1) & 1)], e[4 + ((corner >> 2) & 1)]);
    return corners;
}

// The client pixel where the pane shows a point, with the matrices of its last frame.
inline wxPoint PixelOf(CRegistrationWindow& pane, const Toolbox::CPoint<float>& point)
{
    GLdouble modelView[16];
    GLdouble projection[16];
    GLint viewport[4];
    pane.LockContext();
    pane.GetContext().MakeCurrent();
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    pane.GetContext().ReleaseCurrent();
    pane.UnlockContext();
    GLdouble x = 0;
    GLdouble y = 0;
    GLdouble z = 0;
    gluProject(point.x, point.y, point.z, modelView, projection, viewport, &x, &y, &z);
    return wxPoint(static_cast<int>(std::lround(x)),
                   pane.GetClientSize().GetHeight() - static_cast<int>(std::lround(y)));
}
