// The landmark primitives drawn with real GL under Xvfb: curves, patches, flexible patches, dimensions, the
// reference plane and the direction arrow, read back pixel by pixel. Set TESSOREL_SCREENSHOT_DIR to keep
// a picture of the scene.

#include "landmarks/CCurve.h"
#include "landmarks/CDimension.h"
#include "landmarks/CFlexiblePatch.h"
#include "landmarks/CPatch.h"
#include "landmarks/CPrimitiveMesh.h"
#include "landmarks/gl/DrawBasePlane.h"
#include "landmarks/gl/DrawDimension.h"
#include "landmarks/gl/DrawPrimitiveLines.h"

#include "toolbox/gl/InstallMeshRenderer.h"

#include "common/GuiGlTestWindow.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <wx/image.h>

#include <cmath>
#include <cstdlib>

namespace
{
using Point = Toolbox::CPoint<float>;
constexpr float kView = 2.0f;

class DrawPrimitivesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallMeshRenderer();
        ASSERT_TRUE(m_window.MakeCurrent());
        glViewport(0, 0, m_window.GetWidth(), m_window.GetHeight());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kView, kView, -kView, kView, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_LIGHT0);
    }

    // Adds a point at (x, y, 0) facing the viewer (or with the normal given); answers its index.
    int Add(float x, float y, const Toolbox::CVector<float>& normal = Toolbox::CVector<float>(0, 0, 1))
    {
        CLandmarkPoint p;
        p.position = Point(x, y, 0);
        p.normal = normal;
        points.push_back(p);
        return static_cast<int>(points.size()) - 1;
    }

    std::array<std::uint8_t, 3> At(float x, float y) const
    {
        const int px = static_cast<int>((x + kView) / (2 * kView) * m_window.GetWidth());
        const int py = static_cast<int>((y + kView) / (2 * kView) * m_window.GetHeight());
        return m_window.ReadPixel(px, py);
    }

    void SaveScreenshot(const char* name) const
    {
        const char* dir = std::getenv("TESSOREL_SCREENSHOT_DIR");
        if (!dir)
            return;
        const int w = m_window.GetWidth(), h = m_window.GetHeight();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        wxImage image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto c = m_window.ReadPixel(x, y);
                image.SetRGB(x, h - 1 - y, c[0], c[1], c[2]);
            }
        image.SaveFile(wxString(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    }

    CGuiGlTestWindow m_window{256, 256};
    std::vector<CLandmarkPoint> points;
    CPrimitiveMesh arrow;
};

using Pixel = std::array<std::uint8_t, 3>;
const Pixel kBlue = {0, 128, 255};
const Pixel kYellow = {255, 255, 0};
const Pixel kWhite = {255, 255, 255};

} // namespace

TEST_F(DrawPrimitivesTest, CurvesAndPatchesDrawTheirLinesAndNothingWhenIncomplete)
{
    // A straight curve through evenly spaced points is drawn as the segment through them.
    const CCurve curve(Add(-1.5f, 1.5f), Add(0, 1.5f), Add(1.5f, 1.5f));
    DrawCurve(curve, 0.05f, points, false, false, false, false, arrow);
    EXPECT_EQ(kBlue, At(-0.75f, 1.5f));
    EXPECT_EQ(kBlue, At(1.2f, 1.5f));

    // A curve or patch naming a point outside the list draws nothing.
    const CCurve broken(0, 1, 99);
    DrawCurve(broken, 0.05f, points, true, false, false, false, arrow);
    CPatch::CIndexGrid badGrid{};
    badGrid.fill(99);
    DrawPatch(CPatch(badGrid), 0.05f, points, true, false, 0, false, false, arrow);
    EXPECT_EQ(kWhite, At(1.5f, -1.5f));

    // A highlighted flat patch over [-1.5, -0.5]^2: yellow boundary, the arrow inside.
    CPatch::CIndexGrid grid{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid[static_cast<std::size_t>(3 * r + c)] = Add(-1.5f + 0.5f * r, -1.5f + 0.5f * c);
    DrawPatch(CPatch(grid), 0.05f, points, true, false, 0, false, false, arrow);
    EXPECT_EQ(kYellow, At(-1.5f, -1.2f));
    EXPECT_EQ(kYellow, At(-0.5f, -0.8f));
    EXPECT_EQ(69, arrow.GetVertexCount()) << "the arrow was built on the patch";
    EXPECT_NE(kWhite, At(-1.0f, -1.0f + 0.2917f)) << "the arrow's band passes above the patch centre";

    // A flexible patch of 3 x 3 cells over [0.5, 1.5]^2, not highlighted.
    CFlexiblePatch flexible;
    ASSERT_TRUE(flexible.SetSize(3, 3));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            flexible.SetPointIndex(r, c, Add(0.5f + 0.5f * c, -1.5f + 0.5f * r));
            flexible.SetCellSet(r, c, true);
        }
    DrawFlexiblePatch(flexible, points, false, false, arrow);
    EXPECT_EQ(kBlue, At(1.0f, -1.2f));
    EXPECT_EQ(kBlue, At(0.8f, -1.0f));
    SaveScreenshot("primitives");
}

TEST_F(DrawPrimitivesTest, DimensionsAddTheirLabelOnlyWhenTheirPointsExist)
{
    // Normals up y: the drawing stands off upwards, in the plane of the view.
    const Toolbox::CVector<float> up(0, 1, 0);
    const int a = Add(-1, 0, up), b = Add(1, 0, up);
    std::vector<CLabelledVector> labels;
    DrawDimension(CDimension(a, 7), points, Point(0, 0, -5), 0.02f, false, labels, false, 0.25f, 1, 1);
    EXPECT_TRUE(labels.empty());
    DrawDimension(CDimension(a, b), points, Point(0, -5, 0), 0.02f, true, labels, false, 0.25f, 2, 3);
    ASSERT_EQ(1u, labels.size());
    EXPECT_EQ("4.00in", labels[0].label);
    EXPECT_FALSE(labels[0].drawArrow);
    EXPECT_TRUE(labels[0].centred);
    // The extension lines run up from 2 g above the points to L + 2 g (the dimension line is at y = 2).
    const Pixel highlight = {230, 230, 0}; // 0.9 yellow
    EXPECT_EQ(highlight, At(-1, 1)) << "extension line at A";
    EXPECT_EQ(highlight, At(1, 1)) << "extension line at B";
    EXPECT_EQ(kWhite, At(0, 1));
    SaveScreenshot("dimension");
}

// The contrast of a colour drawn at an opacity over white, as the ratio of the relative luminances (sRGB)
// of white and of the blend, each plus 0.05.
double ContrastWithWhite(const float colour[3], float alpha)
{
    double luminance = 0.0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int k = 0; k < 3; ++k)
    {
        const double c = alpha * colour[k] + (1.0 - alpha);
        luminance += weights[k] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return 1.05 / (luminance + 0.05);
}

// A dimension's label keeps a contrast of at least 4.5 to 1 with the white background, highlighted or not,
// however far the view fades a view-dependent dimension seen edge-on.
TEST_F(DrawPrimitivesTest, DimensionLabelsStayLegibleOnWhite)
{
    const int a = Add(-1, 0, Toolbox::CVector<float>(0, 1, 0)),
              b = Add(1, 0, Toolbox::CVector<float>(0, 1, 0));
    bool faded = false;
    for (const bool highlighted : {false, true})
        for (const float turn : {0.0f, 60.0f, 85.0f, 90.0f})
        {
            glLoadIdentity();
            glTranslatef(0, 0, -5);
            glRotatef(turn, 1, 0, 0);
            std::vector<CLabelledVector> labels;
            DrawDimension(CDimension(a, b), points, Point(0, -5, 0), 0.02f, highlighted, labels, true, 1, 1,
                          1);
            ASSERT_EQ(1u, labels.size());
            faded |= labels[0].arrowAlpha < 0.5f;
            EXPECT_GE(ContrastWithWhite(labels[0].textColour, labels[0].textAlpha), 4.5)
                << (highlighted ? "highlighted, " : "") << "turned " << turn << " degrees";
        }
    EXPECT_TRUE(faded) << "some views fade the dimension's lines";
}

TEST_F(DrawPrimitivesTest, ReferencePlaneDrawsASheetFadingFromItsCentre)
{
    CBasePlane plane;
    const int corners[4] = {Add(-0.25f, 0.25f), Add(0.25f, 0.25f), Add(-0.25f, -0.25f), Add(0.25f, -0.25f)};
    for (int k = 0; k < 4; ++k)
        plane.SetPointIndex(k, corners[k]);
    std::array<CBasePlane::CSegment, 2> staffs{};
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ASSERT_TRUE(DrawBasePlane(plane, 0, 0.02f, points, 0, staffs));
    const Pixel centre = At(0.05f, 0.3f), rim = At(1.9f, 1.9f);
    EXPECT_LT(centre[0], 200) << "the sheet is dark grey near its centre";
    EXPECT_EQ(kWhite, rim) << "and fades out at its rim";
    // Axial: the sheet's normal is the quadrilateral's; the staffs run along it, 2 r long (r = 0.8).
    EXPECT_NEAR(1.6f, staffs[0].start.Distance(staffs[0].end), 1e-4f);
    EXPECT_NEAR(0.0f, staffs[0].start.x - staffs[0].end.x, 1e-5f);
    SaveScreenshot("reference-plane");

    plane.SetPointIndex(3, 40);
    EXPECT_FALSE(DrawBasePlane(plane, 0, 0.02f, points, 0, staffs))
        << "a corner outside the list draws nothing";
}
