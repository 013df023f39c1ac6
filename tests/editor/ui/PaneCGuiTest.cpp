// Pane C showing an evolutionary tree's shape through a bound mesh loader: drawn on the graphics card
// and on the CPU, skipped while the loader is being filled, and handed out as a mesh and landmarks.
#include "common/GuiTest.h"
#include "common/PanePicture.h"

#include "editor/DisplayFlags.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "landmarks/CLandmarkData.h"
#include "project/CTreeOnDisk.h"
#include "toolbox/gl/InstallMeshRenderer.h"
#include "toolbox/CCrossMutex.h"
#include "trees/CMeshDoubler.h"
#include "trees/gl/CMeshLoader.h"

#include <gtest/gtest.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Frame = std::vector<std::uint8_t>;

constexpr int kSize = 128;
constexpr int kChannelTolerance = 6;
constexpr int kEdgePixelAllowance = 40;

// A tent of four triangles over a square; every apex and offset has the same connectivity.
void FillTent(CMesh& mesh, float x, float apexHeight)
{
    mesh.Allocate(5, 4);
    mesh.GetVertex(0) = {x - 0.4f, -0.4f, 0};
    mesh.GetVertex(1) = {x + 0.4f, -0.4f, 0};
    mesh.GetVertex(2) = {x + 0.4f, 0.4f, 0};
    mesh.GetVertex(3) = {x - 0.4f, 0.4f, 0};
    mesh.GetVertex(4) = {x, 0, apexHeight};
    const int triangles[4][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    for (int t = 0; t < 4; ++t)
    {
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(triangles[t][c]));
    }
}

// A preview loader morphing one tent into another.
void FillLoader(CMeshLoader& loader, float sourceX, float sourceApex, float targetX, float targetApex)
{
    FillTent(*loader.GetMesh(), sourceX, sourceApex);
    CMesh target;
    FillTent(target, targetX, targetApex);
    loader.SetTargetMesh(target);
    // Published with its place on the tree, as the tree loader publishes every shape.
    loader.SetPlace({0, 0, 1, 0.5f});
}

int CountDiffering(const Frame& a, const Frame& b)
{
    int differing = 0;
    for (std::size_t p = 0; p + 2 < a.size(); p += 3)
    {
        for (int k = 0; k < 3; ++k)
        {
            if (std::abs(a[p + k] - b[p + k]) > kChannelTolerance)
            {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

class PaneCGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "Pane C");
        m_pane = new CPointSetRegistrationWindow(m_frame, 1002, "Primary");
        m_frame->SetClientSize(PaneSize(), PaneSize());
        m_frame->Show();
        PumpUiEvents([this] { return m_pane->IsShownOnScreen(); }, 2000);
        PumpUiEvents([] { return false; }, 50);
        m_pane->SetBounds({-1, 1, -1, 1, -1, 1});
        m_pane->SetDisplayFlags(DisplayFlags::kSurface);
        m_storage = CMeshBlend::CTreeOnDisk::Create("./", "tree.tree");
    }

    virtual int PaneSize() const { return kSize; }

    void TearDown() override
    {
        // The loaders of a test are gone: a later paint must not reach them.
        m_pane->BindTreeLoader(nullptr, nullptr, nullptr);
        m_frame->Destroy();
        PumpUiEvents([] { return false; }, 20);
    }

    // One frame of the pane read back from GL (rows bottom first).
    Frame Render()
    {
        int width = 0;
        int height = 0;
        return RenderPane(*m_pane, width, height);
    }

    // The frame of a loader whose two shapes are the same tent.
    Frame RenderAlone(float x, float apex)
    {
        CMeshLoader alone;
        FillLoader(alone, x, apex, x, apex);
        m_pane->BindTreeLoader(nullptr, m_storage.get(), &alone);
        Frame frame = Render();
        m_pane->BindTreeLoader(nullptr, nullptr, nullptr);
        return frame;
    }

    // With TESSOREL_SCREENSHOT_DIR set, one frame is saved as name.png.
    void Picture(const std::string& name)
    {
        const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
        if (folder == nullptr)
            return;
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
            wxImage::AddHandler(new wxPNGHandler);
        const Frame pixels = Render();
        const wxSize size = m_pane->GetClientSize();
        wxImage image(size.GetWidth(), size.GetHeight());
        const std::size_t row = static_cast<std::size_t>(size.GetWidth()) * 3;
        for (int y = 0; y < size.GetHeight(); ++y)
            std::memcpy(image.GetData() + y * row, pixels.data() + (size.GetHeight() - 1 - y) * row, row);
        image.SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
    }

    wxFrame* m_frame = nullptr;
    CPointSetRegistrationWindow* m_pane = nullptr;
    std::unique_ptr<CMeshBlend::CTreeOnDisk> m_storage;
};
} // namespace

TEST_F(PaneCGuiTest, PreviewLoaderBlendEndsMatchEachShapeAloneOnBothPaths)
{
    ASSERT_TRUE(m_pane->GetContext().GetMorphProgram().IsValid()) << "Mesa compiles the morph program";
    const Frame empty = Render();
    CMeshLoader loader;
    FillLoader(loader, -0.4f, 0.3f, 0.4f, 0.8f);
    std::vector<Frame> gpu;
    for (const bool program : {true, false})
    {
        SCOPED_TRACE(program ? "vertex program" : "CPU");
        if (!program)
        {
            m_pane->GetContext().MakeCurrent();
            m_pane->GetContext().DestroyCg();
            m_pane->GetContext().ReleaseCurrent();
        }
        const Frame startAlone = RenderAlone(-0.4f, 0.3f);
        const Frame endAlone = RenderAlone(0.4f, 0.8f);
        m_pane->BindTreeLoader(nullptr, m_storage.get(), &loader);
        loader.SetBlend(0.0f);
        const Frame start = Render();
        Picture(program ? "pane-c-tree-0-gpu" : "pane-c-tree-0-cpu");
        loader.SetBlend(0.5f);
        const Frame middle = Render();
        Picture(program ? "pane-c-tree-50-gpu" : "pane-c-tree-50-cpu");
        loader.SetBlend(1.0f);
        const Frame end = Render();
        Picture(program ? "pane-c-tree-100-gpu" : "pane-c-tree-100-cpu");
        EXPECT_GT(CountDiffering(start, empty), 200) << "the tree shape is drawn";
        EXPECT_LE(CountDiffering(start, startAlone), kEdgePixelAllowance);
        EXPECT_LE(CountDiffering(end, endAlone), kEdgePixelAllowance);
        EXPECT_GT(CountDiffering(start, end), 200);
        EXPECT_GT(CountDiffering(middle, start), 100);
        EXPECT_GT(CountDiffering(middle, end), 100);
        loader.SetBlend(0.3f);
        const Frame third = Render();
        if (program)
            gpu = {start, end, third, middle};
        else
        {
            EXPECT_LE(CountDiffering(gpu[0], start), kEdgePixelAllowance) << "blend 0, both paths";
            EXPECT_LE(CountDiffering(gpu[1], end), kEdgePixelAllowance) << "blend 1, both paths";
            EXPECT_LE(CountDiffering(gpu[2], third), kEdgePixelAllowance) << "blend 0.3, both paths";
            // At 0.5 the apex lies straight beyond the light on the eye axis (see EvaluateMorphVertexTest).
            EXPECT_LE(CountDiffering(gpu[3], middle), kEdgePixelAllowance) << "blend 0.5, both paths";
        }
    }
}

TEST_F(PaneCGuiTest, FrameWhileTheLoaderIsFilledDrawsNoTreeMesh)
{
    const Frame empty = Render();
    CMeshLoader loader;
    FillLoader(loader, 0, 0.5f, 0, 0.5f);
    // Without a tree storage nothing is drawn; with it the shape appears.
    m_pane->BindTreeLoader(nullptr, nullptr, &loader);
    EXPECT_EQ(CountDiffering(Render(), empty), 0);
    EXPECT_NE(CPaneCContent::EKind::Tree, m_pane->GetContent().GetKind());
    // A bound tree without a shape yet: the pane and its caption "Tree", nothing else.
    CMeshLoader unfilled;
    m_pane->BindTreeLoader(nullptr, m_storage.get(), &unfilled);
    EXPECT_EQ("Tree", m_pane->GetOverlayText());
    const Frame emptyTree = Render();
    m_pane->BindTreeLoader(nullptr, m_storage.get(), &loader);
    EXPECT_GT(CountDiffering(Render(), empty), 200);
    ASSERT_TRUE(loader.GetLock().Lock("CTreeLoaderPreview::WorkerThread", true));
    EXPECT_EQ(CountDiffering(Render(), emptyTree), 0);
    EXPECT_EQ(m_pane->GetCurrentMesh().GetVertexCount(), 0);
    EXPECT_FALSE(m_pane->HasCurrentMesh());
    loader.GetLock().Unlock();
    EXPECT_TRUE(m_pane->HasCurrentMesh());
}

TEST_F(PaneCGuiTest, CurrentMeshAndLandmarksFollowTheLoader)
{
    EXPECT_EQ(m_pane->GetCurrentMesh().GetVertexCount(), 0);
    EXPECT_EQ(m_pane->GetCurrentLandmarks().GetNumberOfPoints(), 0);

    CMeshLoader loader;
    FillLoader(loader, 0, 0, 2, 4);
    loader.SetBlend(0.5f);
    for (const auto& [a, b, missing] :
         {std::tuple{Toolbox::CPoint<float>(0, 0, 0), Toolbox::CPoint<float>(2, 0, 0), false},
          std::tuple{Toolbox::CPoint<float>(1, 1, 1), Toolbox::CPoint<float>(1, 1, 1), false},
          std::tuple{Toolbox::CPoint<float>(1, 0, 0), Toolbox::CPoint<float>(1, 0, 0), false},
          std::tuple{Toolbox::CPoint<float>(1, 0, 0), Toolbox::CPoint<float>(1, 0, 0), true}})
    {
        loader.GetSourcePoints().AddPoint(a, missing, 0);
        loader.GetTargetPoints().AddPoint(b, false, 0);
    }
    m_pane->BindTreeLoader(nullptr, m_storage.get(), &loader);

    const CMesh mesh = m_pane->GetCurrentMesh();
    ASSERT_EQ(mesh.GetVertexCount(), 5);
    EXPECT_FLOAT_EQ(mesh.GetVertex(4).x, 1.0f);
    EXPECT_FLOAT_EQ(mesh.GetVertex(4).z, 2.0f);

    // Points 0 and 2 meet at (1, 0, 0) and share one landmark point; the missing one keeps its own.
    const CLandmarkData landmarks = m_pane->GetCurrentLandmarks();
    ASSERT_EQ(landmarks.GetNumberOfPoints(), 3);
    EXPECT_EQ(landmarks.GetNumberOfSinglePoints(), 3);
    EXPECT_FLOAT_EQ(landmarks.GetPoint(0).position.x, 1.0f);
    EXPECT_FALSE(landmarks.GetPoint(0).missing);
    EXPECT_TRUE(landmarks.GetPoint(2).missing);
    // Normal and ray point away from the centroid of the present points.
    EXPECT_GT(landmarks.GetPoint(1).normal.y, 0.0f);

    // An accurate loader hands out its current ring entry.
    CMeshDoubler doubler;
    m_pane->BindTreeLoader(nullptr, m_storage.get(), &doubler);
    EXPECT_EQ(m_pane->GetCurrentMesh().GetVertexCount(), 0);
    doubler.NextBuffer();
    FillTent(*doubler.GetMesh(), 3, 1);
    doubler.SetPlace({0, 0, 1, 0.5f});
    EXPECT_FLOAT_EQ(m_pane->GetCurrentMesh().GetVertex(4).x, 3.0f);
}

// One thing at a time: a result shown before a tree (a retrodeformation, an average) is not drawn beside
// the tree's shape, and the caption tells the tree's place; a result shown later replaces the tree's
// shape, and a tree unbound leaves nothing of it.
TEST_F(PaneCGuiTest, ResultAndTreeShapeAreNeverDrawnTogether)
{
    InstallMeshRenderer();
    const Frame empty = Render();
    const std::string place = "Tree: Root to skull, 40% (3.00 Mya)";
    CMeshLoader loader;
    FillLoader(loader, 0.4f, 0.8f, 0.4f, 0.8f);
    loader.SetPlace({0, 0, 1, 0.4f});
    // The caption is taken with the shape each drawing draws.
    const auto caption = [place](const CMeshLoadingInterface::CPlace& at)
    { return at.position == 0.4f ? place : std::string("elsewhere"); };
    m_pane->BindTreeLoader(nullptr, m_storage.get(), &loader, caption);
    m_pane->ShowTreeShape();
    const Frame treeAlone = Render();
    EXPECT_EQ(place, m_pane->GetOverlayText());
    m_pane->BindTreeLoader(nullptr, nullptr, nullptr);
    CMesh result;
    FillTent(result, -0.5f, 0.6f);
    m_pane->SetMesh(result, CLandmarkData(), false);
    m_pane->SetOpacity(1.0f);
    const Frame resultAlone = Render();
    ASSERT_GT(CountDiffering(resultAlone, empty), 200);

    // The tree bound after the result: only its shape, under the tree's place.
    m_pane->BindTreeLoader(nullptr, m_storage.get(), &loader, caption);
    m_pane->ShowTreeShape();
    EXPECT_EQ(std::string::npos, m_pane->GetOverlayText().find("Red"));
    EXPECT_LE(CountDiffering(Render(), treeAlone), kEdgePixelAllowance)
        << "the result is not drawn beside it";

    m_pane->SetMesh(result, CLandmarkData(), false);
    EXPECT_LE(CountDiffering(Render(), resultAlone), kEdgePixelAllowance) << "the later result replaces it";
    m_pane->ShowTreeShape();
    EXPECT_LE(CountDiffering(Render(), treeAlone), kEdgePixelAllowance) << "a new tree shape replaces it";
    m_pane->BindTreeLoader(nullptr, nullptr, nullptr);
    EXPECT_NE(CPaneCContent::EKind::Tree, m_pane->GetContent().GetKind());
    m_pane->ShowTreeShape();
    EXPECT_NE(CPaneCContent::EKind::Tree, m_pane->GetContent().GetKind()) << "no tree bound";
}

TEST_F(PaneCGuiTest, SetMeshShowsBlueAndCombinedSurfaceWithThePanesOwnUpdates)
{
    // A specimen's mesh computes curvature on update; pane C's copies must not.
    CMesh specimen(CMesh::kUpdateVertexNormals | CMesh::kUpdateCurvature);
    FillTent(specimen, 2, 1);
    CLandmarkData landmarks;
    CLandmarkPoint point;
    point.position = {2, 0, 1};
    landmarks.AddSinglePoint(landmarks.FindOrAddPoint(point, 0));
    FillTent(m_pane->GetRedMesh(), 0, 1);
    // A blue surface that was coloured before does not lend its colours to a mesh without any.
    FillTent(m_pane->GetBlueMesh(), 0, 1);
    specimen.SetColored(false);

    m_pane->SetMesh(specimen, landmarks, false);
    EXPECT_FALSE(m_pane->GetBlueMesh().IsColored());
    EXPECT_FALSE(m_pane->GetCombinedMesh().IsColored());
    EXPECT_EQ(m_pane->GetBounds(), (CRegistrationWindow::CExtent{-1, 1, -1, 1, -1, 1})) << "no reframing";
    EXPECT_EQ(m_pane->GetRedMesh().GetVertexCount(), 0);
    ASSERT_EQ(m_pane->GetBlueMesh().GetVertexCount(), 5);
    ASSERT_EQ(m_pane->GetCombinedMesh().GetVertexCount(), 5);
    EXPECT_EQ(m_pane->GetCombinedMesh().GetTriangleCount(), 4);
    EXPECT_FLOAT_EQ(m_pane->GetCombinedMesh().GetVertex(4).x, 2.0f);
    EXPECT_EQ(m_pane->GetBlueMesh().GetEnabledUpdateFlags() & CMesh::kUpdateCurvature, 0);
    EXPECT_EQ(m_pane->GetBlueMesh().GetUpdateFlags(), 0) << "updated at once";
    EXPECT_GT(m_pane->GetBlueMesh().GetVertexNormalCount(), 0);
    EXPECT_EQ(m_pane->GetLandmarks().GetNumberOfPoints(), 1);

    m_pane->SetMesh(specimen, landmarks, true);
    const CRegistrationWindow::CExtent& bounds = m_pane->GetBounds();
    EXPECT_FLOAT_EQ(bounds[0], 1.6f);
    EXPECT_FLOAT_EQ(bounds[1], 2.4f);
    EXPECT_FLOAT_EQ(bounds[5], 1.0f);
}

namespace
{
enum class EColour
{
    Blue,
    Grey,
    Yellow
};

// Pixels of the landmark blue (0, 127, 255), the missing grey (127, 127, 127) or the normals' yellow
// (196, 196, 0), under lighting, in the upper or the lower half of a square frame (rows bottom first).
int CountColour(const Frame& frame, EColour colour, bool upper)
{
    const std::size_t rowBytes = static_cast<std::size_t>(std::lround(std::sqrt(frame.size() / 3.0))) * 3;
    const std::size_t half = frame.size() / 2 / rowBytes * rowBytes;
    int count = 0;
    for (std::size_t p = upper ? half : 0; p + 2 < (upper ? frame.size() : half); p += 3)
    {
        const int r = frame[p];
        const int g = frame[p + 1];
        const int b = frame[p + 2];
        switch (colour)
        {
        case EColour::Blue:
            count += r < 60 && b > 110 && b - g > 50;
            break;
        case EColour::Grey:
            count += r > 50 && r < 200 && std::abs(r - g) < 6 && std::abs(r - b) < 6;
            break;
        case EColour::Yellow:
            count += r > 100 && std::abs(r - g) < 20 && b < r / 3;
            break;
        }
    }
    return count;
}

// Present points 0..2 in a row at y = 0.6 (upper half of the view) with a curve through them and a
// single point on point 0; point 3 at (-0.6, -0.6, 0) (lower half) missing, selected when asked.
CLandmarkData PaneLandmarks(bool missingSelected)
{
    CLandmarkData data;
    for (int i = 0; i < 4; ++i)
    {
        CLandmarkPoint point;
        point.position = i < 3 ? Toolbox::CPoint<float>(-0.6f + 0.6f * i, 0.6f, 0.0f)
                               : Toolbox::CPoint<float>(-0.6f, -0.6f, 0.0f);
        // Across the view, so that the normal arrows show their length.
        point.normal = {1.0f, 0.0f, 0.0f};
        point.missing = i == 3;
        point.selected = i == 3 && missingSelected;
        data.FindOrAddPoint(point, -1.0f);
    }
    data.AddSinglePoint(0);
    data.AddCurve(0, 1, 2);
    return data;
}
} // namespace

// Landmark glyphs are a fraction of the extent: a larger pane and the largest glyphs make them count.
class PaneCLandmarksGuiTest : public PaneCGuiTest
{
protected:
    int PaneSize() const override { return 640; }
};

TEST_F(PaneCLandmarksGuiTest, LandmarkSetIsDrawnOnlyWithItsDisplayBits)
{
    constexpr std::uint32_t kLargest = DisplayFlags::kLandmarkBits[0];
    const CMesh none;
    m_pane->SetMesh(none, PaneLandmarks(false), false);
    m_pane->SetBounds({-1, 1, -1, 1, -1, 1});

    struct Case
    {
        std::uint32_t flags;
        EColour colour;
        bool drawn;
        // Looks at the missing point's half of the view instead of the present points' half.
        bool missingPoint = false;
    };
    const Case cases[] = {
        {kLargest, EColour::Blue, false},
        {kLargest | DisplayFlags::kKnots, EColour::Blue, true},
        {kLargest | DisplayFlags::kCurvesAndPatches, EColour::Blue, true},
        {kLargest | DisplayFlags::kNormals, EColour::Yellow, true},
        {kLargest | DisplayFlags::kKnots, EColour::Yellow, false},
        // The missing point is not drawn unless selected.
        {kLargest | DisplayFlags::kKnots, EColour::Grey, false, true},
        {kLargest | DisplayFlags::kKnots, EColour::Blue, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        m_pane->SetDisplayFlags(c.flags);
        const int count = CountColour(Render(), c.colour, !c.missingPoint);
        if (c.drawn)
            EXPECT_GT(count, 30);
        else
            EXPECT_EQ(count, 0);
    }
    m_pane->SetDisplayFlags(kLargest | DisplayFlags::kNormals);
    const int normals = CountColour(Render(), EColour::Yellow, true);
    m_pane->SetDisplayFlags(kLargest | DisplayFlags::kKnots | DisplayFlags::kCurvesAndPatches |
                            DisplayFlags::kNormals);
    Picture("pane-c-landmarks");

    m_pane->SetMesh(none, PaneLandmarks(true), false);
    m_pane->SetDisplayFlags(kLargest | DisplayFlags::kKnots);
    EXPECT_GT(CountColour(Render(), EColour::Grey, false), 10) << "a selected missing point is a grey box";
    m_pane->SetDisplayFlags(kLargest | DisplayFlags::kNormals);
    const Frame withNormals = Render();
    EXPECT_EQ(CountColour(withNormals, EColour::Yellow, false), 0) << "but has no normal";
    EXPECT_EQ(CountColour(withNormals, EColour::Yellow, true), normals);
}

TEST_F(PaneCLandmarksGuiTest, LandmarksStayVisibleAroundTheMorphProgramsTreeMesh)
{
    ASSERT_TRUE(m_pane->GetContext().GetMorphProgram().IsValid());
    const CMesh none;
    m_pane->SetMesh(none, PaneLandmarks(false), false);
    m_pane->SetBounds({-1, 1, -1, 1, -1, 1});
    m_pane->SetDisplayFlags(DisplayFlags::kLandmarkBits[0] | DisplayFlags::kKnots);
    const int alone = CountColour(Render(), EColour::Blue, true);
    ASSERT_GT(alone, 30);
    CMeshLoader loader;
    FillLoader(loader, 0, 0.3f, 0, 0.5f);
    loader.SetBlend(0.5f);
    m_pane->BindTreeLoader(nullptr, m_storage.get(), &loader);
    m_pane->SetDisplayFlags(DisplayFlags::kLandmarkBits[0] | DisplayFlags::kKnots | DisplayFlags::kSurface);
    // One thing at a time: the tree shape hides the pane's own landmarks.
    EXPECT_LT(CountColour(Render(), EColour::Blue, true), alone / 10);
    // The result shown again: its frame starts with whatever the tree's frame left behind.
    m_pane->SetMesh(none, PaneLandmarks(false), false);
    EXPECT_NEAR(CountColour(Render(), EColour::Blue, true), alone, alone / 10);
}

// A result that draws nothing (a mesh of vertices without triangles, as a plug-in may hand back) keeps
// pane C's grid box and says why in red at the top; a result that draws takes the word away.
TEST_F(PaneCGuiTest, AResultThatDrawsNothingKeepsTheGridBoxAndSaysWhy)
{
    InstallMeshRenderer();
    m_frame->SetClientSize(300, 300);
    PumpUiEvents([] { return false; }, 100);
    m_pane->SetDisplayFlags(DisplayFlags::kSurface | DisplayFlags::kBoundingBox);
    const auto redAtTheTop = [this](const Frame& frame)
    {
        const wxSize size = m_pane->GetClientSize();
        int red = 0;
        for (int y = size.GetHeight() - 50; y < size.GetHeight(); ++y)
            for (int x = 0; x < size.GetWidth(); ++x)
            {
                const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * size.GetWidth() + x) * 3];
                red += p[0] > 200 && p[1] < 80 && p[2] < 80 ? 1 : 0;
            }
        return red;
    };
    CMesh tent;
    FillTent(tent, 0, 1);
    CMesh points;
    ASSERT_TRUE(points.Allocate(tent.GetVertexCount(), 0));
    for (int i = 0; i < tent.GetVertexCount(); ++i)
        points.GetVertex(i) = tent.GetVertex(i);
    m_pane->SetMesh(points, CLandmarkData(), true, "Plugin Result");
    EXPECT_EQ("Plugin Result: the mesh has 5 vertices but no triangles, so there is no surface to draw.",
              m_pane->GetContent().GetNote());
    const Frame nothing = Render();
    Picture("pane_c_result_draws_nothing");
    const wxSize size = m_pane->GetClientSize();
    EXPECT_GT(DrawnPixels(nothing), size.GetWidth() * size.GetHeight() / 20) << "the grid box is drawn";
    EXPECT_GT(redAtTheTop(nothing), 50) << "the word is drawn";
    m_pane->SetMesh(tent, CLandmarkData(), true, "Plugin Result");
    EXPECT_EQ("", m_pane->GetContent().GetNote());
    EXPECT_EQ(0, redAtTheTop(Render()));
}
