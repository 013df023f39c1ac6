/*
 * Checks in a GL context that RotateGLToVector turns the x axis of the current matrix onto a
 * vector's direction, whatever its length, and leaves the matrix unturned for a zero vector. Each
 * case starts from a known translation, rotates, reads the matrix back and compares it with the
 * expected unit axis.
 */
#include "toolbox/gl/RotateGLToVector.h"

#include "common/GuiGlTestWindow.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

namespace
{

// The degree conversion uses pi rounded to float, which turns by about 10^-7 too far.
constexpr double kAxisTolerance = 1e-5;

} // namespace

TEST(RotateGLToVectorTest, TurnsTheModelViewXAxisOntoTheVector)
{
    CGuiGlTestWindow window;
    ASSERT_TRUE(window.MakeCurrent());
    glMatrixMode(GL_MODELVIEW);

    struct Case
    {
        Toolbox::CVector<float> v;
        Toolbox::CVector<float> expectedAxis;
    };
    const Case cases[] = {
        {{1, 0, 0}, {1, 0, 0}},
        {{-2, 0, 0}, {-1, 0, 0}},
        {{0, 3, 0}, {0, 1, 0}},
        {{0, -1, 0}, {0, -1, 0}},
        {{0, 0, 1}, {0, 0, 1}},
        {{0, 0, -4}, {0, 0, -1}},
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{-3, 4, 0}, {-0.6f, 0.8f, 0}},
        {{2, -1, 2}, {2.0f / 3, -1.0f / 3, 2.0f / 3}},
        {{0, 0, 0}, {1, 0, 0}}, // no rotation at all
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "vector (" << c.v.x << ", " << c.v.y << ", " << c.v.z << ")");
        glLoadIdentity();
        glTranslated(1, 2, 3);
        Toolbox::RotateGLToVector(c.v);
        double m[16];
        // GL returns the matrix column by column: m[0] to m[2] are the image of the x axis, m[12]
        // to m[14] the translation, which stays (1, 2, 3) only if the rotation is multiplied on
        // from the right.
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        EXPECT_NEAR(c.expectedAxis.x, m[0], kAxisTolerance);
        EXPECT_NEAR(c.expectedAxis.y, m[1], kAxisTolerance);
        EXPECT_NEAR(c.expectedAxis.z, m[2], kAxisTolerance);
        EXPECT_DOUBLE_EQ(1.0, m[12]) << "the rotation follows the current matrix";
        EXPECT_DOUBLE_EQ(2.0, m[13]);
        EXPECT_DOUBLE_EQ(3.0, m[14]);
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
