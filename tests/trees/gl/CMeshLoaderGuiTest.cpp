/*
 * Checks a loader that morphs one mesh into another, first by its pictures and then by its
 * numbers. The fixture gives the loader a low tent on the left as source and a high one on the
 * right as target; the picture test draws it at several blend factors into a small window, reads
 * the pixels back and compares them with a tent drawn alone and between the vertex program and the
 * CPU path. The remaining tests need no window: they compare blended vertices and points with
 * values worked out by hand, and check scaling and alignment of the source shape with its landmark
 * points.
 */
#include "trees/gl/CMeshLoader.h"

#include "common/GuiGlTestWindow.h"
#include "toolbox/gl/CMorphVertexProgram.h"
#include "trees/BlendLoaderShape.h"
#include "trees/CLoaderSettings.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <vector>

namespace
{
using P = Toolbox::CPoint<float>;
using Frame = std::vector<std::uint8_t>;

constexpr int kSize = 64;
// Largest difference per colour channel, out of 255, that still counts as the same colour, since
// the two paths may round lighting differently.
constexpr int kChannelTolerance = 4;
// Number of pixels that may differ beyond the tolerance, for outlines where a tiny shift in
// position decides whether a pixel is covered.
constexpr int kEdgePixelAllowance = 12;

// A tent of four triangles over a square (equal connectivity for every apex and offset): its facets are
// shaded differently, so a frame shows shape and lighting.
void FillTent(CMesh& mesh, float x, float apexHeight)
{
    mesh.Allocate(5, 4);
    mesh.GetVertex(0) = {x - 0.4f, -0.4f, 0};
    mesh.GetVertex(1) = {x + 0.4f, -0.4f, 0};
    mesh.GetVertex(2) = {x + 0.4f, 0.4f, 0};
    mesh.GetVertex(3) = {x - 0.4f, 0.4f, 0};
    mesh.GetVertex(4) = {x, 0, apexHeight};
    // Each facet runs counter-clockwise seen from above and ends at the apex, vertex 4, so all
    // four face upwards, towards the camera in DrawFrame.
    const int triangles[4][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    for (int t = 0; t < 4; ++t)
    {
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(triangles[t][c]));
    }
}

// Draws the mesh by the vertex program, or on the CPU when program is null, and returns the pixels
// as tightly packed RGB rows. All matrices and light switches are set anew, so a frame does not
// depend on the one before.
Frame DrawFrame(CGuiGlTestWindow& window, CCgMesh& mesh, const CMorphVertexProgram* program)
{
    EXPECT_TRUE(window.MakeCurrent());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.1, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, -2, 2.5, 0, 0, 0, 0, 0, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Set on every draw, null included, because the loader's mesh is drawn by both paths in turn
    // and would otherwise keep the last program.
    mesh.SetVertexProgram(program);
    mesh.Render({}, false, false, false, 0, 0);
    glFinish();
    Frame frame(static_cast<std::size_t>(kSize) * kSize * 3);
    // The frame is read from the back buffer, where it was just drawn; the buffers are not swapped
    // here.
    glReadBuffer(GL_BACK);
    // Rows must follow each other without padding to fit the buffer. At 64 pixels a row is 192
    // bytes, a multiple of the default 4, but another size could be padded and overrun it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

// Pixels whose channels differ by more than the tolerance; also counts covered pixels of a.
int CountDiffering(const Frame& a, const Frame& b, int* covered = nullptr)
{
    int differing = 0;
    for (std::size_t p = 0; p < a.size(); p += 3)
    {
        // The background is cleared to black, so any light in a pixel means the shape covers it.
        // The count is added to the caller's value, which must start at 0.
        if (covered != nullptr && a[p] + a[p + 1] + a[p + 2] > 0)
            ++*covered;
        for (int k = 0; k < 3; ++k)
        {
            if (std::abs(a[p + k] - b[p + k]) > kChannelTolerance)
            {
                ++differing;
                // One channel is enough: a pixel counts once however many of its channels differ.
                break;
            }
        }
    }
    return differing;
}

class CMeshLoaderGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The context must be current before the program is compiled, as that needs OpenGL.
        ASSERT_TRUE(m_window.MakeCurrent());
        std::string error;
        ASSERT_TRUE(m_program.CompileResource(error)) << error;
        FillTent(*m_loader.GetMesh(), -0.4f, 0.3f);
        CMesh shapeB;
        FillTent(shapeB, 0.4f, 0.8f);
        ASSERT_TRUE(m_loader.SetTargetMesh(shapeB));
        // Update comes after both shapes are in place, as it does in DrawAlone.
        m_loader.GetMesh()->Update(CProgressManager());
    }

    // One tent drawn alone the same way: a Cg mesh morphing the tent into itself.
    Frame DrawAlone(float x, float apexHeight, const CMorphVertexProgram* program)
    {
        CCgMesh alone;
        FillTent(alone, x, apexHeight);
        CMesh shape;
        FillTent(shape, x, apexHeight);
        alone.SetTargetMesh(shape);
        alone.Update(CProgressManager());
        return DrawFrame(m_window, alone, program);
    }

    // Declared first so that it is destroyed last: the program and the loader go while the window
    // still exists.
    CGuiGlTestWindow m_window{kSize, kSize};
    CMorphVertexProgram m_program;
    CMeshLoader m_loader;
};
} // namespace

TEST_F(CMeshLoaderGuiTest, BlendEndsDrawEachShapeAloneOnBothPaths)
{
    for (const bool gpu : {true, false})
    {
        SCOPED_TRACE(gpu ? "vertex program" : "CPU");
        const CMorphVertexProgram* program = gpu ? &m_program : nullptr;
        ASSERT_TRUE(m_loader.SetBlend(0.0f));
        const Frame start = DrawFrame(m_window, m_loader.GetCgMesh(), program);
        int covered = 0;
        EXPECT_LE(CountDiffering(start, DrawAlone(-0.4f, 0.3f, program), &covered), kEdgePixelAllowance);
        // Two blank frames would match as well, so the tent must cover more than 100 of the 4096
        // pixels.
        EXPECT_GT(covered, 100);
        ASSERT_TRUE(m_loader.SetBlend(1.0f));
        const Frame end = DrawFrame(m_window, m_loader.GetCgMesh(), program);
        EXPECT_LE(CountDiffering(end, DrawAlone(0.4f, 0.8f, program)), kEdgePixelAllowance);
        // Guards against a blend factor that has no effect, which would draw the same picture at
        // both ends.
        EXPECT_GT(CountDiffering(start, end), 100) << "the two ends differ";
    }
    // Here the two paths check each other, also halfway, where the test above has no picture to
    // compare with.
    for (const float blend : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(blend);
        m_loader.SetBlend(blend);
        const Frame gpu = DrawFrame(m_window, m_loader.GetCgMesh(), &m_program);
        const Frame cpu = DrawFrame(m_window, m_loader.GetCgMesh(), nullptr);
        EXPECT_LE(CountDiffering(gpu, cpu), kEdgePixelAllowance);
    }
}

TEST(CMeshLoaderTest, BlendsGiveTheShapeAtTheBlendFactor)
{
    CMeshLoader loader;
    EXPECT_TRUE(loader.IsPreview());
    EXPECT_TRUE(loader.IsReady());
    // Before any target is set, asking for the blend with a null pointer returns false.
    EXPECT_FALSE(loader.GetBlend(nullptr));
    FillTent(*loader.GetMesh(), 0, 0);
    CMesh target;
    FillTent(target, 4, 8);
    loader.SetTargetMesh(target);
    ASSERT_TRUE(loader.SetBlend(0.25f));
    float blend = 0;
    ASSERT_TRUE(loader.GetBlend(&blend));
    EXPECT_FLOAT_EQ(blend, 0.25f);
    EXPECT_FLOAT_EQ(loader.GetCgMesh().GetBlend(), 0.25f);

    CMesh mesh;
    ASSERT_TRUE(BlendLoaderMesh(&loader, mesh));
    // A quarter of the way from the apex (0, 0, 0) to (4, 0, 8) is x = 1 and z = 2.
    EXPECT_FLOAT_EQ(mesh.GetVertex(4).x, 1.0f);
    EXPECT_FLOAT_EQ(mesh.GetVertex(4).z, 2.0f);

    loader.GetSourcePoints().AddPoint({0, 0, 0}, false, 0);
    loader.GetSourcePoints().AddPoint({4, 4, 4}, false, 0);
    loader.GetTargetPoints().AddPoint({8, 0, 4}, false, 0);
    // A point missing on one side only must come out missing, rather than blended with its
    // placeholder position. The first pair blends to x = 0.25 * 8 = 2 and z = 0.25 * 4 = 1.
    loader.GetTargetPoints().AddPoint({0, 0, 0}, true, 0);
    CSimplePointSet points;
    ASSERT_TRUE(BlendLoaderPoints(&loader, points));
    ASSERT_EQ(points.GetCount(), 2);
    EXPECT_FLOAT_EQ(points.GetPoint(0)->x, 2.0f);
    EXPECT_FLOAT_EQ(points.GetPoint(0)->z, 1.0f);
    EXPECT_TRUE(points.IsMissing(1));

    // Shapes that do not pair up leave the outputs as they were.
    loader.GetTargetPoints().AddPoint({1, 1, 1}, false, 0);
    // Three target points now stand against two source points, so the blend is refused and points
    // keeps its two.
    EXPECT_FALSE(BlendLoaderPoints(&loader, points));
    EXPECT_EQ(points.GetCount(), 2);
    CMesh other;
    FillTent(other, 0, 1);
    // A sixth vertex against the source's five is what makes these meshes unable to pair.
    other.AddVertex();
    loader.SetTargetMesh(other);
    EXPECT_FALSE(BlendLoaderMesh(&loader, mesh));
    EXPECT_FLOAT_EQ(mesh.GetVertex(4).x, 1.0f);
}

TEST(CMeshLoaderTest, TransformsMoveTheSourceShapeAndCurrentPoints)
{
    CMeshLoader loader;
    FillTent(*loader.GetMesh(), 0, 1);
    loader.GetLandmarkPoints().AddPoint({0, 0, 1}, false, 0);
    loader.GetCentre() = {0, 0, 0};
    loader.GetScale() = 2.0f;
    loader.ScaleAboutCentre(5);
    // The apex at z = 1, scaled by 2 about the origin, comes to 2, and the landmark lying on it
    // must move with it.
    EXPECT_FLOAT_EQ(loader.GetMesh()->GetVertex(4).z, 2.0f);
    EXPECT_FLOAT_EQ(loader.GetLandmarkPoints().GetPoint(0)->z, 2.0f);

    // The square's corners, in reference order, align onto the frame's rectangle at mid height.
    CSimplePointSet& points = loader.GetLandmarkPoints();
    points.Clear();
    for (const P& p : {P{-0.8f, 0.8f, 0}, P{0.8f, 0.8f, 0}, P{0.8f, -0.8f, 0}, P{-0.8f, -0.8f, 0}})
        points.AddPoint(p, false, 0);
    CLoaderSettings settings;
    // The frame spans heights 4 to 6, so its middle is 5. The scaling above has already made the
    // square 0.8 to each side, so the corners fit in x and y and only a lift by 5 remains: the
    // apex goes from 2 to 7 and the corners from 0 to 5.
    settings.SetReferenceFrame({-0.8f, 0.8f, -0.8f, 0.8f, 4, 6});
    loader.SetLoaderSettings(&settings);
    // The loader hands back the same pointer, so it refers to the caller's settings and the object
    // must live as long as the loader uses it.
    EXPECT_EQ(loader.GetLoaderSettings(), &settings);
    loader.AlignToBasePlane(3);
    EXPECT_NEAR(loader.GetMesh()->GetVertex(4).z, 7.0f, 1e-4f);
    EXPECT_NEAR(points.GetPoint(2)->z, 5.0f, 1e-4f);
}
