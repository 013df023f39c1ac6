#include "toolbox/gl/DrawArrow.h"

#include "common/GuiGlTestWindow.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{

// A face lit by the default light: the shaft's front face saturates, the head's front face about half.
constexpr int kLitMinimum = 60;
constexpr float kLength = 1.6f;
constexpr float kWidth = 0.25f;

struct Sample
{
    const char* what;
    float along;  // distance from the arrow's start along its direction
    float across; // distance from the axis, in the image plane
    bool onArrow;
};

// Arrow from -0.8 d to 0.8 d: shaft 0.125 to each side up to 0.56, then a head 0.25 to each side at its
// base narrowing to the tip at 1.6.
const Sample kSamples[] = {
    {"ShaftMiddle", 0.64f, 0.0f, true},  {"ShaftNearItsSide", 0.3f, 0.09f, true},
    {"HeadOnAxis", 1.45f, 0.0f, true},   {"HeadWiderThanShaft", 1.38f, 0.17f, true},
    {"BesideShaft", 0.64f, 0.3f, false}, {"BesideHead", 1.38f, 0.32f, false},
    {"BeyondTip", 1.7f, 0.0f, false},    {"BehindStart", -0.1f, 0.0f, false},
};

class CDrawArrowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.MakeCurrent());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHT0); // white, shining along -z from the viewer
    }

    // The pixel at (x, y) in the [-1, 1] square of the orthographic view.
    std::array<std::uint8_t, 3> PixelAt(float x, float y) const
    {
        const int px = static_cast<int>((x + 1.0f) * 0.5f * m_window.GetWidth());
        const int py = static_cast<int>((y + 1.0f) * 0.5f * m_window.GetHeight());
        return m_window.ReadPixel(px, py);
    }

    CGuiGlTestWindow m_window{128, 128};
};

} // namespace

TEST_F(CDrawArrowTest, ShaftAndHeadAreLitAndTheRestStaysClear)
{
    struct Direction
    {
        const char* name;
        float dx, dy;
    };
    const float diagonal = std::sqrt(0.5f);
    const Direction directions[] = {
        {"PlusX", 1, 0}, {"PlusY", 0, 1}, {"MinusX", -1, 0}, {"Diagonal", diagonal, -diagonal}};
    for (const Direction& d : directions)
    {
        SCOPED_TRACE(d.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glTranslatef(-0.8f * d.dx, -0.8f * d.dy, 0.0f);
        Toolbox::DrawArrow(Toolbox::CVector<float>(kLength * d.dx, kLength * d.dy, 0.0f), kWidth);
        glFinish();
        for (const Sample& s : kSamples)
        {
            // The point s.along along the direction from the start, s.across to its left.
            const float x = -0.8f * d.dx + s.along * d.dx - s.across * d.dy;
            const float y = -0.8f * d.dy + s.along * d.dy + s.across * d.dx;
            const auto pixel = PixelAt(x, y);
            const int brightest = std::max({pixel[0], pixel[1], pixel[2]});
            if (s.onArrow)
                EXPECT_GE(brightest, kLitMinimum) << s.what;
            else
                EXPECT_EQ(0, brightest) << s.what;
        }
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(CDrawArrowTest, RestoresMatrixAndAttributes)
{
    glDisable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glTranslated(0.1, 0.2, 0.3);
    double before[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, before);

    Toolbox::DrawArrow(Toolbox::CVector<float>(1, 2, 3), 0.1f);

    double after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(0, std::memcmp(before, after, sizeof(before)));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLint twoSided = GL_FALSE;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    EXPECT_EQ(GL_TRUE, twoSided);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
