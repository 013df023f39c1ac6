/*
 * Checks the base GL window in two ways: by the pixels it paints and by its context lock. A small
 * subclass adds a red square in the overlay, so one picture shows both the default scene and
 * drawing in window pixels.
 */
#include "views/COpenGLWindow.h"

#include "views/OpenGLTestSupport.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

namespace
{

// A window that draws a red square in the overlay over the default scene.
class COverlayWindow : public OpenGL::COpenGLWindow
{
public:
    using COpenGLWindow::COpenGLWindow;

    void Render() override
    {
        COpenGLWindow::Render();
        BeginOverlay();
        glColor3f(1, 0, 0);
        glRectf(0, 0, 10, 10);
        EndOverlay();
    }
};

TEST(COpenGLWindowTest, PaintsTheLitBoxAndTheOverlayInWindowPixels)
{
    CTestFrame frame(120, 100);
    auto* window = new COverlayWindow(frame.Get(), wxID_ANY, wxDefaultPosition, wxSize(120, 100));
    frame.ShowAndWait(window);
    ASSERT_TRUE(window->GetContext().MakeCurrent());
    // Paint into the back buffer as the window does, then read it.
    window->LockContext();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    // Saves the view matrix around Render, so that whatever Render does to it is undone.
    glPushMatrix();
    window->Render();
    glPopMatrix();
    window->UnlockContext();
    const std::vector<std::uint8_t> pixels = ReadBackBuffer(120, 100);
    window->GetContext().ReleaseCurrent();
    // The square covers 10 x 10 pixels from the bottom left, so (3, 3) lies inside it.
    const std::array<std::uint8_t, 3> corner = PixelAt(pixels, 120, 3, 3);
    EXPECT_EQ(255, corner[0]) << "the overlay's red square at the bottom left";
    EXPECT_EQ(0, corner[1]);
    const std::array<std::uint8_t, 3> centre = PixelAt(pixels, 120, 60, 50);
    EXPECT_FALSE(IsWhite(centre)) << "the 2 x 2 x 2 box seen from 2.5 away fills the window";
    EXPECT_GT(centre[0], centre[2]) << "in the orange standard material";
}

TEST(COpenGLWindowTest, ContextLockIsExclusive)
{
    CTestFrame frame(50, 50);
    auto* window = new OpenGL::COpenGLWindow(frame.Get(), wxID_ANY, wxDefaultPosition, wxSize(50, 50));
    ASSERT_TRUE(window->LockContext());
    // The second try comes from the same thread and must fail too: the lock is not recursive, and
    // each successful lock needs its own unlock.
    EXPECT_FALSE(window->TryLockContext());
    window->UnlockContext();
    EXPECT_TRUE(window->TryLockContext());
    window->UnlockContext();
}

} // namespace
