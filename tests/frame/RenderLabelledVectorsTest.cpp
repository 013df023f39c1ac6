#include "frame/RenderLabelledVectors.h"

#include "common/GuiGlTestWindow.h"
#include "frame/CLabelledVector.h"
#include "frame/CTextureFont.h"
#include "frame/OrderLabelledVectors.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <vector>

namespace
{

CLabelledVector MakeLabel(float x, float alpha)
{
    CLabelledVector label;
    label.position = Toolbox::CPoint<float>(x, 0, 0);
    label.textAlpha = alpha;
    return label;
}

TEST(OrderLabelledVectorsTest, OpaqueFirstThenTranslucentFromFarToNear)
{
    // Eye at x = 10: label 1 (x = 0) is farther than label 4 (x = 5); labels 2 and 5 are equally far.
    const std::vector<CLabelledVector> labels = {
        MakeLabel(0, 1.0f), MakeLabel(0, 0.5f), MakeLabel(2, 0.99f), MakeLabel(3, std::nextafter(1.0f, 0.0f)),
        MakeLabel(5, 0.3f), MakeLabel(2, 0.1f)};
    const CLabelDrawingOrder order = OrderLabelledVectors(labels, Toolbox::CPoint<float>(10, 0, 0));
    EXPECT_EQ((std::vector<int>{0, 3}), order.opaque)
        << "alpha within 1e-7 of 1 (one float step below) counts as opaque";
    EXPECT_EQ((std::vector<int>{1, 2, 5, 4}), order.translucent) << "equal distances keep list order";
}

// Dark pixels (red below 128) of the back buffer inside a rectangle.
int CountDarkPixels(int width, int height, int x0, int y0, int x1, int y1)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pixels[(static_cast<std::size_t>(y) * width + x) * 3] < 128)
                ++count;
    return count;
}

class RenderLabelledVectorsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.MakeCurrent());
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE); // as the views' contexts do
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 0.1, 1000.0);
        glTranslatef(0, 0, -2.5f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    CGuiGlTestWindow m_window{200, 200};
    CTextureFont m_font;
};

TEST_F(RenderLabelledVectorsTest, LabelFacingTheEyeIsDrawnAtItsPosition)
{
    CLabelledVector label;
    label.label = "MMM";
    label.direction = Toolbox::CVector<float>(-1, 0, 0); // text runs away from the arrow: along +x
    label.drawArrow = false;
    label.size = 0.05f;
    std::vector<CLabelledVector> labels = {label};
    RenderLabelledVectors(labels, 1.0f, m_font, false);
    // The text starts at the centre of the window and runs to the right.
    EXPECT_GT(CountDarkPixels(200, 200, 100, 95, 200, 140), 100);
    EXPECT_EQ(0, CountDarkPixels(200, 200, 0, 0, 98, 200));
    EXPECT_EQ(0, CountDarkPixels(200, 200, 0, 0, 200, 90)) << "the text stands on its baseline";
}

TEST_F(RenderLabelledVectorsTest, ArrowIsDrawnWithoutItsLabelText)
{
    CLabelledVector label;
    label.position = Toolbox::CPoint<float>(-0.6f, 0, 0);
    label.direction = Toolbox::CVector<float>(1.2f, 0, 0);
    label.size = 0.1f;
    std::vector<CLabelledVector> labels = {label};
    RenderLabelledVectors(labels, 1.0f, m_font, false);
    // The shaft crosses the middle of the window; the empty label adds nothing.
    EXPECT_GT(CountDarkPixels(200, 200, 60, 95, 140, 105), 100);
    EXPECT_EQ(0, CountDarkPixels(200, 200, 0, 150, 200, 200));
}

} // namespace
