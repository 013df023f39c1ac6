#include "toolbox/gl/RenderMesh.h"

#include "common/GuiGlTestWindow.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSortedTriangleBatch.h"
#include "toolbox/gl/DrawSortedTriangleBatch.h"
#include "toolbox/gl/InstallMeshRenderer.h"
#include "toolbox/gl/SetMaterial.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace
{

using Pixel = std::array<std::uint8_t, 3>;

// Colour channels read back may differ from the exact value by rounding.
constexpr int kChannelTolerance = 3;

constexpr int kSize = 64;

// A 64 x 64 perspective view of the plane z = 0 from (0, 0, 3), the square [-1, 1]^2 filling most of it;
// black background, depth test on, lighting off so that vertex colours reach the pixels unchanged.
void PrepareView(CGuiGlTestWindow& window)
{
    ASSERT_TRUE(window.MakeCurrent());
    InstallMeshRenderer();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.1, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 3, 0, 0, 0, 0, 1, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
}

// The pixel showing the point (x, y, 0) of the plane.
Pixel PixelAt(const CGuiGlTestWindow& window, float x, float y)
{
    GLdouble modelView[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(x, y, 0, modelView, projection, viewport, &wx, &wy, &wz);
    return window.ReadPixel(static_cast<int>(wx), static_cast<int>(wy));
}

::testing::AssertionResult Near(const Pixel& expected, const Pixel& actual)
{
    for (int k = 0; k < 3; ++k)
    {
        if (std::abs(expected[k] - actual[k]) > kChannelTolerance)
            return ::testing::AssertionFailure()
                   << "expected (" << int(expected[0]) << ", " << int(expected[1]) << ", " << int(expected[2])
                   << "), read (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2])
                   << ")";
    }
    return ::testing::AssertionSuccess();
}

// A square [x0, x1] x [y0, y1] at height z of two triangles facing +z, with one colour set of one colour.
CMesh Square(float x0, float y0, float x1, float y1, float z, const CMesh::Color& color, bool colored,
             int updateMask = CMesh::kUpdateVertexNormals)
{
    CMesh mesh(updateMask);
    mesh.Allocate(4, 2);
    mesh.GetVertex(0) = {x0, y0, z};
    mesh.GetVertex(1) = {x1, y0, z};
    mesh.GetVertex(2) = {x1, y1, z};
    mesh.GetVertex(3) = {x0, y1, z};
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t)
    {
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(corners[t][c]));
    }
    for (int v = 0; v < 4; ++v)
        std::copy(color.begin(), color.end(), mesh.GetVertexColor(v));
    mesh.SetColored(colored);
    return mesh;
}

// Two squares in one mesh: the near one (z = 0.5, blue) listed first, the far one (z = 0, red) second, so
// that drawing in index order with a depth test hides the far one behind the near one.
CMesh NearBeforeFar()
{
    CMesh near = Square(-1, -1, 1, 1, 0.5f, {0, 0, 255}, true);
    CMesh far = Square(-1, -1, 1, 1, 0.0f, {255, 0, 0}, true);
    CMesh both;
    both.Merge({&near, &far});
    return both;
}

} // namespace

TEST(RenderMeshGuiTest, OpaqueModesDrawTheMaterialOrTheColourSet)
{
    CGuiGlTestWindow window(kSize, kSize);
    struct Case
    {
        const char* name;
        bool colored;
        bool useColors;
        int expectedMode;
        Pixel expected;
    };
    const Case cases[] = {{"uncoloured: material", false, true, 1, {51, 204, 102}},
                          {"colours not used: material", true, false, 1, {51, 204, 102}},
                          {"colour set", true, true, 3, {10, 20, 250}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PrepareView(window);
        SetMaterial(0.2f, 0.8f, 0.4f, 1.0f, 0.0f, 0.0f);
        CMesh mesh = Square(-0.5f, -0.5f, 0.5f, 0.5f, 0, {10, 20, 250}, c.colored);
        mesh.Render({}, false, c.useColors, false, 0, 0);
        glFinish();
        EXPECT_EQ(c.expectedMode, mesh.GetColorMode());
        EXPECT_TRUE(Near(c.expected, PixelAt(window, 0, 0)));
        EXPECT_TRUE(Near({0, 0, 0}, PixelAt(window, 0.8f, 0.8f))) << "outside the square";
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}

TEST(RenderMeshGuiTest, TransparentModeDrawsTheFarSquareFirst)
{
    CGuiGlTestWindow window(kSize, kSize);
    PrepareView(window);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    CMesh mesh = NearBeforeFar();
    mesh.SetAlpha(0.5f);
    mesh.Render({}, true, true, false, 0, 0);
    glFinish();
    EXPECT_EQ(4, mesh.GetColorMode());
    // Red at half alpha over black, then blue at half alpha over that.
    EXPECT_TRUE(Near({64, 0, 128}, PixelAt(window, 0, 0)));

    // The same mesh drawn opaque in index order hides the far square entirely.
    PrepareView(window);
    mesh.Render({}, false, true, false, 0, 0);
    glFinish();
    EXPECT_TRUE(Near({0, 0, 255}, PixelAt(window, 0, 0)));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST(RenderMeshGuiTest, TransparentUncolouredMeshUsesTheMaterialWithTheMeshAlpha)
{
    CGuiGlTestWindow window(kSize, kSize);
    PrepareView(window);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SetMaterial(1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    CMesh mesh = Square(-0.5f, -0.5f, 0.5f, 0.5f, 0, {0, 0, 0}, false);
    mesh.SetAlpha(0.5f);
    mesh.Render({}, true, true, false, 0, 0);
    glFinish();
    EXPECT_EQ(2, mesh.GetColorMode());
    EXPECT_TRUE(Near({128, 128, 0}, PixelAt(window, 0, 0)));
}

TEST(RenderMeshGuiTest, CurrentColourSetChoosesTheDrawnColours)
{
    CGuiGlTestWindow window(kSize, kSize);
    CMesh mesh = Square(-0.5f, -0.5f, 0.5f, 0.5f, 0, {0, 0, 0}, true);
    const CMesh::ColorSet green(4, CMesh::Color{0, 255, 0});
    const CMesh::ColorSet magenta(4, CMesh::Color{255, 0, 255});
    ASSERT_TRUE(mesh.SetColorSets({green, magenta}, {"green", "magenta"}));
    for (const auto& [set, expected] : {std::pair{0, Pixel{0, 255, 0}}, std::pair{1, Pixel{255, 0, 255}}})
    {
        SCOPED_TRACE(set);
        PrepareView(window);
        mesh.SetCurrentColorSet(set);
        mesh.Render({}, false, true, false, 0, 0);
        glFinish();
        EXPECT_TRUE(Near(expected, PixelAt(window, 0, 0)));
    }
}

TEST(RenderMeshGuiTest, CurvatureModeDrawsFlatSurfaceDarkGrey)
{
    CGuiGlTestWindow window(kSize, kSize);
    PrepareView(window);
    CMesh mesh = Square(-0.5f, -0.5f, 0.5f, 0.5f, 0, {0, 0, 0}, false,
                        CMesh::kUpdateVertexNormals | CMesh::kUpdateCurvature);
    mesh.Render({}, false, true, true, 0, 0);
    glFinish();
    EXPECT_EQ(5, mesh.GetColorMode());
    EXPECT_TRUE(Near({77, 77, 77}, PixelAt(window, 0, 0))) << "curvature 0 counts as convex: 0.3";
}

TEST(RenderMeshGuiTest, SelectionIsDrawnYellowOverTheSurface)
{
    CGuiGlTestWindow window(kSize, kSize);
    PrepareView(window);
    glEnable(GL_LIGHT0);
    SetMaterial(0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    CMesh mesh = Square(-1, -1, 1, 1, 0, {0, 0, 0}, false);
    mesh.Render({0, 7, -1}, false, true, false, 0, 0);
    glFinish();
    // Triangle 0 is (0, 1, 2): below the diagonal from (-1, -1) to (1, 1).
    const Pixel selected = PixelAt(window, 0.5f, -0.5f);
    EXPECT_GT(selected[0], 150);
    EXPECT_GT(selected[1], 150);
    EXPECT_LT(selected[2], 60);
    EXPECT_TRUE(Near({0, 0, 255}, PixelAt(window, -0.5f, 0.5f))) << "the rest in the unlit material colour";
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << "the highlight restores the lighting switch";
}

TEST(RenderMeshGuiTest, CutTrianglesAreNotDrawn)
{
    CGuiGlTestWindow window(kSize, kSize);
    CMesh mesh = Square(-1, -1, 1, 1, 0, {200, 100, 0}, true);
    CMesh clipboard;
    mesh.CutSelection({1}, clipboard);
    ASSERT_FALSE(mesh.IsTriangleSet(1)) << "one of two is no more than a third: no compaction";
    for (const bool transparent : {false, true})
    {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        PrepareView(window);
        mesh.Render({1}, transparent, true, false, 0, 0);
        glFinish();
        EXPECT_TRUE(Near({200, 100, 0}, PixelAt(window, 0.5f, -0.5f)));
        EXPECT_TRUE(Near({0, 0, 0}, PixelAt(window, -0.5f, 0.5f)))
            << "the cut triangle leaves the background";
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}

TEST(RenderMeshGuiTest, EmptyMeshDrawsNothingAndRunsNoUpdate)
{
    CGuiGlTestWindow window(kSize, kSize);
    PrepareView(window);
    CMesh mesh;
    mesh.Render({}, false, true, false, 0, 0);
    EXPECT_NE(0, mesh.GetUpdateFlags());
    EXPECT_FALSE(mesh.HasRenderBuffers());
}

namespace
{
std::vector<std::uint32_t> HeldOrder(const CMesh& mesh)
{
    const CSortedTriangleBatch& batch = mesh.GetSortedBatch();
    return {batch.GetSortedIndices(), batch.GetSortedIndices() + 3 * batch.GetSortedTriangleCount()};
}

// The order a batch of its own computes for the mesh's render buffers and eye.
std::vector<std::uint32_t> FreshOrder(const CMesh& mesh, const Toolbox::CPoint<float>& eye)
{
    CSortedTriangleBatch batch;
    batch.View(mesh.GetRenderBuffer(), mesh.GetVertexCount(), mesh.GetRenderIndices(),
               mesh.GetRenderTriangleCount());
    batch.Sort(eye);
    return {batch.GetSortedIndices(), batch.GetSortedIndices() + 3 * batch.GetSortedTriangleCount()};
}
} // namespace

// A load sorts a transparent mesh ahead of its first draw, for the eye that draw will have (read from the
// matrices with CurrentSortEye). Drawn from that eye, the mesh keeps the order; drawn from another eye, it
// is sorted again for that one. On the real scan.
TEST(RenderMeshGuiTest, OrderSortedAheadServesOnlyTheDrawFromItsEye)
{
    CMesh mesh;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", mesh, CProgressManager(), error))
        << error;
    CGuiGlTestWindow window(kSize, kSize);
    PrepareView(window);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    mesh.SetAlpha(0.5f);
    const Toolbox::CPoint<float> eye = CurrentSortEye();
    mesh.GetSortedBatch().Sort(eye);
    const std::vector<std::uint32_t> ahead = HeldOrder(mesh);
    ASSERT_EQ(3u * mesh.GetRenderTriangleCount(), ahead.size());
    ASSERT_EQ(FreshOrder(mesh, eye), ahead);

    mesh.Render({}, true, true, false, 0, 0);
    EXPECT_EQ(ahead, HeldOrder(mesh));

    glRotatef(120.0f, 0.0f, 1.0f, 0.0f);
    const Toolbox::CPoint<float> turned = CurrentSortEye();
    mesh.Render({}, true, true, false, 0, 0);
    glFinish();
    const std::vector<std::uint32_t> resorted = HeldOrder(mesh);
    EXPECT_NE(ahead, resorted);
    EXPECT_EQ(FreshOrder(mesh, turned), resorted);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
