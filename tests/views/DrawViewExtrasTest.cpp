#include "views/DrawViewExtras.h"

#include "common/GuiGlTestWindow.h"
#include "views/OpenGLTestSupport.h"
#include "platform/Resources.h"
#include "toolbox/CSimpleMesh.h"
#include "toolbox/gl/DrawSimpleMesh.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

namespace
{

int CountInk(const std::vector<std::uint8_t>& pixels, int width, int height)
{
    int ink = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ink += IsWhite(PixelAt(pixels, width, x, y)) ? 0 : 1;
    return ink;
}

class DrawViewExtrasTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.MakeCurrent());
        Toolbox::CSimpleMesh::SetRenderFunction(&Toolbox::DrawSimpleMesh);
        const Platform::CResource resource = Platform::FindResource("SIMPLEMESH", 153);
        ASSERT_TRUE(resource.IsValid());
        std::vector<unsigned char> bytes(resource.data, resource.data + resource.size);
        ASSERT_TRUE(m_arrow.Serialize(bytes, false));
        glClearColor(1, 1, 1, 1);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
    }

    // Draws the axes of the extent 0..8 on every axis, seen down -z in a window of x -0.2..1.2 and y
    // -0.7..0.7 (100 pixels per unit), and counts the pixels that are not white.
    int DrawAxesInk(const std::set<int>& values)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.2, 1.2, -0.7, 0.7, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.05f, 0.05f, 0.0f); // the axes' origin, just below the extent's corner, to (0, 0)
        OpenGL::DrawAxes({0, 8, 0, 8, 0, 8}, values, m_arrow);
        return CountInk(ReadBackBuffer(140, 140), 140, 140);
    }

    CGuiGlTestWindow m_window{140, 140};
    Toolbox::CSimpleMesh m_arrow;
};

TEST_F(DrawViewExtrasTest, FatAxisVectorsAreWiderThanThinOnes)
{
    const int thin = DrawAxesInk({});
    const int fat = DrawAxesInk({2});
    const int labelled = DrawAxesInk({1});
    // The x axis is 1 long: 5 pixels across as a thin arrow, 10 (25 at its head) as a fat one.
    EXPECT_GT(thin, 400);
    EXPECT_GT(fat, thin + 300);
    EXPECT_GT(labelled, thin + 10) << "the letters x and y";
}

TEST_F(DrawViewExtrasTest, SolidExtentFillsItsBoxOnly)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    OpenGL::DrawSolidExtent({-1, 1, -1, 1, -1, 1});
    const std::vector<std::uint8_t> pixels = ReadBackBuffer(140, 140);
    EXPECT_FALSE(IsWhite(PixelAt(pixels, 140, 70, 70)));
    EXPECT_TRUE(IsWhite(PixelAt(pixels, 140, 10, 10))) << "outside the box";
    EXPECT_EQ(70 * 70, CountInk(pixels, 140, 140)) << "the box is half the window on each side";
}

} // namespace
