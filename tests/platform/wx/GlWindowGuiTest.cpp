#include "common/GuiGlTestWindow.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

// The GL test window itself: a cleared back buffer reads back as the clear colour.
TEST(CGuiGlTestWindowTest, ClearColourReadsBack)
{
    CGuiGlTestWindow window(64, 48);
    ASSERT_TRUE(window.MakeCurrent());
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    auto pixel = window.ReadPixel(10, 10);
    EXPECT_EQ(255, pixel[0]);
    EXPECT_NEAR(128, pixel[1], 1);
    EXPECT_EQ(0, pixel[2]);
}
