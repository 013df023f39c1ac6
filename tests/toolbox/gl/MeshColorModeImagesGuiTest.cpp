// Renders a bumpy sphere coloured by its curvature in every colour mode. Each mode must show the sphere and
// look different from the others. With TESSOREL_SCREENSHOT_DIR set, every picture is also written there as
// a PPM file named after its mode, for a person to look at.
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
#include <vector>

namespace
{

// Side in pixels of the square window, of the read-back and of the PPM files. SetUpLitMeshScene
// projects with aspect 1, so a window that is not square would stretch the sphere.
constexpr int kSize = 256;

// Pictures of two modes differ in at least this share of their pixels.
constexpr double kMinDifferentShare = 0.05;

// A colour set from the curvature: blue where concave, white where flat, red where convex.
void ColorByCurvature(CMesh& mesh)
{
    const std::vector<float>& curvature = mesh.GetCurvature();
    // The larger magnitude of the two extremes scales both signs, so curvature 0 stays white. With
    // a range of -3 to 6 the scale is 6, and a curvature of -3 gives c = -0.5, fade = 127 and the
    // colour (127, 127, 255).
    const float scale = std::max(-mesh.GetCurvatureMin(), mesh.GetCurvatureMax());
    CMesh::ColorSet set(static_cast<std::size_t>(mesh.GetVertexCount()));
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        // A scale of 0 is replaced by 1 to avoid dividing by zero. The clamp keeps 1 - |c| within
        // 0 to 1, so the cast to eight bits cannot overflow.
        const float c = std::clamp(curvature[v] / (scale > 0 ? scale : 1.0f), -1.0f, 1.0f);
        const auto fade = static_cast<std::uint8_t>(255.0f * (1.0f - std::abs(c)));
        set[v] = c >= 0 ? CMesh::Color{255, fade, fade} : CMesh::Color{fade, fade, 255};
    }
    ASSERT_TRUE(mesh.SetColorSets({set}, {"curvature"}));
}

std::vector<std::uint8_t> Draw(CGuiGlTestWindow& window, CMesh& mesh, bool transparent, bool useColors,
                               bool curvature, int patchSet)
{
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return the pixels.
    EXPECT_TRUE(window.MakeCurrent());
    InstallMeshRenderer();
    SetUpLitMeshScene(10.0, 0, 0, 3.2);
    mesh.Render({}, transparent, useColors, curvature, patchSet, 0);
    std::vector<std::uint8_t> pixels = ReadBackPicture(kSize);
    return pixels;
}

// Share of pixels with a channel more than 8 apart: 200 against 208 counts as equal, 200 against
// 209 as different. Both pictures must have the same size, since b is indexed by the size of a.
double DifferentShare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int different = 0;
    for (std::size_t p = 0; p < a.size(); p += 3)
    {
        for (int k = 0; k < 3; ++k)
        {
            if (std::abs(a[p + k] - b[p + k]) > 8)
            {
                ++different;
                // A pixel counts once, however many of its channels differ.
                break;
            }
        }
    }
    return different / static_cast<double>(a.size() / 3);
}

} // namespace

TEST(MeshColorModeImagesGuiTest, EveryModeShowsTheSphereDifferently)
{
    CGuiGlTestWindow window(kSize, kSize);
    CMesh mesh = NoisySphere::Make(
        24, 0.08f, CMesh::kUpdateVertexNormals | CMesh::kUpdateCurvature | CMesh::kUpdatePatchCurvature);
    // An alpha below 1 is what sets the blended modes 2 and 4 apart from the opaque modes 1 and 3.
    mesh.SetAlpha(0.6f);
    mesh.Update(CProgressManager());
    ColorByCurvature(mesh);
    struct Case
    {
        const char* name;
        bool transparent, useColors, curvature;
        int patchSet;
        int mode;
    };
    // The number that opens each name is the mode expected from GetColorMode. With patch set 3 the
    // curvature switch chooses between modes 6 and 7.
    const Case cases[] = {
        {"1-material", false, false, false, 0, 1},      {"2-material-transparent", true, false, false, 0, 2},
        {"3-colour-set", false, true, false, 0, 3},     {"4-colour-set-transparent", true, true, false, 0, 4},
        {"5-curvature-sign", false, true, true, 0, 5},  {"6-patches", false, true, false, 3, 6},
        {"7-patch-boundaries", false, true, true, 3, 7}};
    const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pictures.push_back(Draw(window, mesh, c.transparent, c.useColors, c.curvature, c.patchSet));
        EXPECT_EQ(c.mode, mesh.GetColorMode());
        const std::vector<std::uint8_t>& p = pictures.back();
        // Byte offset of the pixel in row 128, column 128: (128 * 256 + 128) * 3 = 98688.
        const std::size_t centre = (static_cast<std::size_t>(kSize / 2) * kSize + kSize / 2) * 3;
        EXPECT_FALSE(p[centre] == 255 && p[centre + 1] == 255 && p[centre + 2] == 255)
            << "the sphere is drawn";
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        if (folder != nullptr)
        {
            CRGBImage image;
            ASSERT_TRUE(image.Create(kSize, kSize, c.name, p.data()));
            std::string error;
            EXPECT_TRUE(image.WritePPM(std::string(folder) + "/" + c.name + ".ppm", error)) << error;
        }
    }
    for (std::size_t a = 0; a < pictures.size(); ++a)
    {
        // Starting at a + 1 compares each pair once, 21 pairs for seven modes.
        for (std::size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_GT(DifferentShare(pictures[a], pictures[b]), kMinDifferentShare)
                << cases[a].name << " and " << cases[b].name;
    }
}
