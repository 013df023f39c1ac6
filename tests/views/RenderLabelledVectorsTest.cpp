#include "views/RenderLabelledVectors.h"

#include "common/GuiGlTestWindow.h"
#include "toolbox/CLabelledVector.h"
#include "views/CTextureFont.h"
#include "views/OrderLabelledVectors.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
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
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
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

// "MMM" at the origin without an arrow, its text running along +x (away from the arrow's direction).
CLabelledVector TextAtOrigin()
{
    CLabelledVector label;
    label.label = "MMM";
    label.direction = Toolbox::CVector<float>(-1, 0, 0);
    label.drawArrow = false;
    label.size = 0.05f;
    return label;
}

TEST_F(RenderLabelledVectorsTest, LabelFacingTheEyeIsDrawnAtItsPosition)
{
    std::vector<CLabelledVector> labels = {TextAtOrigin()};
    RenderLabelledVectors(labels, 1.0f, m_font, false);
    // The text starts at the centre of the window and runs to the right.
    EXPECT_GT(CountDarkPixels(200, 200, 100, 95, 200, 140), 100);
    EXPECT_EQ(0, CountDarkPixels(200, 200, 0, 0, 98, 200));
    EXPECT_EQ(0, CountDarkPixels(200, 200, 0, 0, 200, 90)) << "the text stands on its baseline";
}

// True when the dark pixels of the back buffer form an "L" as it reads: the right quarter of their bounding
// box holds no ink in its upper half, and the bottom rows reach into it.
bool ReadsAsL(int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    auto dark = [&](int x, int y) { return pixels[(static_cast<std::size_t>(y) * width + x) * 3] < 128; };
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dark(x, y))
            {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 - x0 < 4 || y1 - y0 < 4)
        return false;
    const int rightQuarter = x0 + 3 * (x1 - x0) / 4;
    const int midY = (y0 + y1) / 2;
    int upperRight = 0;
    int bottomRight = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = rightQuarter + 1; x <= x1; ++x)
        {
            upperRight += y > midY && dark(x, y) ? 1 : 0;
            bottomRight += y <= y0 + (y1 - y0) / 5 && dark(x, y) ? 1 : 0;
        }
    return upperRight == 0 && bottomRight > 0;
}

TEST_F(RenderLabelledVectorsTest, LabelReadsCorrectlyFromTheFrontAndFromBehind)
{
    CLabelledVector label;
    label.label = "L";
    label.direction = Toolbox::CVector<float>(-1, 0, 0);
    label.drawArrow = false;
    label.size = 0.1f;
    std::vector<CLabelledVector> labels = {label};
    RenderLabelledVectors(labels, 1.0f, m_font, false);
    EXPECT_TRUE(ReadsAsL(200, 200)) << "from the front";

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f); // the eye now looks at the label's back
    RenderLabelledVectors(labels, 1.0f, m_font, false);
    EXPECT_TRUE(ReadsAsL(200, 200)) << "from behind the text is mirrored back";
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

// A translucent label shows at its own opacity: black text at alpha 0.5 over white is mid grey where the
// letters are solid, not the pale grey of that opacity taken twice.
TEST_F(RenderLabelledVectorsTest, TranslucentLabelShowsAtItsOpacity)
{
    CLabelledVector label;
    label.label = "MMM";
    label.direction = Toolbox::CVector<float>(-1, 0, 0);
    label.drawArrow = false;
    label.size = 0.1f;
    label.textAlpha = 0.5f;
    std::vector<CLabelledVector> labels = {label};
    RenderLabelledVectors(labels, 1.0f, m_font, false);
    std::vector<unsigned char> pixels(200 * 200 * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 200, 200, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    const int darkest = *std::min_element(pixels.begin(), pixels.end());
    EXPECT_GE(darkest, 100);
    EXPECT_LE(darkest, 150);
}

// The bounding box of the pixels of the back buffer that are red (the labels' text colour below): left,
// bottom, right, top; left > right when there are none.
std::array<int, 4> RedBox(int width, int height, int& count)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::array<int, 4> box = {width, height, -1, -1};
    count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            if (p[0] > 160 && p[1] < 110 && p[2] < 110)
            {
                ++count;
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
            }
        }
    return box;
}

// A short label on an arrow standing off a surface, whatever way the arrow points: towards the eye (the
// surface seen from the front), across the view, or away from it. Its text faces the eye upright, at least
// 12 pixels high, beside the arrow's free end and clear of the arrow.
TEST_F(RenderLabelledVectorsTest, ArrowLabelsFaceTheEyeWhicheverWayTheArrowPoints)
{
    struct CCase
    {
        const char* name;
        Toolbox::CVector<float> direction;
    };
    const CCase cases[] = {{"towards the eye", {0, 0, 0.3f}},
                           {"to the right", {0.3f, 0, 0}},
                           {"downwards and away", {0, -0.2f, -0.2f}}};
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        CLabelledVector label;
        label.label = "c12";
        label.direction = c.direction;
        label.position = Toolbox::CPoint<float>(0, 0, 0) - c.direction; // the head at the origin
        label.size = 0.001f;                                            // far below 12 pixels
        label.textColour[0] = 1.0f;
        label.arrowColour[2] = 1.0f;
        std::vector<CLabelledVector> labels = {label};
        RenderLabelledVectors(labels, 1.0f, m_font, false);
        int count = 0;
        const std::array<int, 4> box = RedBox(200, 200, count);
        EXPECT_GE(box[3] - box[1] + 1, 9) << "the letters' height on the screen (12 with the descent)";
        EXPECT_GT(box[2] - box[0] + 1, 2 * (box[3] - box[1] + 1)) << "three letters side by side";
        EXPECT_GT(count, 40);
        // The free end projects to the middle of the window or left of it; the text does not cover the
        // arrow's head at the middle.
        EXPECT_FALSE(box[0] <= 100 && box[2] >= 100 && box[1] <= 100 && box[3] >= 100);
    }
}

} // namespace

// A label without an arrow (a dimension's length) seen straight on from each side of its line shows its
// letters, not their edge: its line along x seen from the front, the back, above and below, and its line
// along y seen from the front, the left and the right.
TEST_F(RenderLabelledVectorsTest, ALabelWithoutArrowFacesTheEyeFromEverySideOfItsLine)
{
    struct CCase
    {
        const char* name;
        Toolbox::CVector<float> direction; // the text runs along -direction
        float angle;                       // the world turned by it about axis before drawing
        Toolbox::CVector<float> axis;
    };
    const CCase cases[] = {
        {"x from the front", {-1, 0, 0}, 0, {1, 0, 0}},  {"x from behind", {-1, 0, 0}, 180, {0, 1, 0}},
        {"x from above", {-1, 0, 0}, 90, {1, 0, 0}},     {"x from below", {-1, 0, 0}, -90, {1, 0, 0}},
        {"y from the front", {0, -1, 0}, 0, {0, 1, 0}},  {"y from the right", {0, -1, 0}, 90, {0, 1, 0}},
        {"y from the left", {0, -1, 0}, -90, {0, 1, 0}},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushMatrix();
        glRotatef(c.angle, c.axis.x, c.axis.y, c.axis.z);
        CLabelledVector label = TextAtOrigin();
        label.direction = c.direction;
        label.centred = true;
        RenderLabelledVectors({label}, 1.0f, m_font, false);
        glPopMatrix();
        EXPECT_GT(CountDarkPixels(200, 200, 0, 0, 200, 200), 100);
    }
}

// A label behind a white wall: depth-tested it is covered, whole it is drawn over the wall, hidden it is not
// drawn even with nothing in front of it.
TEST_F(RenderLabelledVectorsTest, SightDecidesWhetherTheWallInFrontCoversTheText)
{
    const std::vector<CLabelledVector> labels = {TextAtOrigin()};
    const struct
    {
        ELabelSight sight;
        bool wall;
        bool drawn;
    } cases[] = {{ELabelSight::DepthTested, true, false},
                 {ELabelSight::Whole, true, true},
                 {ELabelSight::Hidden, false, false},
                 {ELabelSight::DepthTested, false, true}};
    for (const auto& c : cases)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (c.wall)
        {
            glColor3f(1, 1, 1);
            glBegin(GL_QUADS);
            glVertex3f(-1, -1, 0.5f);
            glVertex3f(1, -1, 0.5f);
            glVertex3f(1, 1, 0.5f);
            glVertex3f(-1, 1, 0.5f);
            glEnd();
        }
        RenderLabelledVectors(labels, 1.0f, m_font, false, {c.sight});
        EXPECT_EQ(c.drawn, CountDarkPixels(200, 200, 100, 95, 200, 140) > 100)
            << static_cast<int>(c.sight) << (c.wall ? " behind the wall" : "");
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
}

// Nine labels on arrows standing off one spot (the points of a patch seen from afar) would be drawn over
// each other into a blot: the first is drawn, the others are left out. Spread apart, all nine show.
TEST_F(RenderLabelledVectorsTest, LabelsThatWouldOverlapLeaveTheLaterOut)
{
    // Nine arrows on a 3 x 3 grid of the spacing, the first `texts` of them labelled.
    auto patchLabels = [](float spacing, int texts)
    {
        std::vector<CLabelledVector> labels;
        for (int k = 0; k < 9; ++k)
        {
            CLabelledVector label;
            label.position = Toolbox::CPoint<float>(spacing * static_cast<float>(k % 3 - 1),
                                                    spacing * static_cast<float>(k / 3 - 1), 0.2f);
            label.direction = Toolbox::CVector<float>(0, 0, -0.1f);
            label.label = k < texts ? "p1:" + std::to_string(k + 1) : "";
            label.size = 0.02f;
            labels.push_back(label);
        }
        return labels;
    };
    auto ink = [this](const std::vector<CLabelledVector>& labels)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        RenderLabelledVectors(labels, 1.0f, m_font, false);
        return CountDarkPixels(200, 200, 0, 0, 200, 200);
    };
    const int arrowsClose = ink(patchLabels(0.002f, 0));
    const int oneText = ink(patchLabels(0.002f, 1)) - arrowsClose;
    const int crowdedText = ink(patchLabels(0.002f, 9)) - arrowsClose;
    EXPECT_GT(oneText, 40);
    EXPECT_NEAR(oneText, crowdedText, oneText / 10 + 5) << "only the first label's text is drawn";
    const int arrowsApart = ink(patchLabels(0.4f, 0));
    EXPECT_GT(ink(patchLabels(0.4f, 9)) - arrowsApart, 6 * oneText) << "apart, every label shows";
}
