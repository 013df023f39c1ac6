/*
 * Draws red boxes on black and samples single pixels to see where a box lands and how its faces
 * are lit. PrepareView sets up the same known state before each drawing, with lighting and depth
 * test off, so that the tests can also tell whether the drawing functions put that state back.
 */
#include "toolbox/gl/DrawBox.h"

#include "common/GuiGlTestWindow.h"
#include "toolbox/gl/DrawOrientedBox.h"
#include "toolbox/gl/SetMaterial.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

namespace
{

// A 64 x 64 view of [-2, 2] x [-2, 2] looking down -z, cleared to black, light 0 shining along -z.
void PrepareView(CGuiGlTestWindow& window)
{
    ASSERT_TRUE(window.MakeCurrent());
    // Black makes a pixel that no box touched read exactly 0.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    SetMaterial(1, 0, 0, 1, 0, 0);
}

// The pixel of the point (x, y) of the view.
std::array<std::uint8_t, 3> PixelAt(const CGuiGlTestWindow& window, float x, float y)
{
    // One unit is 16 pixels, so x = 0.5 gives column 40. Coordinates must stay below 2, which
    // would already be column 64.
    return window.ReadPixel(static_cast<int>((x + 2) / 4 * 64), static_cast<int>((y + 2) / 4 * 64));
}

} // namespace

TEST(DrawBoxTest, LitBoxCoversItsCentreOnlyAndRestoresTheState)
{
    CGuiGlTestWindow window(64, 64);
    PrepareView(window);
    DrawBox(0.5f, 0, 0, 1, 2, 1, 1);
    glFinish();

    auto centre = PixelAt(window, 0.5f, 0);
    EXPECT_GT(centre[0], 200) << "the face toward the light is lit red";
    EXPECT_EQ(0, centre[1]);
    // The box spans x from 0 to 1 and y from -1 to 1; the first four points lie 0.2 beyond one
    // side each.
    for (auto [x, y] : {std::pair{-0.2f, 0.0f}, {1.2f, 0.0f}, {0.5f, 1.2f}, {0.5f, -1.2f}, {-1.5f, 1.5f}})
        EXPECT_EQ((std::array<std::uint8_t, 3>{0, 0, 0}), PixelAt(window, x, y))
            << "outside at " << x << ", " << y;

    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLdouble modelView[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_EQ(1.0, modelView[0]);
    // Element 12 is the x translation of the column-major matrix; a leftover move to the box's
    // centre would show here as 0.5.
    EXPECT_EQ(0.0, modelView[12]);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST(DrawBoxTest, InwardNormalsTurnTheNearFaceAwayFromTheLight)
{
    CGuiGlTestWindow window(64, 64);
    PrepareView(window);
    DrawBox(0, 0, 0, 1, 1, 1, 1);
    glFinish();
    int outward = PixelAt(window, 0, 0)[0];

    // Clears colour and depth again, so that the first box cannot show in the second reading.
    PrepareView(window);
    DrawBox(0, 0, 0, 1, 1, 1, -1);
    glFinish();
    int inward = PixelAt(window, 0, 0)[0];

    EXPECT_GT(inward, 0) << "ambient light still shows the box";
    // Only the sign of the normals differs between the two boxes, so the drop in red is the direct
    // light that the near face loses.
    EXPECT_GT(outward, inward + 100);
}

TEST(DrawOrientedBoxTest, FirstSideRunsAlongTheDirection)
{
    CGuiGlTestWindow window(64, 64);
    PrepareView(window);
    // Long along the diagonal (1, 1, 0), thin across it, centred on (0.2, 0, 0).
    DrawOrientedBox(Toolbox::CRay<float>({0.2f, 0, 0}, {3, 3, 0}), 2.0f, 0.4f, 0.4f, 1);
    glFinish();
    EXPECT_GT(PixelAt(window, 0.2f, 0)[0], 200);
    // This point lies 0.85 from the centre along the diagonal, within the half length of 1. The
    // point tested across the direction is equally far out, but the half width there is only 0.2.
    EXPECT_GT(PixelAt(window, 0.8f, 0.6f)[0], 200) << "along the direction";
    EXPECT_GT(PixelAt(window, -0.4f, -0.6f)[0], 200) << "along the direction, backwards";
    EXPECT_EQ(0, PixelAt(window, 0.8f, -0.6f)[0]) << "across the direction";
    EXPECT_EQ(0, PixelAt(window, 1.2f, 0)[0]) << "along x";
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
