#include "toolbox/gl/DrawSimpleMesh.h"

#include "common/GuiGlTestWindow.h"
#include "platform/Resources.h"
#include "toolbox/CSimpleMesh.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

namespace
{

// Lit by the default light shining along -z, a face turned to the viewer is bright; the background black.
constexpr int kLitMinimum = 100;

int Brightness(const std::array<std::uint8_t, 3>& pixel)
{
    return std::max({pixel[0], pixel[1], pixel[2]});
}

} // namespace

// The arrow glyph drawn through CSimpleMesh::Render lies along x from 0 to 1 with a head 0.25 across.
TEST(DrawSimpleMeshTest, RenderDrawsTheArrowGlyphLitByItsNormals)
{
    const Platform::CResource resource = Platform::FindResource("SIMPLEMESH", 153);
    std::vector<unsigned char> bytes(resource.data, resource.data + resource.size);
    Toolbox::CSimpleMesh arrow;
    ASSERT_TRUE(arrow.Serialize(bytes, false));

    CGuiGlTestWindow window(128, 128);
    ASSERT_TRUE(window.MakeCurrent());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.1, 1.1, -0.6, 0.6, -1, 1); // 128 pixels across 1.2 units in both directions
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);

    Toolbox::CSimpleMesh::SetRenderFunction(Toolbox::DrawSimpleMesh);
    arrow.Render();
    Toolbox::CSimpleMesh::SetRenderFunction(nullptr);
    glFinish();

    auto pixelAt = [&](float x, float y)
    {
        return window.ReadPixel(static_cast<int>((x + 0.1f) / 1.2f * 128),
                                static_cast<int>((y + 0.6f) / 1.2f * 128));
    };
    EXPECT_GE(Brightness(pixelAt(0.3f, 0.0f)), kLitMinimum) << "shaft";
    EXPECT_GE(Brightness(pixelAt(0.75f, 0.0f)), kLitMinimum) << "head";
    EXPECT_GT(Brightness(pixelAt(0.72f, 0.09f)), 0) << "the head is wider than the shaft";
    EXPECT_EQ(0, Brightness(pixelAt(0.3f, 0.09f))) << "beside the shaft";
    EXPECT_EQ(0, Brightness(pixelAt(1.05f, 0.0f))) << "beyond the tip";
    EXPECT_EQ(0, Brightness(pixelAt(0.5f, 0.3f))) << "above the arrow";
}
