// Meshes drawn from buffer objects on the graphics card must look exactly as when drawn from client memory,
// and a change of the mesh or its colours must reach the very next frame (a stale buffer would show the old
// mesh). With TESSOREL_SCREENSHOT_DIR set, the pictures of both paths are written there as PPM files.
#include "toolbox/gl/CMeshBufferCache.h"

#include "../NoisySphere.h"
#include "GlPicture.h"
#include "common/GuiGlTestWindow.h"
#include "toolbox/CMesh.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/gl/InstallMeshRenderer.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

constexpr int kSize = 128;

// Largest difference of one colour channel between the two paths: the rasterizer gets the same vertices
// either way, so only rounding may differ.
constexpr int kChannelTolerance = 2;

// One lit frame of the mesh seen from (0, 0, 3.2) after a turn of `turn` degrees about y, read back.
Picture Draw(CGuiGlTestWindow& window, CMesh& mesh, bool transparent, bool useColors, float turn = 30.0f)
{
    EXPECT_TRUE(window.MakeCurrent());
    InstallMeshRenderer();
    SetUpLitMeshScene(10.0, 0, 0, 3.2);
    glRotatef(turn, 0, 1, 0);
    mesh.Render({}, transparent, useColors, false, 0, 0);
    Picture pixels = ReadBackPicture(kSize);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    return pixels;
}

// Draws once from client memory and once from the cache's buffers.
struct CBothPaths
{
    Picture client;
    Picture buffers;
};

CBothPaths DrawBoth(CGuiGlTestWindow& window, CMeshBufferCache& cache, CMesh& mesh, bool transparent,
                    bool useColors)
{
    CBothPaths both;
    CMeshBufferCache::Deactivate();
    both.client = Draw(window, mesh, transparent, useColors);
    cache.Activate();
    EXPECT_EQ(&cache, CMeshBufferCache::Current());
    both.buffers = Draw(window, mesh, transparent, useColors);
    return both;
}

int LargestDifference(const Picture& a, const Picture& b)
{
    int largest = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        largest = std::max(largest, std::abs(a[k] - b[k]));
    return largest;
}


// A bumpy sphere with two colour sets: red to blue along x, and green.
CMesh ColouredSphere()
{
    CMesh mesh = NoisySphere::Make(24, 0.08f);
    mesh.SetAlpha(0.6f);
    mesh.Update(CProgressManager());
    CMesh::ColorSet ramp(static_cast<std::size_t>(mesh.GetVertexCount()));
    CMesh::ColorSet green(ramp.size(), CMesh::Color{40, 200, 60});
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const float t = std::clamp(0.5f + 0.5f * mesh.GetVertex(v).x, 0.0f, 1.0f);
        ramp[v] =
            CMesh::Color{static_cast<std::uint8_t>(255 * (1 - t)), 30, static_cast<std::uint8_t>(255 * t)};
    }
    EXPECT_TRUE(mesh.SetColorSets({ramp, green}, {"ramp", "green"}));
    return mesh;
}

} // namespace

TEST(CMeshBufferCacheGuiTest, BuffersDrawTheSamePixelsAsClientMemory)
{
    CGuiGlTestWindow window(kSize, kSize);
    ASSERT_TRUE(window.MakeCurrent());
    CMeshBufferCache cache;
    CMesh mesh = ColouredSphere();
    struct Case
    {
        const char* name;
        bool transparent;
        bool useColors;
    };
    const Case cases[] = {{"material", false, false},
                          {"material-transparent", true, false},
                          {"colour-set", false, true},
                          {"colour-set-transparent", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CBothPaths both = DrawBoth(window, cache, mesh, c.transparent, c.useColors);
        EXPECT_LE(LargestDifference(both.client, both.buffers), kChannelTolerance);
        EXPECT_GT(DifferentPixels(both.client, Picture(both.client.size(), 255)), kSize * kSize / 10)
            << "the sphere is drawn";
        EXPECT_EQ(1u, cache.GetMeshCount());
        WriteScreenshot(both.client, kSize, std::string("client-") + c.name);
        WriteScreenshot(both.buffers, kSize, std::string("buffers-") + c.name);
    }
    cache.Free();
}

// Each change is made between two frames drawn from the buffers; the second frame must differ from the
// first and equal a frame of the changed mesh drawn from client memory.
TEST(CMeshBufferCacheGuiTest, AChangeOfTheMeshOrItsColoursReachesTheNextFrame)
{
    CGuiGlTestWindow window(kSize, kSize);
    ASSERT_TRUE(window.MakeCurrent());
    CMeshBufferCache cache;
    struct Case
    {
        const char* name;
        bool transparent;
        std::function<void(CMesh&)> change;
    };
    const Case cases[] = {
        {"other colour set", false, [](CMesh& m) { m.SetCurrentColorSet(1); }},
        {"other colour set, transparent", true, [](CMesh& m) { m.SetCurrentColorSet(1); }},
        {"colour written into the set", false,
         [](CMesh& m)
         {
             for (int v = 0; v < m.GetVertexCount(); ++v)
                 m.GetVertexColor(v)[1] = 250;
         }},
        {"alpha", true, [](CMesh& m) { m.SetAlpha(0.2f); }},
        {"morph", false,
         [](CMesh& m)
         {
             CMesh squashed = m;
             for (int v = 0; v < squashed.GetVertexCount(); ++v)
                 squashed.GetVertex(v).y *= 0.3f;
             squashed.SetUpdateFlags(CMesh::kUpdateAll);
             squashed.Update(CProgressManager());
             ASSERT_TRUE(m.Interpolate(1.0f, m, squashed));
         }},
        {"morph, transparent", true,
         [](CMesh& m)
         {
             CMesh moved = m;
             for (int v = 0; v < moved.GetVertexCount(); ++v)
                 moved.GetVertex(v).x += 0.4f;
             ASSERT_TRUE(m.Interpolate(1.0f, m, moved));
         }},
        {"edit: half the triangles cut", false,
         [](CMesh& m)
         {
             for (int t = 0; t < m.GetTriangleCount(); t += 2)
             {
                 TRI& triangle = m.GetTriangle(t);
                 ASSERT_TRUE(triangle.ClearCorner(0, &m.GetKnot(triangle.GetVertex(0))));
             }
             m.SetUpdateFlags(CMesh::kUpdateAll);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMesh mesh = ColouredSphere();
        cache.Activate();
        const Picture before = Draw(window, mesh, c.transparent, true);
        const std::size_t uploads = cache.GetUploadCount();
        EXPECT_EQ(before, Draw(window, mesh, c.transparent, true));
        EXPECT_EQ(uploads, cache.GetUploadCount()) << "an unchanged mesh is not uploaded again";
        c.change(mesh);
        const Picture after = Draw(window, mesh, c.transparent, true);
        EXPECT_GT(DifferentPixels(before, after), 50);
        CMeshBufferCache::Deactivate();
        EXPECT_LE(LargestDifference(Draw(window, mesh, c.transparent, true), after), kChannelTolerance);
    }
    cache.Activate();
    cache.Free();
}

// Buffers of a mesh that is gone are deleted when the cache is next used; a mesh that cannot be bound
// falls back to client memory.
TEST(CMeshBufferCacheGuiTest, BuffersOfMeshesThatAreGoneAreDeleted)
{
    CGuiGlTestWindow window(kSize, kSize);
    ASSERT_TRUE(window.MakeCurrent());
    CMeshBufferCache cache;
    cache.Activate();
    CMesh kept = ColouredSphere();
    {
        CMesh gone = ColouredSphere();
        Draw(window, gone, false, true);
        Draw(window, kept, false, true);
        EXPECT_EQ(2u, cache.GetMeshCount());
    }
    Draw(window, kept, false, true);
    EXPECT_EQ(1u, cache.GetMeshCount());
    cache.Free();
    EXPECT_EQ(nullptr, CMeshBufferCache::Current()) << "a freed cache is no longer active";
}
