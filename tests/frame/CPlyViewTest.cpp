// The mesh view on the program's document templates: a mesh file opened through the document manager is
// drawn in its colours with the rendering options, decimation halves it on a worker and hands the result to
// the UI thread, landmark points show, and a saved mesh opens again.
#include "views/CPlyView.h"

#include "views/CPlyDocumentTestSupport.h"
#include "common/GuiTest.h"
#include "views/CPlyDocument.h"
#include "frame/RegisterDocTemplates.h"
#include "platform/Reporter.h"
#include "platform/UiThread.h"
#include "platform/wx/WxPlatform.h"
#include "project/CNamedPointSet.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/gl/CMeshBufferCache.h"
#include "toolbox/gl/CMeshDetailLevels.h"

#include "common/QueueingDispatcher.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <GL/gl.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

using PlyDocumentTest::MakeGridMesh;

namespace
{

using Pixel = std::array<int, 3>;

// Id of item `item` (1-based, in the order of the option's text) of rendering option `option`.
int RenderItemId(int option, int item)
{
    return 10000 + 100 * (option + 1) + item;
}

// Menu items of the "Mesh" option, in the order of its text.
constexpr int kSurfaceItem = 1;
constexpr int kPcaItem = 3;
constexpr int kColorItem = 6;
constexpr int kCurvatureItem = 7;
constexpr int kPatchItem = 8;

bool IsWhite(const Pixel& p)
{
    return p[0] > 245 && p[1] > 245 && p[2] > 245;
}

class CPlyViewTest : public PlyDocumentTest::CScratchFolderTest
{
protected:
    void SetUp() override
    {
        CScratchFolderTest::SetUp();
        m_manager = new wxDocManager;
        RegisterDocTemplates(*m_manager);
    }

    void TearDown() override
    {
        for (wxDocument* document : m_manager->GetDocumentsVector())
            document->Modify(false); // closing asks nothing
        m_manager->CloseDocuments(true);
        PumpFor(50);
        delete m_manager;
        PumpFor(20);
        CScratchFolderTest::TearDown();
    }

    static void PumpFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        PumpUiEvents([end]() { return std::chrono::steady_clock::now() >= end; }, ms + 100);
    }

    // Opens path through the document manager as File Open and a dropped file do, with a canvas of
    // m_width x m_height pixels (200 x 150 unless a test sets them first).
    CPlyView* Open(const std::string& path)
    {
        wxDocument* document = m_manager->CreateDocument(path, wxDOC_SILENT);
        auto* view = document ? dynamic_cast<CPlyView*>(document->GetFirstView()) : nullptr;
        if (!view)
            return nullptr;
        // Ready once its options are set up and its canvas has been painted whole at its size, with a
        // projection made for that size: the toolkit sizes the frame, the panel and then the canvas over
        // several rounds of events (which a busy machine spreads out), and the canvas's drawing surface
        // takes its size only when the toolkit lays it out, before it paints it.
        wxWindow* canvas = view->GetViewWindow();
        OpenGL::COpenGLContext& context = view->GetContext();
        const wxRect whole(0, 0, m_width, m_height);
        bool sized = false, painted = false;
        const auto notePaint = [&](wxPaintEvent& event)
        {
            painted = painted || (sized && canvas->GetUpdateRegion().GetBox() == whole);
            event.Skip();
        };
        canvas->Bind(wxEVT_PAINT, notePaint);
        view->GetFrame()->SetClientSize(m_width, m_height + view->GetStripHeight());
        PumpUiEvents(
            [&]()
            {
                if (!sized && canvas->IsShownOnScreen() && view->GetMeshOptionIndex() >= 0 &&
                    context.GetViewportSize() == whole.GetSize() && context.IsProjectedFor(m_width, m_height))
                {
                    sized = true;
                    canvas->Refresh(false);
                }
                return painted;
            },
            30000);
        canvas->Unbind(wxEVT_PAINT, notePaint);
        return view;
    }

    static void Command(wxEvtHandler* target, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        target->ProcessEvent(event);
    }

    static CRGBImage Capture(CPlyView* view)
    {
        CRGBImage rgb;
        view->CaptureImage(nullptr, nullptr, &rgb);
        return rgb;
    }

    // With TESSOREL_SCREENSHOT_DIR set, the image is saved there as name.png.
    static void SaveImage(const CRGBImage& image, const std::string& name)
    {
        const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
        if (folder == nullptr)
            return;
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        wxImage picture(image.GetWidth(), image.GetHeight());
        std::copy(image.GetPixels().begin(), image.GetPixels().end(), picture.GetData());
        picture = picture.Mirror(false); // rows are stored from the bottom up
        picture.SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
    }

    static Pixel At(const CRGBImage& image, int x, int y)
    {
        const std::size_t at = (static_cast<std::size_t>(y) * image.GetWidth() + x) * 3;
        return {image.GetPixels()[at], image.GetPixels()[at + 1], image.GetPixels()[at + 2]};
    }

    // The summed differences of all channels of two pictures of one size; pictures of two sizes fail the
    // test (-1).
    static long Difference(const CRGBImage& a, const CRGBImage& b)
    {
        if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        {
            ADD_FAILURE() << "pictures of " << a.GetWidth() << " x " << a.GetHeight() << " and " << b.GetWidth()
                          << " x " << b.GetHeight() << " pixels";
            return -1;
        }
        long sum = 0;
        const std::size_t n = static_cast<std::size_t>(a.GetWidth()) * a.GetHeight() * 3;
        for (std::size_t i = 0; i < n; ++i)
            sum += std::abs(static_cast<int>(a.GetPixels()[i]) - static_cast<int>(b.GetPixels()[i]));
        return sum;
    }

    int m_width = 200;
    int m_height = 150;
    wxDocManager* m_manager = nullptr;
    Platform::CRecordingReporter m_reporter;
    Platform::CScopedReporter m_scopedReporter{&m_reporter};
};

} // namespace

TEST_F(CPlyViewTest, OpensAMeshFileAndDrawsItInItsColours)
{
    CPlyView* view = Open(WritePly(MakeGridMesh(21, 11), "grid.ply"));
    ASSERT_NE(nullptr, view);
    const int mesh = view->GetMeshOptionIndex();
    ASSERT_GE(mesh, 0);
    const std::vector<CRenderOption>& options = view->GetRenderOptions();
    EXPECT_EQ((std::set<int>{CPlyView::kSurface, CPlyView::kPca, CPlyView::kLandmarks, CPlyView::kColor}),
              options[mesh].selectedValues);
    for (int i = 0; i < mesh; ++i)
        EXPECT_FALSE(options[i].shown) << "option " << i << ": bounding box and axes start hidden";

    const CRGBImage image = Capture(view);
    ASSERT_EQ(200, image.GetWidth());
    const Pixel centre = At(image, 100, 75);
    EXPECT_GT(centre[0], centre[1] + 60) << "the mesh's own red";
    EXPECT_GT(centre[0], centre[2] + 60);
    EXPECT_TRUE(IsWhite(At(image, 2, 2))) << "background in the corner";
    // The frame came from the buffer objects of the view's context, so the colour change below must reach
    // them to change the pixels.
    const CMeshBufferCache* buffers = CMeshBufferCache::Current();
    ASSERT_NE(nullptr, buffers) << "the view draws meshes from buffer objects";
    EXPECT_EQ(1u, buffers->GetMeshCount());

    Command(view, RenderItemId(mesh, kColorItem));
    const Pixel material = At(Capture(view), 100, 75);
    EXPECT_GT(material[1], centre[1] + 30) << "without its colours the mesh is drawn in the orange material";

    Command(view, RenderItemId(mesh, kSurfaceItem));
    EXPECT_TRUE(IsWhite(At(Capture(view), 80, 65))) << "without the surface only the thin axes are drawn";
    EXPECT_TRUE(m_reporter.Texts().empty());
}

TEST_F(CPlyViewTest, CurvatureAndPatchColouringsDrawAndArrowKeysChooseThePatchSet)
{
    CMesh bowl = MakeGridMesh(31, 31);
    for (int v = 0; v < bowl.GetVertexCount(); ++v)
    {
        Toolbox::CPoint<float>& p = bowl.GetVertex(v);
        p.z = 0.6f * (p.x * p.x - p.y * p.y); // a saddle: curvature of both signs, many patches
    }
    CPlyView* view = Open(WritePly(bowl, "saddle.ply"));
    ASSERT_NE(nullptr, view);
    const int mesh = view->GetMeshOptionIndex();
    const CRGBImage plain = Capture(view);

    // The first draw with a colouring starts its computation on a worker; the colouring shows once done.
    // The status line drops a former task's words as it starts and says how it ended.
    const std::string former = "Decimated from 1,800 to 900 triangles.";
    view->ShowStatusText(former);
    Command(view, RenderItemId(mesh, kCurvatureItem));
    Capture(view);
    PumpUiEvents([view]() { return view->IsAnalysing() || view->GetPlyDocument()->HasCurvature(); });
    if (view->IsAnalysing())
    {
        EXPECT_EQ("Computing curvature...", view->GetStatusText());
    }
    EXPECT_NE(former, view->GetStatusText());
    PumpUiEvents([view]() { return view->GetPlyDocument()->HasCurvature() && !view->IsAnalysing(); });
    ASSERT_TRUE(view->GetPlyDocument()->HasCurvature());
    EXPECT_EQ("Curvature computed.", view->GetStatusText());
    const CRGBImage curvature = Capture(view);
    EXPECT_GT(Difference(plain, curvature), 100000) << "curvature colouring replaces the colours";
    Command(view, RenderItemId(mesh, kCurvatureItem));

    Command(view, RenderItemId(mesh, kPatchItem));
    Capture(view);
    PumpUiEvents([view]() { return view->GetPlyDocument()->HasPatches() && !view->IsAnalysing(); });
    ASSERT_TRUE(view->GetPlyDocument()->HasPatches());
    const CRGBImage patches1 = Capture(view);
    EXPECT_GT(Difference(plain, patches1), 100000) << "patch colouring replaces the colours";

    wxWindow* canvas = view->GetViewWindow();
    auto key = [canvas](int code)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    };
    key(WXK_UP);
    EXPECT_EQ(1, view->GetPatchSet());
    key(WXK_DOWN);
    key(WXK_DOWN);
    key(WXK_DOWN);
    EXPECT_EQ(3, view->GetPatchSet());
    const CRGBImage patches3 = Capture(view);
    EXPECT_GT(Difference(patches1, patches3), 0) << "another label set shows other patches";
    key(WXK_UP);
    EXPECT_EQ(2, view->GetPatchSet());
}

// Cancel in the strip stops the computation of a colouring; the colouring goes off instead of restarting.
TEST_F(CPlyViewTest, CancelStopsTheColouringComputation)
{
    CPlyView* view = Open(WritePly(MakeGridMesh(400, 400), "big.ply"));
    ASSERT_NE(nullptr, view);
    const int mesh = view->GetMeshOptionIndex();
    Command(view, RenderItemId(mesh, kPatchItem));
    Capture(view);
    // The strip offers Cancel from the computation's first report and shows how far it is from a later one.
    PumpUiEvents(
        [view]()
        {
            const CProgressStripState::CDisplay strip = view->GetProgressDisplay();
            return view->IsAnalysing() && strip.cancelEnabled && (strip.position > 0 || !strip.text.empty());
        },
        30000);
    ASSERT_TRUE(view->IsAnalysing());
    EXPECT_FALSE(view->GetProgressDisplay().text.empty() && view->GetProgressDisplay().position == 0)
        << "the strip shows the computation";
    view->CancelTasksCommand();
    PumpUiEvents([view]() { return !view->IsAnalysing(); }, 30000);
    EXPECT_FALSE(view->IsAnalysing());
    EXPECT_FALSE(view->GetPlyDocument()->HasPatches());
    EXPECT_EQ(0u, view->GetRenderOptions()[mesh].selectedValues.count(CPlyView::kPatchColoring));
    EXPECT_FALSE(view->GetProgressDisplay().cancelEnabled) << "the strip is at rest again";
    Capture(view);
    PumpFor(100);
    EXPECT_FALSE(view->IsAnalysing()) << "a cancelled colouring does not start again";
}

// Frames drawn while the worker computes a colouring read none of what it writes (the patch labels and
// boundary measure); the colouring shows once it is done. (A race here is reported by ThreadSanitizer.)
TEST_F(CPlyViewTest, FramesDrawnDuringTheColouringComputationLeaveItsDataAlone)
{
    CPlyView* view = Open(WritePly(MakeGridMesh(200, 200), "grid.ply"));
    ASSERT_NE(nullptr, view);
    const int mesh = view->GetMeshOptionIndex();
    const CRGBImage plain = Capture(view);
    Command(view, RenderItemId(mesh, kPatchItem));
    Capture(view);
    PumpUiEvents([view]() { return view->IsAnalysing(); });
    int frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (view->IsAnalysing() && std::chrono::steady_clock::now() < deadline)
    {
        Capture(view);
        ++frames;
        PumpFor(5);
    }
    EXPECT_GT(frames, 0);
    ASSERT_TRUE(view->GetPlyDocument()->HasPatches());
    EXPECT_GT(Difference(plain, Capture(view)), 0) << "the patches show";
}

TEST_F(CPlyViewTest, DecimationHalvesTheMeshAndAssignsItOnTheUiThread)
{
    CPlyView* view = Open(WritePly(MakeGridMesh(21, 11), "grid.ply"));
    ASSERT_NE(nullptr, view);
    auto* document = view->GetPlyDocument();
    const int before = document->GetMesh().GetTriangleCount();
    ASSERT_EQ(400, before);
    const int mask = document->GetMesh().GetEnabledUpdateFlags();

    CQueueingDispatcher dispatcher;
    Platform::SetUiDispatcher(&dispatcher);
    ASSERT_TRUE(view->StartDecimation());
    EXPECT_FALSE(view->StartDecimation()) << "one decimation at a time";
    // The worker only posts: until the test runs the queued calls here, the document's mesh stays as it was.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (view->IsDecimating() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(before, document->GetMesh().GetTriangleCount()) << "changed off the UI thread";
        dispatcher.RunQueued();
    }
    Platform::InstallWxPlatform();
    Platform::SetReporter(&m_reporter);
    ASSERT_FALSE(view->IsDecimating());

    EXPECT_NEAR(200, document->GetMesh().GetTriangleCount(), 1);
    EXPECT_EQ("Decimated from 400 to " + std::to_string(document->GetMesh().GetTriangleCount()) +
                  " triangles.",
              view->GetStatusText())
        << "the end says what was done";
    EXPECT_EQ(mask, document->GetMesh().GetEnabledUpdateFlags()) << "the document keeps its update mask";
    EXPECT_TRUE(document->IsModified());
    std::string why;
    EXPECT_TRUE(document->GetMesh().IsValid(&why)) << why;
    EXPECT_FALSE(IsWhite(At(Capture(view), 100, 75))) << "the decimated mesh is drawn";
}

TEST_F(CPlyViewTest, ClosingDuringDecimationWaitsAndDropsTheResult)
{
    CPlyView* view = Open(WritePly(MakeGridMesh(101, 101), "big.ply"));
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(view->StartDecimation());
    EXPECT_TRUE(view->GetDocument()->Close());
    view->GetDocument()->DeleteAllViews();
    PumpFor(100); // a result posted before the view went is dropped
}

// The principal axes of the scanned bunny run from its centre, inside it, out through its surface. Under
// every colouring without Transparent the surface hides the parts inside: within its outline (less a
// border and the end of the axis that points at the eye, over the middle) the picture is the same with and
// without the axes.
TEST_F(CPlyViewTest, PrincipalAxesInsideTheSurfaceStayHiddenUnderEveryColouring)
{
    m_width = m_height = 300;
    CPlyView* view = Open(TESSOREL_TEST_DATA_DIR "/bunny.ply");
    ASSERT_NE(nullptr, view);
    const int mesh = view->GetMeshOptionIndex();
    struct CColouring
    {
        const char* name;
        int item; // 0: the plain colours
        bool (CPlyDocument::*ready)() const;
    };
    const CColouring colourings[] = {{"plain", 0, nullptr},
                                     {"curvature", kCurvatureItem, &CPlyDocument::HasCurvature},
                                     {"patches", kPatchItem, &CPlyDocument::HasPatches}};
    for (const CColouring& colouring : colourings)
    {
        SCOPED_TRACE(colouring.name);
        if (colouring.item != 0)
        {
            Command(view, RenderItemId(mesh, colouring.item));
            Capture(view);
            PumpUiEvents([&]()
                         { return (view->GetPlyDocument()->*colouring.ready)() && !view->IsAnalysing(); });
        }
        const CRGBImage with = Capture(view);
        Command(view, RenderItemId(mesh, kPcaItem));
        const CRGBImage without = Capture(view);
        Command(view, RenderItemId(mesh, kPcaItem));
        SaveImage(with, std::string("mesh_view_axes_") + colouring.name);
        // The outline of the surface, shrunk by 3 pixels; the axis towards the eye ends over its middle.
        const int w = without.GetWidth(), h = without.GetHeight();
        auto inside = [&](int x, int y)
        {
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (x + dx < 0 || y + dy < 0 || x + dx >= w || y + dy >= h ||
                        IsWhite(At(without, x + dx, y + dy)))
                        return false;
            return std::hypot(x - w / 2.0, y - h / 2.0) > 12.0;
        };
        int surface = 0, showing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                if (!inside(x, y))
                    continue;
                ++surface;
                const Pixel a = At(with, x, y), b = At(without, x, y);
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 12)
                    ++showing;
            }
        EXPECT_GT(surface, 2000);
        EXPECT_EQ(0, showing) << "pixels of the surface where the axes behind it show through";
        if (colouring.item != 0)
            Command(view, RenderItemId(mesh, colouring.item));
    }
}

TEST_F(CPlyViewTest, LandmarkPointsShowAsBoxesWithLabels)
{
    CPlyView* view = Open(WritePly(MakeGridMesh(21, 11), "grid.ply"));
    ASSERT_NE(nullptr, view);
    // The markers are sized from the mesh (a box of 1/800 of its summed sides): move the camera from 2.5 to
    // 0.2 before the middle of the mesh, as zooming does, so that they cover pixels.
    ASSERT_TRUE(view->GetContext().MakeCurrent());
    glMatrixMode(GL_PROJECTION);
    glTranslatef(0.0f, 0.0f, 2.3f);
    glMatrixMode(GL_MODELVIEW);
    view->GetContext().ReleaseCurrent();
    const CRGBImage without = Capture(view);

    CNamedPointSet points;
    points.points.AddPoint(Toolbox::CPoint<float>(0.0f, 0.0f, 0.35f), false, 0);
    points.points.AddPoint(Toolbox::CPoint<float>(1.5f, 0.5f, 0.2f), false, 0);
    points.names = {"apex", "side"};
    std::string error;
    ASSERT_TRUE(points.WriteFile(PathOf("marks.pts"), "9999", error)) << error;
    ASSERT_TRUE(view->GetPlyDocument()->LoadLandmarkPoints(PathOf("marks.pts"), "9999"));

    const CRGBImage with = Capture(view);
    const Pixel centre = At(with, 100, 75);
    EXPECT_GT(centre[2], centre[0]) << "a blue box on the point in the middle";
    EXPECT_GT(Difference(without, with), 0);
}

TEST_F(CPlyViewTest, SavedMeshOpensAgainAndCommandsAnswer)
{
    CPlyView* view = Open(WritePly(MakeGridMesh(9, 5), "grid.ply"));
    ASSERT_NE(nullptr, view);
    wxDocument* document = view->GetDocument();
    ASSERT_TRUE(document->OnSaveDocument(PathOf("copy.obj")));
    EXPECT_EQ("Saved 45 vertices and 64 triangles as copy.obj.", view->GetStatusText())
        << "the save says what it did";
    EXPECT_EQ(std::vector<std::string>{"copy.obj was written without the vertex colours of the file the mesh "
                                       "was opened from: this file type does not hold them."},
              m_reporter.Texts());
    m_reporter.Clear();

    Command(document, CPlyDocument::kPropertiesId);
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ("Number of vertices:\t\t45\r\nNumber of triangles:\t64", m_reporter.Texts()[0]);

    CPlyView* copy = Open(PathOf("copy.obj"));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(64, copy->GetPlyDocument()->GetMesh().GetTriangleCount());
    EXPECT_FALSE(IsWhite(At(Capture(copy), 100, 75)));
}

TEST_F(CPlyViewTest, ABadFileOpensNoWindow)
{
    std::ofstream(PathOf("broken.ply")) << "ply\nformat ascii 1.0\nelement vertex 3\n";
    EXPECT_EQ(nullptr, m_manager->CreateDocument(PathOf("broken.ply"), wxDOC_SILENT));
    PumpFor(50);
    EXPECT_TRUE(m_manager->GetDocuments().empty());
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("broken.ply"));
}

// One infinite coordinate no longer blanks the view: the rest of the mesh is framed and drawn as before,
// and the strip says what was left out. A mesh with nothing to draw opens with a message saying why.
TEST_F(CPlyViewTest, AnInfiniteVertexIsLeftOutAndAMeshWithNothingToDrawSaysSo)
{
    CMesh grid = MakeGridMesh(21, 11);
    CPlyView* plain = Open(WritePlyReplacing(grid, "plain.ply", -1, "")); // the same text, all finite
    ASSERT_NE(nullptr, plain);
    const CRGBImage before = Capture(plain);
    // The last vertex of the last row infinite: the reader leaves it out with its 2 triangles and says so.
    const Toolbox::CPoint<float> last = grid.GetVertex(230);
    CPlyView* view = Open(WritePlyReplacing(grid, "spiked.ply", 230,
                                            std::to_string(last.x) + " " + std::to_string(last.y) + " inf"));
    ASSERT_NE(nullptr, view);
    const CRGBImage image = Capture(view);
    SaveImage(image, "mesh_view_infinite_vertex");
    EXPECT_FALSE(IsWhite(At(image, 100, 75))) << "the mesh is drawn";
    // Less than two levels per channel on average: only the corner cell with the spike is missing.
    EXPECT_LT(Difference(before, image), 200L * 150L * 3L * 2L) << "framed as the mesh without the spike";
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ("spiked.ply: 1 vertex whose position is not a finite number (NaN or infinite) was left out, "
              "with the 2 triangles that use them",
              m_reporter.Texts()[0]);
    m_reporter.Clear();

    CMesh flat(CMesh::kUpdateVertexNormals);
    flat.Allocate(3, 1);
    flat.GetVertex(1) = Toolbox::CPoint<float>(1, 1, 1);
    flat.GetVertex(2) = Toolbox::CPoint<float>(2, 2, 2);
    for (int k = 0; k < 3; ++k)
        flat.GetTriangle(0).SetCorner(k, &flat.GetKnot(k));
    CPlyView* empty = Open(WritePly(flat, "line.ply"));
    ASSERT_NE(nullptr, empty) << "the file is sound, so the window opens";
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ(
        "line.ply: the mesh's one triangle cannot be drawn: it has no area (corners that meet or lie on "
        "a line). There is no surface to draw.",
        m_reporter.Texts()[0]);
    EXPECT_EQ(m_reporter.Texts()[0], empty->GetStatusText()) << "the view says it too";
}

// Turning the scanned bunny with a real drag draws its coarse level (the sizes are lowered so that its
// 3,674 triangles count as large); a captured image shows the full mesh meanwhile, and once the view rests
// (0.3 s after the last input) its frame is the full mesh's again, pixel for pixel.
TEST_F(CPlyViewTest, TurningDrawsTheCoarseLevelUntilTheViewRests)
{
    const CMeshDetailLevels::CSizes sizes = CMeshDetailLevels::GetSizes();
    CMeshDetailLevels::SetSizes({2000, 900});
    m_width = 240;
    m_height = 200;
    CPlyView* view = Open(TESSOREL_TEST_DATA_DIR "/bunny.ply");
    ASSERT_NE(nullptr, view);
    OpenGL::COpenGLContext& context = view->GetContext();
    // The first frame asked for the level; the next takes its copy.
    ASSERT_TRUE(CMeshDetailLevels::WaitForBuilds(std::chrono::seconds(30)));
    view->GetViewWindow()->Refresh(false);
    view->GetViewWindow()->Update();
    ASSERT_TRUE(CMeshDetailLevels::WaitForBuilds(std::chrono::seconds(30)));
    const auto frame = [view, &context]()
    {
        CRGBImage rgb;
        context.MakeCurrent();
        if (view->RenderFrame())
            context.ReadFramebuffer(nullptr, nullptr, &rgb);
        context.ReleaseCurrent();
        return rgb;
    };

    wxWindow* canvas = view->GetViewWindow();
    const wxPoint centre(canvas->GetClientSize().GetWidth() / 2, canvas->GetClientSize().GetHeight() / 2);
    wxUIActionSimulator mouse;
    mouse.MouseMove(canvas->ClientToScreen(centre));
    PumpFor(50);
    mouse.MouseDown();
    mouse.MouseMove(canvas->ClientToScreen(centre + wxPoint(10, 4)));
    mouse.MouseMove(canvas->ClientToScreen(centre + wxPoint(20, 8)));
    PumpUiEventsUntilSeen([&] { return context.IsMoving(); }, 10000);
    ASSERT_TRUE(context.IsMoving()) << "the drag did not reach the view's trackball";
    const CRGBImage moving = frame();
    const CRGBImage captured = Capture(view);
    // Held still, the view rests 0.3 s after the last input; released then, it does not spin on.
    PumpUiEvents([&] { return !context.IsMoving(); }, 3000);
    EXPECT_FALSE(context.IsMoving());
    mouse.MouseUp();
    PumpFor(50);
    const CRGBImage resting = frame();
    SaveImage(moving, "ply-view-turning-coarse");
    SaveImage(resting, "ply-view-resting-full");

    EXPECT_GT(Difference(moving, captured), 0) << "while turning the coarse level is drawn";
    EXPECT_EQ(0, Difference(captured, frame())) << "the capture during the turn shows the full mesh";
    EXPECT_EQ(0, Difference(resting, Capture(view))) << "at rest the frame is the full mesh's";
    CMeshDetailLevels::SetSizes(sizes);
}
