// A large mesh is drawn from its coarse level only while its view moves and the level is current: at rest,
// before the level is ready, after the mesh changed and in the colourings that read the full mesh's data,
// the pixels are exactly those of the mesh itself. The sizes are lowered so that the real scan (3,674
// triangles) counts as large. With TESSOREL_SCREENSHOT_DIR set, the frames are written there as PPM files.
#include "toolbox/gl/CMeshDetailLevels.h"

#include "GlPicture.h"
#include "common/GuiGlTestWindow.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/gl/CMeshBufferCache.h"
#include "toolbox/gl/InstallMeshRenderer.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr int kSize = 160;

struct CFrameOptions
{
    bool moving = false;
    bool transparent = false;
    bool curvature = false;
};

// One lit frame of the mesh with the cache active, read back.
Picture Draw(CGuiGlTestWindow& window, CMeshBufferCache& cache, CMesh& mesh, const CFrameOptions& options)
{
    EXPECT_TRUE(window.MakeCurrent());
    InstallMeshRenderer();
    cache.Activate();
    cache.SetMoving(options.moving);
    glViewport(0, 0, kSize, kSize);
    const Toolbox::CBoundingBox& box = mesh.GetBounds();
    const double x = 0.5 * (box.GetMinX() + box.GetMaxX());
    const double y = 0.5 * (box.GetMinY() + box.GetMaxY());
    const double z = 0.5 * (box.GetMinZ() + box.GetMaxZ());
    SetUpLitMeshScene(100.0, x, y, z + 2.5 * (box.GetMaxY() - box.GetMinY()), x, y, z);
    mesh.Render({}, options.transparent, true, options.curvature, 0, 0);
    Picture pixels = ReadBackPicture(kSize);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    cache.SetMoving(false);
    return pixels;
}

// The sizes that make the scan large, restored (and the levels switched on) afterwards.
class CMeshDetailLevelsGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sizes = CMeshDetailLevels::GetSizes();
        CMeshDetailLevels::SetSizes({2000, 900});
        CMeshDetailLevels::SetEnabled(true);
        std::string error;
        ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", m_mesh, CProgressManager(), error))
            << error;
        m_mesh.Update(CProgressManager());
    }
    void TearDown() override
    {
        EXPECT_TRUE(CMeshDetailLevels::WaitForBuilds(std::chrono::seconds(60)));
        CMeshDetailLevels::SetSizes(m_sizes);
        CMeshDetailLevels::SetEnabled(true);
        if (m_window.MakeCurrent())
            m_cache.Free();
    }

    // Takes the level that the last frame asked for through its copy step (a second request), and waits
    // for it.
    std::shared_ptr<CMesh> Level()
    {
        EXPECT_TRUE(CMeshDetailLevels::WaitForBuilds(std::chrono::seconds(60)));
        CMeshDetailLevels::Find(m_mesh);
        EXPECT_TRUE(CMeshDetailLevels::WaitForBuilds(std::chrono::seconds(60)));
        return CMeshDetailLevels::Find(m_mesh);
    }

    CMeshDetailLevels::CSizes m_sizes;
    CMesh m_mesh{CMesh::kUpdateVertexNormals};
    CGuiGlTestWindow m_window{kSize, kSize};
    CMeshBufferCache m_cache;
};

} // namespace

TEST_F(CMeshDetailLevelsGuiTest, MovingViewsDrawTheCoarseLevelAndRestingViewsTheMeshItself)
{
    ASSERT_TRUE(m_window.MakeCurrent());
    for (const bool transparent : {false, true})
    {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        CMeshDetailLevels::SetEnabled(false);
        const Picture today = Draw(m_window, m_cache, m_mesh, {false, transparent});
        CMeshDetailLevels::SetEnabled(true);
        // The first frame only asks for the level: the mesh itself is drawn meanwhile.
        const Picture first = Draw(m_window, m_cache, m_mesh, {true, transparent});
        EXPECT_EQ(0, DifferentPixels(today, first));
        const std::shared_ptr<CMesh> level = Level();
        ASSERT_NE(nullptr, level);
        EXPECT_LE(level->GetTriangleCount(), 900);
        EXPECT_GT(level->GetTriangleCount(), 800);
        const Picture moving = Draw(m_window, m_cache, m_mesh, {true, transparent});
        const Picture resting = Draw(m_window, m_cache, m_mesh, {false, transparent});
        EXPECT_EQ(0, DifferentPixels(today, resting)) << "at rest the pixels are today's";
        const int changed = DifferentPixels(today, moving);
        EXPECT_GT(changed, 0) << "the coarse level was drawn";
        EXPECT_LT(changed, kSize * kSize / 4) << "the coarse level keeps the shape";
        WriteScreenshot(today, kSize, transparent ? "lod_transparent_rest" : "lod_opaque_rest");
        WriteScreenshot(moving, kSize, transparent ? "lod_transparent_moving" : "lod_opaque_moving");
    }
}

TEST_F(CMeshDetailLevelsGuiTest, StaleOffSmallAndCurvatureColouredMeshesAreDrawnInFull)
{
    ASSERT_TRUE(m_window.MakeCurrent());
    Draw(m_window, m_cache, m_mesh, {true});
    ASSERT_NE(nullptr, Level());

    // Curvature colouring reads the full mesh's curvature: drawn in full while moving.
    EXPECT_EQ(0, DifferentPixels(Draw(m_window, m_cache, m_mesh, {false, false, true}),
                                 Draw(m_window, m_cache, m_mesh, {true, false, true})));

    // A moved vertex makes the level stale: the mesh itself is drawn until the new level is ready.
    m_mesh.GetVertex(0).y += 0.3f * (m_mesh.GetBounds().GetMaxY() - m_mesh.GetBounds().GetMinY());
    m_mesh.SetUpdateFlags(CMesh::kUpdateAll);
    m_mesh.Update(CProgressManager());
    const Picture changedRest = Draw(m_window, m_cache, m_mesh, {false});
    EXPECT_EQ(0, DifferentPixels(changedRest, Draw(m_window, m_cache, m_mesh, {true})));
    const std::shared_ptr<CMesh> rebuilt = Level();
    ASSERT_NE(nullptr, rebuilt);
    EXPECT_GT(DifferentPixels(changedRest, Draw(m_window, m_cache, m_mesh, {true})), 0);

    // Switched off: drawn in full, and no level is kept or built.
    CMeshDetailLevels::SetEnabled(false);
    EXPECT_EQ(0, DifferentPixels(changedRest, Draw(m_window, m_cache, m_mesh, {true})));
    EXPECT_EQ(nullptr, CMeshDetailLevels::Find(m_mesh));
    CMeshDetailLevels::SetEnabled(true);

    // Below the minimum size no level is asked for.
    CMeshDetailLevels::SetSizes({10000, 900});
    Draw(m_window, m_cache, m_mesh, {true});
    EXPECT_EQ(nullptr, Level());
}
