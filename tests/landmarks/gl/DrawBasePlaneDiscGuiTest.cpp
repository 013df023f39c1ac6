/*
 * Draws the base plane into a real GL window and checks single pixels, once as it appears outside
 * the tool and once with the tool's grid, arrows and rings. The fixture sets an orthographic view
 * straight onto the plane, so plane coordinates map directly to pixels. Lighting alters the exact
 * colours, so pixels are sorted into broad shades instead of being compared with fixed values.
 * Both tests use a set in which corners 0 and 1 have landmarks and corners 2 and 3 do not.
 */
#include "landmarks/gl/DrawBasePlaneDisc.h"

#include "landmarks/CLandmarkData.h"

#include "common/GuiGlTestWindow.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>

namespace
{
constexpr float kRadius = 0.1f;
constexpr float kView = 2.0f; // the orthographic view spans [-2, 2] in x and y

// The frame's default corners are (1, 1), (1, -1), (-1, 1), (-1, -1) on z = 0; the plane faces the viewer.
CBasePlaneFrame UnitFrame()
{
    CBasePlaneFrame frame;
    frame.box = {-1, 1, -1, 1, -1, 1};
    return frame;
}

// A set whose points 0 and 1 lie at the default positions of corners 0 and 1 and are its corners 0 and 1.
CLandmarkData SetWithTwoCorners()
{
    CLandmarkData set;
    const Toolbox::CPoint<float> positions[2] = {Toolbox::CPoint<float>(1, 1, 0),
                                                 Toolbox::CPoint<float>(1, -1, 0)};
    for (int k = 0; k < 2; ++k)
    {
        CLandmarkPoint point;
        point.position = positions[k];
        const int index = set.FindOrAddPoint(point, -1.0f);
        set.SetBasePlanePoint(k, index);
    }
    return set;
}

enum class Shade
{
    Black,
    Blue,
    Orange,
    Red,
    Lit,
};

class DrawBasePlaneDiscTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The context has to be current before any of the GL calls below. ASSERT ends the set-up
        // here if it is not, and the test body is then skipped.
        ASSERT_TRUE(m_window.MakeCurrent());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kView, kView, -kView, kView, -kView, kView);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST); // later drawings cover earlier ones
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0); // white, shining along -z from the viewer
    }

    std::array<std::uint8_t, 3> PixelAt(float x, float y) const
    {
        // Maps [-2, 2] to the window's 128 pixels, 32 per unit: x = 1 gives (1 + 2) / 4 * 128 =
        // 96. A coordinate of exactly 2 would give 128, one past the last pixel, so probes must
        // stay below it.
        const int px = static_cast<int>((x + kView) / (2 * kView) * m_window.GetWidth());
        const int py = static_cast<int>((y + kView) / (2 * kView) * m_window.GetHeight());
        return m_window.ReadPixel(px, py);
    }

    // Checks the pixel at (x, y) and reports its colour when it is not of the shade.
    testing::AssertionResult Is(Shade shade, float x, float y) const
    {
        const auto c = PixelAt(x, y);
        if (IsShade(shade, c))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "pixel (" << int(c[0]) << ", " << int(c[1]) << ", " << int(c[2]) << ")";
    }

    static bool IsShade(Shade shade, const std::array<std::uint8_t, 3>& c)
    {
        const int r = c[0], b = c[2];
        switch (shade)
        {
        case Shade::Black:
            // Exactly the clear colour, so this shade proves that nothing was drawn at the pixel.
            return std::max({c[0], c[1], c[2]}) == 0;
        case Shade::Blue:
            // The margin of 20 keeps greys, whose channels are about equal, from passing as blue
            // or orange.
            return b > r + 20;
        case Shade::Orange:
            return r > b + 20;
        case Shade::Red:
            return r > 200 && c[1] < 60 && b < 60;
        case Shade::Lit:
            // Accepts any hue that is clearly brighter than the background, for parts whose colour
            // is not under test.
            return std::max({c[0], c[1], c[2]}) > 20;
        }
        return false;
    }

    CGuiGlTestWindow m_window{128, 128};
};

struct Probe
{
    const char* what;
    float x, y;
    Shade shade;
};
} // namespace

TEST_F(DrawBasePlaneDiscTest, OnlyCornersWithPointsOutsideTheTool)
{
    CLandmarkData set = SetWithTwoCorners();
    // The fourth argument selects the highlighted corner, here 1, which therefore shows orange
    // instead of blue.
    DrawBasePlaneDisc(set, UnitFrame(), kRadius, 1, false);
    // Waits until the drawing is complete before pixels are read.
    glFinish();
    const Probe probes[] = {
        {"Corner0", 1, 1, Shade::Blue},          {"HighlightedCorner1", 1, -1, Shade::Orange},
        {"Corner2NoPoint", -1, 1, Shade::Black}, {"Corner3NoPoint", -1, -1, Shade::Black},
        {"NoGridRow", 0.5f, 0.2f, Shade::Black},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Is(p.shade, p.x, p.y)) << p.what;
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(DrawBasePlaneDiscTest, ToolShowsGridArrowsAndRingsAtUnsetCorners)
{
    CLandmarkData set = SetWithTwoCorners();
    // 5 is not a corner index, so no disc is highlighted and corner 0 stays blue.
    DrawBasePlaneDisc(set, UnitFrame(), kRadius, 5, true);
    glFinish();
    // The ring probes lie 0.1 off the corner in x and in y, a distance of about 0.14, so they fall
    // outside the disc of radius 0.1. The probe at (0.5, 0.2) is the one that must be black
    // outside the tool.
    const Probe probes[] = {
        {"Corner0", 1, 1, Shade::Blue},
        {"Corner3FromTheFrame", -1, -1, Shade::Blue},
        {"RingAroundCorner2", -0.9f, 0.9f, Shade::Red},
        {"NoRingAroundCorner0", 0.9f, 0.9f, Shade::Black},
        {"GridRowAtY0.2", 0.5f, 0.2f, Shade::Lit},
        {"GridColumnAtX-0.4", -0.4f, -0.5f, Shade::Lit},
        {"BetweenGridLines", 0.5f, 0.3f, Shade::Black},
        {"InPlaneArrowBeyondCorners0And1", 1.5f, 0.0f, Shade::Lit},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Is(p.shade, p.x, p.y)) << p.what;
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    // The update stored the corners it drew.
    EXPECT_EQ(Toolbox::CPoint<float>(-1, -1, 0), set.GetBasePlane().GetCorners()[3]);
}
