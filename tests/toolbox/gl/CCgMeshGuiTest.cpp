/*
 * Draws blended meshes into a small window and reads the pixels back, to show that the vertex
 * program and the CPU path give the same picture. The fixture prepares a square on the left that
 * blends into one on the right, and compiles the program. Draw clears the window, sets blend and
 * program, renders and returns the frame; tests that need their own camera or material call
 * PrepareView, Render and ReadFrame themselves. A mesh is updated after its shape or target
 * changes and before it is drawn.
 */
#include "toolbox/gl/CCgMesh.h"

#include "common/GuiGlTestWindow.h"
#include "toolbox/gl/CMeshBufferCache.h"
#include "toolbox/gl/CMorphVertexProgram.h"

#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The window is square, which matches the aspect ratio of 1.0 in PrepareView and lets IsCovered
// use one scale.
constexpr int kSize = 64;

// GPU and CPU colours may differ by float rounding in the lighting.
constexpr int kChannelTolerance = 4;
// Pixels on a silhouette may be covered by one path and not the other (rounding of the clip position).
constexpr int kEdgePixelAllowance = 12;

using Frame = std::vector<std::uint8_t>;

// The first shape lies left of the centre, the second right of it; halfway they meet in the middle.
constexpr float kSourceX = -0.6f;
constexpr float kTargetX = 0.6f;
// Keeps the three positions apart: the squares span -0.85 to -0.35, -0.25 to 0.25 and 0.35 to
// 0.85, so a covered centre belongs to one blend only.
constexpr float kHalfSide = 0.25f;

// Both triangles run counter-clockwise seen from +z, the side the camera is on, and share the
// diagonal from corner 0 to corner 2. Allocate comes first because the vertices and knots used
// below must exist.
void FillSquare(CMesh& mesh, float centreX)
{
    mesh.Allocate(4, 2);
    mesh.GetVertex(0) = {centreX - kHalfSide, -kHalfSide, 0};
    mesh.GetVertex(1) = {centreX + kHalfSide, -kHalfSide, 0};
    mesh.GetVertex(2) = {centreX + kHalfSide, kHalfSide, 0};
    mesh.GetVertex(3) = {centreX - kHalfSide, kHalfSide, 0};
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t)
    {
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(corners[t][c]));
    }
}

// Returns void because ASSERT_TRUE can only be used in such a function. It loads both matrices
// afresh, so repeated calls do not pile up transformations, and the black background lets the
// tests take any lit pixel as drawn.
void PrepareView(CGuiGlTestWindow& window)
{
    ASSERT_TRUE(window.MakeCurrent());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.1, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 3, 0, 0, 0, 0, 1, 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

Frame ReadFrame()
{
    Frame frame(static_cast<std::size_t>(kSize) * kSize * 3);
    // The frame is read from the back buffer, where it was drawn; the buffers are not swapped in
    // between.
    glReadBuffer(GL_BACK);
    // Packs rows without padding, as the frame's size assumes. At 64 pixels a row has 192 bytes
    // and would fit an alignment of 4 too, but another kSize might not.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

// Looks at one pixel in the middle row, so x must lie between the borders at -1.2426 and 1.2426.
// For x = -0.6 the column is (-0.483 + 1) / 2 * 64 = 16.5, cut to 16; x = 0 gives 32.
bool IsCovered(const CGuiGlTestWindow& window, float x)
{
    // x in the plane z = 0 seen from (0, 0, 3) with a 45 degree field: tan(22.5) * 3 = 1.2426 at the border.
    const int column = static_cast<int>((x / 1.2426f + 1.0f) / 2.0f * kSize);
    const auto pixel = window.ReadPixel(column, kSize / 2);
    return pixel[0] + pixel[1] + pixel[2] > 0;
}

// Draws the blended squares with the given program (null: the CPU path) and reads the frame: the morph
// shading unless useColors is off, opaque unless transparent.
Frame Draw(CGuiGlTestWindow& window, CCgMesh& mesh, float blend, const CMorphVertexProgram* program,
           bool transparent = false, bool useColors = true)
{
    PrepareView(window);
    mesh.SetBlend(blend);
    mesh.SetVertexProgram(program);
    mesh.Render({}, transparent, useColors, false, 0, 0);
    glFinish();
    return ReadFrame();
}

// Gives each test a fresh window, a mesh with its target, and the program.
class CCgMeshGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The context must be current before the program is compiled below.
        ASSERT_TRUE(m_window.MakeCurrent());
        FillSquare(m_mesh, kSourceX);
        CMesh target;
        FillSquare(target, kTargetX);
        m_mesh.SetTargetMesh(target);
        m_mesh.Update(CProgressManager());
        std::string error;
        m_compiled = m_program.CompileResource(error);
        // A failed compile is recorded without ending SetUp, so tests still run; those that
        // compare against the program assert m_compiled first.
        EXPECT_TRUE(m_compiled) << error << " (Mesa's llvmpipe has GLSL 1.20)";
    }

    // Declared first, so the window is built before the mesh and the program and destroyed after
    // them.
    CGuiGlTestWindow m_window{kSize, kSize};
    CCgMesh m_mesh;
    CMorphVertexProgram m_program;
    bool m_compiled = false;
};

} // namespace

TEST_F(CCgMeshGuiTest, SilhouetteFollowsTheBlendOnBothPaths)
{
    for (const bool gpu : {true, false})
    {
        SCOPED_TRACE(gpu ? "vertex program" : "CPU");
        const CMorphVertexProgram* program = gpu ? &m_program : nullptr;
        struct Case
        {
            float blend;
            bool source, middle, target;
        };
        // At blend 0.5 the centre lies at (-0.6 + 0.6) / 2 = 0, and both end positions must be
        // empty again.
        for (const Case& c :
             {Case{0.0f, true, false, false}, Case{0.5f, false, true, false}, Case{1.0f, false, false, true}})
        {
            SCOPED_TRACE(c.blend);
            Draw(m_window, m_mesh, c.blend, program);
            EXPECT_EQ(c.source, IsCovered(m_window, kSourceX));
            EXPECT_EQ(c.middle, IsCovered(m_window, 0.0f));
            EXPECT_EQ(c.target, IsCovered(m_window, kTargetX));
        }
        // Drawing must hand back the client state it changed: texture unit 0 selected and both
        // arrays off. Otherwise later fixed-function drawing could read stale array pointers.
        GLint unit = 0;
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &unit);
        EXPECT_EQ(GL_TEXTURE0, unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}

TEST_F(CCgMeshGuiTest, VertexProgramAndCpuPathDrawTheSamePixels)
{
    ASSERT_TRUE(m_compiled);
    for (const float blend : {0.0f, 0.3f, 1.0f})
    {
        SCOPED_TRACE(blend);
        const Frame gpu = Draw(m_window, m_mesh, blend, &m_program);
        const Frame cpu = Draw(m_window, m_mesh, blend, nullptr);
        int covered = 0;
        int differing = 0;
        for (std::size_t p = 0; p < gpu.size(); p += 3)
        {
            covered += gpu[p] + gpu[p + 1] + gpu[p + 2] > 0 ? 1 : 0;
            for (int k = 0; k < 3; ++k)
            {
                if (std::abs(gpu[p + k] - cpu[p + k]) > kChannelTolerance)
                {
                    ++differing;
                    // Stops at the first channel out of tolerance, so a pixel counts once even if
                    // all three differ.
                    break;
                }
            }
        }
        // Without this check two black frames would pass as equal. The square's side of 0.5 is
        // about 0.5 / 2.485 * 64 = 13 pixels, some 166 pixels in all.
        EXPECT_GT(covered, 100) << "the square is drawn";
        EXPECT_LE(differing, kEdgePixelAllowance);
    }
}

// With the context's buffer objects, the program path draws this shape from the card: the same pixels as
// from client memory, and a new own shape reaches the next frame.
TEST_F(CCgMeshGuiTest, ProgramDrawsFromBufferObjectsAndFollowsANewShape)
{
    ASSERT_TRUE(m_compiled);
    CMeshBufferCache cache;
    for (const float sourceX : {kSourceX, 0.0f})
    {
        SCOPED_TRACE(sourceX);
        // The second round moves the square to the centre after the cache has already served the
        // first shape; buffers that were not refreshed would still draw it on the left.
        FillSquare(m_mesh, sourceX);
        m_mesh.Update(CProgressManager());
        CMeshBufferCache::Deactivate();
        const Frame client = Draw(m_window, m_mesh, 0.0f, &m_program);
        cache.Activate();
        const Frame buffers = Draw(m_window, m_mesh, 0.0f, &m_program);
        // Exact equality, with no tolerance: the program is the same and only the source of the
        // vertex data differs.
        EXPECT_EQ(client, buffers);
        EXPECT_TRUE(IsCovered(m_window, sourceX));
        // Still one after the second round, so the new shape took the place of the old entry
        // instead of adding one.
        EXPECT_EQ(1u, cache.GetMeshCount());
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
    cache.Free();
}

TEST_F(CCgMeshGuiTest, ProgramThatDoesNotCompileFallsBackToTheCpu)
{
    CMorphVertexProgram broken;
    std::string error;
    // The undeclared name makes this an error in any GLSL compiler, whatever the driver.
    EXPECT_FALSE(broken.Compile("#version 120\nvoid main() { gl_Position = undefinedThing; }\n", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(broken.IsValid());
    // The program passed here is not null but invalid, and the frame must still equal the one
    // drawn with null.
    const Frame fallback = Draw(m_window, m_mesh, 0.0f, &broken);
    const Frame cpu = Draw(m_window, m_mesh, 0.0f, nullptr);
    EXPECT_EQ(cpu, fallback);
}

TEST_F(CCgMeshGuiTest, TargetOfAnotherSizeDrawsNothing)
{
    // One vertex fewer, and one vertex more: neither draws, and filling the arrays stays within them.
    CMesh fewer;
    fewer.Allocate(3, 2);
    CMesh more;
    FillSquare(more, kTargetX);
    // Adds a fifth vertex that no triangle uses, so the vertex count is the only difference from a
    // valid target.
    more.AddVertex();
    for (const CMesh* target : {&fewer, &more})
    {
        m_mesh.SetTargetMesh(*target);
        m_mesh.Update(CProgressManager());
        EXPECT_FALSE(m_mesh.CanRender());
        // The casts give both entries one type, which the braced list needs; a bare nullptr would
        // not match.
        for (const CMorphVertexProgram* program : {static_cast<const CMorphVertexProgram*>(&m_program),
                                                   static_cast<const CMorphVertexProgram*>(nullptr)})
        {
            const Frame frame = Draw(m_window, m_mesh, 0.0f, program);
            EXPECT_EQ(Frame(frame.size(), 0), frame);
        }
    }
}

// Needs no fixture, as nothing is drawn.
TEST(CCgMeshTest, ClearEmptiesTheTargetToo)
{
    CCgMesh mesh;
    FillSquare(mesh, 0);
    CMesh target;
    FillSquare(target, 1);
    mesh.SetTargetMesh(target);
    mesh.Update(CProgressManager());
    // Checked before Clear, so that the later false is known to come from Clear.
    EXPECT_TRUE(mesh.CanRender());
    mesh.Clear();
    EXPECT_EQ(0, mesh.GetVertexCount());
    EXPECT_EQ(0, mesh.GetTargetMesh().GetVertexCount());
    EXPECT_FALSE(mesh.CanRender());
}

// A mesh large enough for the CPU path to split its vertices over several threads draws what the program
// draws.
TEST_F(CCgMeshGuiTest, LargeMeshOnTheCpuMatchesTheProgram)
{
    ASSERT_TRUE(m_compiled);
    constexpr int kSide = 200; // 40,000 vertices
    // Fills a grid of the same outline as FillSquare but bent into a saddle, so the normals vary
    // across the surface. With a lift of 2 the height reaches 2 * 0.0625 = 0.125 at the middle of
    // two edges.
    const auto fillGrid = [](CMesh& mesh, float centreX, float lift)
    {
        mesh.Allocate(kSide * kSide, 2 * (kSide - 1) * (kSide - 1));
        for (int j = 0; j < kSide; ++j)
        {
            for (int i = 0; i < kSide; ++i)
            {
                // Dividing by kSide - 1 puts the last column on the far edge: i = 0 gives -0.25
                // and i = 199 gives 0.25.
                const float u = -kHalfSide + 2 * kHalfSide * float(i) / float(kSide - 1);
                const float v = -kHalfSide + 2 * kHalfSide * float(j) / float(kSide - 1);
                mesh.GetVertex(j * kSide + i) = {centreX + u, v, lift * (u * u - v * v)};
            }
        }
        int t = 0;
        for (int j = 0; j + 1 < kSide; ++j)
        {
            for (int i = 0; i + 1 < kSide; ++i)
            {
                const int k = j * kSide + i;
                // Two triangles per cell; the first cell gives 0, 1, 201 and 0, 201, 200. The
                // loops stop one short of the side, which makes 2 * 199 * 199 triangles, as
                // allocated.
                const int corners[2][3] = {{k, k + 1, k + kSide + 1}, {k, k + kSide + 1, k + kSide}};
                for (const auto& triangle : corners)
                {
                    for (int c = 0; c < 3; ++c)
                        mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(triangle[c]));
                    ++t;
                }
            }
        }
    };
    CCgMesh mesh;
    fillGrid(mesh, kSourceX, 2.0f);
    CMesh target;
    fillGrid(target, kTargetX, -2.0f);
    mesh.SetTargetMesh(target);
    mesh.Update(CProgressManager());
    const Frame gpu = Draw(m_window, mesh, 0.3f, &m_program);
    const Frame cpu = Draw(m_window, mesh, 0.3f, nullptr);
    int differing = 0;
    int covered = 0;
    for (std::size_t p = 0; p < gpu.size(); p += 3)
    {
        covered += gpu[p] + gpu[p + 1] + gpu[p + 2] > 0 ? 1 : 0;
        for (int k = 0; k < 3; ++k)
        {
            if (std::abs(gpu[p + k] - cpu[p + k]) > kChannelTolerance)
            {
                ++differing;
                break;
            }
        }
    }
    EXPECT_GT(covered, 100);
    EXPECT_LE(differing, kEdgePixelAllowance);
}

// The switches of the mesh's Render reach the drawing: without colours the blended shape takes the current
// material (lit), and a transparent one lets the background through, on both paths.
TEST_F(CCgMeshGuiTest, ColorAndTransparentSwitchesChangeTheDrawing)
{
    ASSERT_TRUE(m_compiled);
    // Picks column 32 of row 32, which starts at byte (32 * 64 + 32) * 3 = 6240.
    const auto centre = [](const Frame& frame)
    {
        const std::size_t p = (static_cast<std::size_t>(kSize / 2) * kSize + kSize / 2) * 3;
        return std::array<int, 3>{frame[p], frame[p + 1], frame[p + 2]};
    };
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (const CMorphVertexProgram* program : {static_cast<const CMorphVertexProgram*>(&m_program),
                                               static_cast<const CMorphVertexProgram*>(nullptr)})
    {
        SCOPED_TRACE(program != nullptr ? "vertex program" : "CPU");
        const std::array<int, 3> shaded = centre(Draw(m_window, m_mesh, 0.5f, program));
        // Set up by hand because the material must be set between the clearing and Render. The
        // mesh keeps blend 0.5 from the Draw above, so the square stays over the centre pixel.
        PrepareView(m_window);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, green);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, green);
        m_mesh.SetVertexProgram(program);
        m_mesh.Render({}, false, false, false, 0, 0);
        glFinish();
        const std::array<int, 3> material = centre(ReadFrame());
        EXPECT_GT(material[1], 40) << "lit with the green material";
        EXPECT_LT(material[0], 10);
        EXPECT_GT(shaded[0], 40) << "the morph shading is not green";

        // Over a red square behind it, the transparent surface lets the red through.
        PrepareView(m_window);
        // With lighting on, glColor3f would not set the colour, so it is off while the red square
        // is drawn.
        glDisable(GL_LIGHTING);
        glColor3f(1, 0, 0);
        glBegin(GL_QUADS);
        // Lies 0.5 behind the mesh and is drawn first, so its colour is already in the frame when
        // the transparent surface is blended over it.
        glVertex3f(-0.2f, -0.2f, -0.5f);
        glVertex3f(0.2f, -0.2f, -0.5f);
        glVertex3f(0.2f, 0.2f, -0.5f);
        glVertex3f(-0.2f, 0.2f, -0.5f);
        glEnd();
        glEnable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, green);
        m_mesh.Render({}, true, false, false, 0, 0);
        glFinish();
        const std::array<int, 3> seeThrough = centre(ReadFrame());
        EXPECT_GT(seeThrough[0], 40) << "the red behind shows through";
        EXPECT_GT(seeThrough[1], 20) << "the surface is still drawn";
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending is restored";
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}

// A small flat square far from the model origin, seen face on from close by, is lit by the morph shading
// on both paths about as brightly as by the material path (a mix of coordinate spaces in the light model
// drew it nearly black), seen from its front and from its back.
TEST_F(CCgMeshGuiTest, SmallFlatMeshFacingTheViewerIsLitOnBothPaths)
{
    ASSERT_TRUE(m_compiled);
    constexpr float kCentre[3] = {2.0f, 1.0f, 5.0f};
    constexpr float kHalf = 0.02f;
    CCgMesh mesh;
    mesh.Allocate(4, 2);
    mesh.GetVertex(0) = {kCentre[0] - kHalf, kCentre[1] - kHalf, kCentre[2]};
    mesh.GetVertex(1) = {kCentre[0] + kHalf, kCentre[1] - kHalf, kCentre[2]};
    mesh.GetVertex(2) = {kCentre[0] + kHalf, kCentre[1] + kHalf, kCentre[2]};
    mesh.GetVertex(3) = {kCentre[0] - kHalf, kCentre[1] + kHalf, kCentre[2]};
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t)
    {
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(corners[t][c]));
    }
    CMesh target;
    // The target equals the shape itself, so the blend, which this test never sets, cannot move
    // the square.
    target = mesh;
    mesh.SetTargetMesh(target);
    mesh.Update(CProgressManager());
    // The mean of the three channels over the pixels the square covers, and how many it covers.
    const auto brightness = [](const Frame& frame, int& covered)
    {
        double sum = 0;
        covered = 0;
        for (std::size_t p = 0; p < frame.size(); p += 3)
        {
            const int value = frame[p] + frame[p + 1] + frame[p + 2];
            if (value > 0)
            {
                ++covered;
                sum += value / 3.0;
            }
        }
        // Averages over covered pixels only, so the size of the square does not matter; a pixel of
        // 255, 0, 0 adds 85. An empty frame gives 0 and avoids a division by zero.
        return covered > 0 ? sum / covered : 0.0;
    };
    for (const float side : {1.0f, -1.0f})
    {
        SCOPED_TRACE(side > 0 ? "front" : "back");
        const auto view = [&](bool useColors, const CMorphVertexProgram* program)
        {
            PrepareView(m_window);
            // Lights back faces with the reversed normal; without it the view from behind would be
            // dark.
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
            // Drops the camera PrepareView set, since gluLookAt multiplies onto the current
            // matrix.
            glLoadIdentity();
            // From 0.15 away, just beyond the near plane at 0.1, the view is about 0.124 wide. The
            // square of 0.04 then spans some 20 pixels, over 400 in all, well above the 200 asked
            // for below.
            gluLookAt(kCentre[0], kCentre[1], kCentre[2] + side * 0.15f, kCentre[0], kCentre[1], kCentre[2], 0, 1,
                      0);
            const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
            mesh.SetVertexProgram(program);
            mesh.Render({}, false, useColors, false, 0, 0);
            glFinish();
            return ReadFrame();
        };
        int covered = 0;
        // The material path on the CPU is the reference: it shows that camera and light give a
        // bright square before the morph shading is judged.
        const double material = brightness(view(false, nullptr), covered);
        EXPECT_GT(covered, 200) << "the square fills much of the view";
        EXPECT_GT(material, 150.0);
        for (const CMorphVertexProgram* program : {static_cast<const CMorphVertexProgram*>(&m_program),
                                                   static_cast<const CMorphVertexProgram*>(nullptr)})
        {
            SCOPED_TRACE(program != nullptr ? "vertex program" : "CPU");
            const Frame shaded = view(true, program);
            // This call also refreshes covered, so the next check is about this frame and not the
            // reference.
            EXPECT_GT(brightness(shaded, covered), 150.0) << "not drawn nearly black";
            EXPECT_GT(covered, 200);
            // Frames are saved only if the environment variable is set; a file that cannot be
            // opened is skipped and does not fail the test.
            if (const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR"); folder != nullptr)
            {
                // A binary PPM, bottom row first as read.
                const std::string name = std::string(folder) + "/small-flat-mesh-" + (side > 0 ? "front" : "back") +
                                         (program != nullptr ? "-gpu" : "-cpu") + ".ppm";
                if (std::FILE* file = std::fopen(name.c_str(), "wb"))
                {
                    std::fprintf(file, "P6\n%d %d\n255\n", kSize, kSize);
                    std::fwrite(shaded.data(), 1, shaded.size(), file);
                    std::fclose(file);
                }
            }
        }
    }
}
