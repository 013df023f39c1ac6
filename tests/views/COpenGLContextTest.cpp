#define GL_GLEXT_PROTOTYPES 1

#include "views/COpenGLContext.h"

#include "common/IsInPicture.h"

#include "views/COpenGLWindow.h"
#include "views/ComputePrintBitmapSize.h"
#include "views/OpenGLTestSupport.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/CSGIImage.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cmath>
#include <filesystem>

namespace
{

using OpenGL::COpenGLContext;
using OpenGL::COpenGLWindow;

// OpenGL returns the matrix by columns, so elements 12 to 14 are the translation and 15 ends the w
// row. The argument is the query name, such as GL_MODELVIEW_MATRIX, and not the mode GL_MODELVIEW.
std::array<float, 16> CurrentMatrix(GLenum which)
{
    std::array<float, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

void ExpectMatrixNear(const std::array<float, 16>& expected, const std::array<float, 16>& actual,
                      const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-5f) << what << " element " << i;
}

class COpenGLContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The frame owns its child window, so the fixture deletes neither pointer. If the context
        // was not created, the assertion below keeps the test body from running.
        m_window = new COpenGLWindow(m_frame.Get(), wxID_ANY, wxDefaultPosition, wxSize(200, 150));
        m_frame.ShowAndWait(m_window);
        m_context = &m_window->GetContext();
        ASSERT_TRUE(m_context->IsCreated());
    }

    // Binds the context for the test body; released in TearDown.
    bool Bind()
    {
        // Counts each call, so that TearDown can match it with one release.
        ++m_binds;
        return m_context->MakeCurrent();
    }

    // Runs before the members are destroyed, so the context is released while its window still
    // exists.
    void TearDown() override
    {
        for (; m_binds > 0; --m_binds)
            m_context->ReleaseCurrent();
    }

    CTestFrame m_frame{200, 150};
    COpenGLWindow* m_window = nullptr;
    COpenGLContext* m_context = nullptr;
    int m_binds = 0;
};

TEST_F(COpenGLContextTest, NestedBindsCountTheirDepth)
{
    ASSERT_EQ(0, m_context->GetCurrentDepth());
    // Binds directly and not through the fixture's Bind, which would have TearDown release the
    // context once more.
    EXPECT_TRUE(m_context->MakeCurrent());
    EXPECT_TRUE(m_context->MakeCurrent());
    EXPECT_EQ(2, m_context->GetCurrentDepth());
    m_context->ReleaseCurrent();
    EXPECT_EQ(1, m_context->GetCurrentDepth());
    m_context->ReleaseCurrent();
    EXPECT_EQ(0, m_context->GetCurrentDepth());
}

TEST_F(COpenGLContextTest, ProjectionHoldsTheCameraDistanceInElementFifteen)
{
    ASSERT_TRUE(Bind());
    m_context->Resize(200, 100);
    const std::array<float, 16> projection = CurrentMatrix(GL_PROJECTION_MATRIX);
    // A perspective matrix has 0 in element 15 and -1 in element 11; moving the eye back by d then
    // leaves d in element 15. That makes the element a direct reading of the zoom.
    EXPECT_NEAR(2.5f, projection[15], 1e-6f);
    // 45-degree perspective at aspect 2: element 0 is element 5 / 2.
    EXPECT_NEAR(1.0f / std::tan(22.5f * 3.14159265f / 180.0f), projection[5], 1e-5f);
    // 1 / tan(22.5 degrees) is about 2.414, so element 0 is about 1.207.
    EXPECT_NEAR(projection[5] / 2.0f, projection[0], 1e-5f);
}

TEST_F(COpenGLContextTest, ExtentIsFramedAroundItsCentreWithItsLargestSideOne)
{
    // Holds minimum and maximum for x, y and z in turn: the centre is (2, 0, 1) and the longest
    // side 4, so the scale is 1/4 and the shift -2 / 4 = -0.5 in x and -1 / 4 = -0.25 in z.
    const float extent[6] = {0.0f, 4.0f, -1.0f, 1.0f, 0.0f, 2.0f};
    m_context->SetExtent(extent);
    ASSERT_TRUE(Bind());
    glMatrixMode(GL_MODELVIEW);
    m_context->ResetModelView();
    const std::array<float, 16> m = CurrentMatrix(GL_MODELVIEW_MATRIX);
    // (x, y, z) -> ((x, y, z) - (2, 0, 1)) / 4
    EXPECT_NEAR(0.25f, m[0], 1e-6f);
    EXPECT_NEAR(0.25f, m[10], 1e-6f);
    EXPECT_NEAR(-0.5f, m[12], 1e-6f);
    EXPECT_NEAR(0.0f, m[13], 1e-6f);
    EXPECT_NEAR(-0.25f, m[14], 1e-6f);
    // After a reset the extent transform is all the matrix holds, so undoing it has to give the
    // identity.
    m_context->UndoExtentTransform();
    ExpectMatrixNear({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, CurrentMatrix(GL_MODELVIEW_MATRIX),
                     "undone");

    // All sides are 0, and scaling by 1 / 0 would fill the matrix with values that are not finite.
    // The centre still moves to the origin, hence the -3.
    const float flat[6] = {3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f};
    m_context->SetExtent(flat);
    m_context->ResetModelView();
    const std::array<float, 16> moved = CurrentMatrix(GL_MODELVIEW_MATRIX);
    for (float value : moved)
        EXPECT_TRUE(std::isfinite(value)) << "an extent without size is only moved";
    EXPECT_NEAR(-3.0f, moved[12], 1e-6f);
    m_context->SetExtent(nullptr);
}

TEST_F(COpenGLContextTest, ResizeKeepsRotationAndZoomAndFollowsTheAspect)
{
    ASSERT_TRUE(Bind());
    m_context->Resize(200, 150);
    glMatrixMode(GL_MODELVIEW);
    glRotatef(30.0f, 0.0f, 1.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glTranslatef(0.0f, 0.0f, -1.5f); // zoom out to distance 4
    const std::array<float, 16> modelView = CurrentMatrix(GL_MODELVIEW_MATRIX);
    m_context->ResizeKeepingOrientation(300, 100);
    ExpectMatrixNear(modelView, CurrentMatrix(GL_MODELVIEW_MATRIX), "model-view");
    // The distance is the framing's 2.5 plus the 1.5 of the zoom, and the new aspect is 300 / 100
    // = 3.
    const std::array<float, 16> projection = CurrentMatrix(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(4.0f, projection[15], 1e-5f);
    EXPECT_NEAR(projection[5] / 3.0f, projection[0], 1e-5f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(300, viewport[2]);
    EXPECT_EQ(100, viewport[3]);
}

// With the box kept whole, a resize to a narrower picture moves the eye back just enough for a turned box
// that was whole (rotation kept); a box the user zoomed into, a resize to the same size and a context
// without the setting keep their zoom.
TEST_F(COpenGLContextTest, ResizeKeepsATurnedBoxWholeThatWasWhole)
{
    const float extent[6] = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
    m_context->SetExtent(extent);
    ASSERT_TRUE(Bind());
    const struct
    {
        const char* what;
        bool keep;
        float zoom; // a translation of the projection along z after the framing
        int width, height;
        bool movesBack;
    } cases[] = {
        {"narrower", true, 0.0f, 80, 150, true},
        {"zoomed into", true, 1.5f, 80, 150, false},
        {"same size", true, 0.0f, 200, 150, false},
        {"wider", true, 0.0f, 300, 150, false},
        {"without the setting", false, 0.0f, 80, 150, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_context->SetKeepBoxWhole(c.keep);
        // Frames the box afresh for a 200 x 150 picture, so that the turn and zoom of the previous
        // case do not add up. The setting comes first because it has to hold for this framing too.
        m_context->Resize(200, 150);
        glMatrixMode(GL_MODELVIEW);
        glRotatef(40.0f, 0.3f, 1.0f, 0.0f);
        glMatrixMode(GL_PROJECTION);
        glTranslatef(0.0f, 0.0f, c.zoom);
        glMatrixMode(GL_MODELVIEW);
        const std::array<float, 16> modelView = CurrentMatrix(GL_MODELVIEW_MATRIX);
        // Read after the zoom, so in the second case the eye is already 1.5 nearer than the
        // framing put it.
        const float distance = CurrentMatrix(GL_PROJECTION_MATRIX)[15];
        m_context->ResizeKeepingOrientation(c.width, c.height);
        ExpectMatrixNear(modelView, CurrentMatrix(GL_MODELVIEW_MATRIX), "model-view");
        const std::array<float, 16> projection = CurrentMatrix(GL_PROJECTION_MATRIX);
        EXPECT_EQ(c.movesBack, projection[15] > distance + 1e-4f) << projection[15] << " from " << distance;
        if (!c.movesBack)
        {
            EXPECT_NEAR(distance, projection[15], 1e-5f);
        }
        // The corners in the picture now: all of them where the box was kept whole.
        int inside = 0;
        // Bit 0 of the corner picks x, bit 1 y and bit 2 z, each from its minimum or maximum:
        // corner 5 is binary 101 and gives (1, -1, 1). The model-view matrix includes the extent's
        // framing, so the corners go in untransformed.
        for (int corner = 0; corner < 8; ++corner)
            inside += IsInPicture(modelView.data(), projection.data(),
                                  Toolbox::CPoint<float>(extent[corner & 1], extent[2 + ((corner >> 1) & 1)],
                                                         extent[4 + ((corner >> 2) & 1)]),
                                  1e-4)
                          ? 1
                          : 0;
        if (c.keep && c.zoom == 0.0f)
        {
            EXPECT_EQ(8, inside);
        }
        // The std::string makes this compare characters; two char pointers would compare
        // addresses.
        if (c.what == std::string("without the setting"))
        {
            EXPECT_LT(inside, 8) << "the narrower picture cuts the turned box";
        }
    }
    m_context->SetExtent(nullptr);
}

TEST_F(COpenGLContextTest, ReadFramebufferFillsAllThreeImagesWithTheSameRows)
{
    ASSERT_TRUE(Bind());
    const wxSize size = m_context->GetViewportSize();
    glViewport(0, 0, size.GetWidth(), size.GetHeight());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without lighting the colour arrives unchanged, and under identity matrices the viewport runs
    // from -1 to 1, so y from -1 to 0 is the lower half.
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0); // the bottom half red
    glRectf(-1, -1, 1, 0);
    wxImage image;
    CSGIImage sgi;
    CRGBImage rgb;
    m_context->ReadFramebuffer(&image, &sgi, &rgb);
    ASSERT_TRUE(rgb.HasPixels());
    EXPECT_EQ(size.GetWidth(), rgb.GetWidth());
    EXPECT_EQ(size.GetHeight(), rgb.GetHeight());
    EXPECT_EQ("Created by Pembrick's Radidodevaziv Library", rgb.GetComment());
    EXPECT_EQ(255, rgb.GetPixels()[0]) << "first row is the bottom row: red";
    EXPECT_EQ(0, rgb.GetPixels()[1]);
    EXPECT_TRUE(std::equal(rgb.GetPixels().begin(), rgb.GetPixels().end(), sgi.GetPixels().begin()));
    ASSERT_TRUE(image.IsOk());
    // Green is the channel to test, as red is 255 in both halves. The screen image has to be
    // flipped against the other two, whose first row is the bottom one.
    EXPECT_EQ(255, image.GetGreen(5, 5)) << "the screen image starts with the top row: white";
    EXPECT_EQ(0, image.GetGreen(5, size.GetHeight() - 5));
}

TEST_F(COpenGLContextTest, OrientationFileRestoresBothMatrices)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tessorel_context_test.ori";
    ASSERT_TRUE(Bind());
    m_context->Resize(200, 150);
    glMatrixMode(GL_MODELVIEW);
    glRotatef(40.0f, 1.0f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glTranslatef(0.0f, 0.0f, 0.5f);
    const std::array<float, 16> modelView = CurrentMatrix(GL_MODELVIEW_MATRIX);
    const std::array<float, 16> projection = CurrentMatrix(GL_PROJECTION_MATRIX);
    std::string error;
    ASSERT_TRUE(m_context->SaveOrientation(path.string(), 320, 240, nullptr, error)) << error;
    // The exact size pins the file layout, so an added or dropped field shows up here.
    EXPECT_EQ(148u, std::filesystem::file_size(path));

    // Overwrites both matrices, so that the turn and the zoom can come back only from the file.
    // The saved 320 x 240 differs from the window's size for the same reason.
    m_context->Resize(200, 150);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(m_context->LoadOrientation(path.string(), width, height, nullptr, error)) << error;
    EXPECT_EQ(320, width);
    EXPECT_EQ(240, height);
    ExpectMatrixNear(modelView, CurrentMatrix(GL_MODELVIEW_MATRIX), "model-view");
    ExpectMatrixNear(projection, CurrentMatrix(GL_PROJECTION_MATRIX), "projection");

    // A failed load must report an error and not leave half a view behind.
    const std::array<float, 16> before = CurrentMatrix(GL_MODELVIEW_MATRIX);
    EXPECT_FALSE(m_context->LoadOrientation((path.string() + ".missing"), width, height, nullptr, error));
    EXPECT_FALSE(error.empty());
    ExpectMatrixNear(before, CurrentMatrix(GL_MODELVIEW_MATRIX), "unchanged after a failed load");
    std::filesystem::remove(path);
}

TEST_F(COpenGLContextTest, PrintingDrawsTheFrameFittedAndCentredOnThePage)
{
    ASSERT_TRUE(Bind());
    m_context->Resize(200, 150);
    // The window is 200 x 150 (aspect 0.75); the page 400 x 600: the picture is 400 x 300 at (0, 150).
    wxBitmap page(400, 600, 24);
    wxMemoryDC dc(page);
    // Blue is in neither half of the picture, so it shows where the page was left untouched.
    dc.SetBackground(*wxBLUE_BRUSH);
    dc.Clear();
    ASSERT_TRUE(m_context->BeginPrint(400, 600, false));
    EXPECT_TRUE(m_context->IsPrinting());
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    // Saves the view's projection, which the identity used for drawing would otherwise replace.
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glRectf(-1, -1, 0, 1); // the left half red, the right half the white background
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    m_context->EndPrint(dc);
    EXPECT_FALSE(m_context->IsPrinting());
    // The bitmap has to leave the device context before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    const wxImage printed = page.ConvertToImage();
    auto colour = [&printed](int x, int y)
    { return wxColour(printed.GetRed(x, y), printed.GetGreen(x, y), printed.GetBlue(x, y)); };
    // The picture covers rows 150 to 449, so rows 50 and 550 are bare page, while row 300 crosses
    // the picture, whose colours meet at x = 200.
    EXPECT_EQ(*wxBLUE, colour(200, 50)) << "above the picture";
    EXPECT_EQ(*wxBLUE, colour(200, 550)) << "below the picture";
    EXPECT_EQ(*wxRED, colour(100, 300));
    EXPECT_EQ(*wxWHITE, colour(300, 300));
    EXPECT_EQ(0, m_context->GetCurrentDepth() - m_binds) << "EndPrint releases what BeginPrint bound";
}

TEST(ComputePrintBitmapSizeTest, FitsThePageAndHalvesPastTheLimit)
{
    struct CCase
    {
        const char* name;
        int windowWidth, windowHeight, pageWidth, pageHeight;
        bool preview;
        int width, height;
    };
    // TallPage is bound by its width, 4800 * 300 / 400 = 3600, and WidePage by its height of 4000.
    // Halved goes 10000, 5000, 2500 although 10000 is below the 16384 passed in, so the pixel
    // count matters as well: 4800 * 3600 = 17.28 million passes, 5000 * 5000 = 25 million does
    // not.
    const CCase cases[] = {
        {"TallPage", 400, 300, 4800, 6600, false, 4800, 3600},
        {"WidePage", 500, 500, 6000, 4000, false, 4000, 4000},
        {"Preview", 500, 400, 6000, 4000, true, 500, 400},
        {"Halved", 1000, 1000, 10000, 10000, false, 2500, 2500},
        {"EmptyWindow", 0, 300, 4800, 6600, false, 0, 0},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting at -1 shows that EmptyWindow really gets its zeros written.
        int width = -1;
        int height = -1;
        ComputePrintBitmapSize(c.windowWidth, c.windowHeight, c.pageWidth, c.pageHeight, c.preview, 16384,
                               width, height);
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
    }
    int width = 0;
    int height = 0;
    // The first argument is height over width: 0.75 * 4800 = 3600, which leaves (6600 - 3600) / 2
    // = 1500 above the picture.
    FitOnPage(3600.0f / 4800.0f, 4800, 6600, width, height);
    EXPECT_EQ(1500, (6600 - height) / 2) << "placed at (0, 1500)";
    FitOnPage(1.0f, 6000, 4000, width, height);
    EXPECT_EQ(1000, (6000 - width) / 2) << "centred at (1000, 0)";
}

// Draws one triangle whose "from" corners lie in the left half of the window and whose "to" corners lie in
// the right half, through the vertex program at the given blend factor.
void DrawMorphedTriangle(unsigned program, float factor)
{
    glUseProgram(program);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Uniforms go to the program in use, so glUseProgram has to come first. A name the program
    // lacks gives location -1, which OpenGL ignores without an error.
    glUniform1f(glGetUniformLocation(program, "factor"), factor);
    glUniformMatrix4fv(glGetUniformLocation(program, "ModelViewProj"), 1, GL_FALSE, identity);
    glUniformMatrix4fv(glGetUniformLocation(program, "ModelViewIT"), 1, GL_FALSE, identity);
    glUniform4f(glGetUniformLocation(program, "LightVec"), 0, 0, 1, 0);
    glUniform3f(glGetUniformLocation(program, "eyeVec"), 0, 0, 1);
    const float corners[3][2] = {{-0.9f, -0.9f}, {-0.1f, -0.9f}, {-0.5f, 0.9f}};
    glBegin(GL_TRIANGLES);
    for (const auto& c : corners)
    {
        glColor4f(1, 1, 1, 1);
        glNormal3f(0, 0, -1);
        // Texture unit 1 carries the second normal and unit 0 the second position, 1 further
        // right: x = -0.5 becomes 0.5. glVertex comes last because it issues the vertex with the
        // attributes set before it.
        glMultiTexCoord4f(GL_TEXTURE1, 0, 0, -1, 1);
        glMultiTexCoord4f(GL_TEXTURE0, c[0] + 1.0f, c[1], 0, 1);
        glVertex4f(c[0], c[1], 0, 1);
    }
    glEnd();
    glUseProgram(0);
}

TEST_F(COpenGLContextTest, VertexProgramBlendsFromOneShapeToTheOther)
{
    // The program is built from the loaded source when the context is created, so the source has
    // to change between Destroy and Create.
    m_context->Destroy();
    m_context->LoadCgSourceResource(191);
    ASSERT_FALSE(m_context->GetCgSource().empty());
    ASSERT_TRUE(m_context->Create());
    ASSERT_TRUE(Bind());
    ASSERT_NE(0u, m_context->GetVertexProgram());
    EXPECT_GE(m_context->GetModelViewProjLocation(), 0);
    const wxSize size = m_context->GetViewportSize();
    const int w = size.GetWidth();
    const int h = size.GetHeight();
    glViewport(0, 0, w, h);
    for (float factor : {0.0f, 1.0f})
    {
        SCOPED_TRACE(factor);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawMorphedTriangle(m_context->GetVertexProgram(), factor);
        const std::vector<std::uint8_t> pixels = ReadBackBuffer(w, h);
        // At half height the triangle spans x from -0.7 to -0.3 at factor 0 and from 0.3 to 0.7 at
        // factor 1, so the columns at one and three quarters of the width hit its middle.
        const bool left = !IsWhite(PixelAt(pixels, w, w / 4, h / 2));
        const bool right = !IsWhite(PixelAt(pixels, w, 3 * w / 4, h / 2));
        EXPECT_EQ(factor == 0.0f, left);
        EXPECT_EQ(factor == 1.0f, right);
    }
}

TEST_F(COpenGLContextTest, EmptyOrMissingSourceUsesNoProgram)
{
    m_context->Destroy();
    m_context->LoadCgSourceResource(0);
    ASSERT_TRUE(m_context->Create());
    ASSERT_TRUE(Bind());
    EXPECT_TRUE(m_context->SetupCg()) << "no source: no program, no failure";
    // Program 0 means the fixed-function pipeline in OpenGL.
    EXPECT_EQ(0u, m_context->GetVertexProgram());
    m_context->LoadCgSourceResource(99999);
    EXPECT_TRUE(m_context->GetCgSource().empty()) << "a missing resource leaves the source as it was";
}

} // namespace
