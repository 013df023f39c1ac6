// What a user reads in pane A on a real scan: the dimension label, the primitive labels on their arrows,
// the principal axes under the surface colourings; and the depth order its first frame finds made by the
// load. Set TESSOREL_SCREENSHOT_DIR to keep the pictures.
#include "ProjectWindowFixture.h"

#include "editor/CSemiLandmarkWorker.h"
#include "editor/DisplayFlags.h"
#include "project/CMeshData.h"
#include "toolbox/CSortedTriangleBatch.h"
#include "toolbox/gl/DrawSortedTriangleBatch.h"

#include <wx/eventfilter.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{
using Point = Toolbox::CPoint<float>;

// The project "Scans" with the model named (the real scan of the test data), no landmarks yet.
void MakeBunnyProject(const std::string& project, const std::string& name = "bunny")
{
    std::ifstream in(TESSOREL_TEST_DATA_DIR "/bunny.ply", std::ios::binary);
    const std::string ply{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(ply.empty());
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Scans", project));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(project));
    ImportSpecimen(database, name, ply, CLandmarkData());
    ASSERT_TRUE(database.UpdateFile());
}

class PaneLabelsGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override
    {
        m_path = (m_folder / "scans.tess").string();
        MakeBunnyProject(m_path);
    }

    // Opens the project, loads the bunny into pane A and gives it landmarks on its surface: three single
    // points (the first named), a curve and a dimension of 12.5 cm. Null when the project did not open.
    CMeshDataRegistrationWindow* OpenBunny()
    {
        CRegistrationView* view = Open();
        if (view == nullptr)
            return nullptr;
        LoadInto(*view, "bunny", kLoadIntoA);
        CMeshDataRegistrationWindow* pane = view->GetPaneA();
        CMeshBlend::CMeshData* specimen = pane->GetMeshData();
        if (specimen == nullptr || specimen->GetMesh().GetVertexCount() == 0)
            return nullptr;
        const CMesh& mesh = specimen->GetMesh();
        CLandmarkData& data = specimen->GetLandmarks();
        // Six vertices facing the eye (+z), spread from left to right.
        std::vector<int> facing;
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            if (mesh.GetVertexNormal(v).z > 0.9f * mesh.GetVertexNormal(v).Length())
                facing.push_back(v);
        std::sort(facing.begin(), facing.end(),
                  [&mesh](int a, int b) { return mesh.GetVertex(a).x < mesh.GetVertex(b).x; });
        std::vector<int> points;
        for (int k = 0; k < 6 && facing.size() >= 6; ++k)
        {
            const int v = facing[(2 * k + 1) * facing.size() / 12];
            CLandmarkPoint point;
            point.position = mesh.GetVertex(v);
            point.normal = mesh.GetVertexNormal(v);
            points.push_back(data.FindOrAddPoint(point, -1));
        }
        if (points.size() < 6)
            return nullptr;
        for (int k = 0; k < 3; ++k)
            data.AddSinglePoint(points[k]);
        data.SetSinglePointName(0, "tip");
        data.AddCurve(points[3], points[4], points[5]);
        data.SetDimensionMeasurement(data.AddDimension(points[2], points[3]), 12.5f, 1);
        return pane;
    }

    // One frame of the pane with the display word given, saved as name.png when pictures are kept.
    static std::vector<std::uint8_t> Frame(CMeshDataRegistrationWindow& pane, std::uint32_t flags,
                                           const std::string& name, int& width, int& height)
    {
        pane.SetDisplayFlags(flags);
        std::vector<std::uint8_t> pixels = RenderPane(pane, width, height);
        SavePixels(pixels, width, height, name);
        return pixels;
    }
};
} // namespace

// Pixels of a picture from RenderPane that are near black (the labels' text, the specimen's name).
int NearBlack(const std::vector<std::uint8_t>& pixels)
{
    int count = 0;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
        count += std::max({pixels[i], pixels[i + 1], pixels[i + 2]}) < 60 ? 1 : 0;
    return count;
}

// With the view's default display, the short labels of the points facing the eye, the curve's and the name
// arrow's labels and the dimension's length read in near-black text; the colourings show the same labels.
TEST_F(PaneLabelsGuiTest, LabelsOfTheScanReadInDarkText)
{
    CMeshDataRegistrationWindow* pane = OpenBunny();
    ASSERT_NE(nullptr, pane);
    int width = 0;
    int height = 0;
    pane->SetShowLandmarks(false);
    const int without =
        NearBlack(Frame(*pane, DisplayFlags::kViewDefault, "pane_no_landmarks", width, height));
    pane->SetShowLandmarks(true);
    const int labelled =
        NearBlack(Frame(*pane, DisplayFlags::kViewDefault, "pane_labels_default", width, height));
    // Six labels of two to seven letters, each at least 12 pixels high.
    EXPECT_GT(labelled - without, 120)
        << labelled << " near-black pixels with the landmarks, " << without << " without";
    // The curve's semi-landmarks, once the pane's worker has placed them, with their numbered labels.
    PumpUiEvents([] { return false; }, 1500);
    Frame(*pane, DisplayFlags::kViewDefault, "pane_labels_semi_landmarks", width, height);
    // A single point on the curve's middle point: the semi-landmark report over the pane names both.
    pane->GetMeshData()->GetLandmarks().AddSinglePoint(
        pane->GetMeshData()->GetLandmarks().GetCurve(0).GetPointIndex(1));
    Frame(*pane, DisplayFlags::kViewDefault, "pane_labels_semi_report_first", width, height);
    PumpUiEvents([] { return false; }, 1500);
    Frame(*pane, DisplayFlags::kViewDefault, "pane_labels_semi_report", width, height);
    Frame(*pane, DisplayFlags::kViewDefault | DisplayFlags::kCurvatureColoring, "pane_labels_curvature",
          width, height);
    Frame(*pane, (DisplayFlags::kViewDefault & ~DisplayFlags::kTransparent) | DisplayFlags::kPatchColoring,
          "pane_labels_patches", width, height);
}

// Under curvature colouring without the transparent bit the surface hides the principal axes inside it:
// within the outline of the surface (less a border and the middle, where the axis towards the eye ends in
// front of it) the picture is the same with and without the axes.
TEST_F(PaneLabelsGuiTest, CurvatureColouringHidesThePrincipalAxesInsideTheSurface)
{
    CMeshDataRegistrationWindow* pane = OpenBunny();
    ASSERT_NE(nullptr, pane);
    pane->SetShowLandmarks(false);
    int width = 0;
    int height = 0;
    const std::uint32_t surface = DisplayFlags::kSurface | DisplayFlags::kCurvatureColoring;
    Frame(*pane, surface, "pane_curvature_first", width, height); // computes the curvature
    const std::vector<std::uint8_t> without = Frame(*pane, surface, "pane_curvature", width, height);
    const std::vector<std::uint8_t> with =
        Frame(*pane, surface | DisplayFlags::kPrincipalAxes, "pane_curvature_axes", width, height);
    auto white = [&](int x, int y)
    {
        const std::array<int, 3> p = PixelAt(without, width, height, x, y);
        return p[0] > 245 && p[1] > 245 && p[2] > 245;
    };
    auto inside = [&](int x, int y)
    {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (x + dx < 0 || y + dy < 0 || x + dx >= width || y + dy >= height || white(x + dx, y + dy))
                    return false;
        return std::hypot(x - width / 2.0, y - height / 2.0) > 12.0;
    };
    int covered = 0;
    int showing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (inside(x, y))
            {
                ++covered;
                const std::array<int, 3> a = PixelAt(with, width, height, x, y);
                const std::array<int, 3> b = PixelAt(without, width, height, x, y);
                showing += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 12 ? 1 : 0;
            }
    EXPECT_GT(covered, 5000);
    EXPECT_EQ(0, showing) << "pixels of the surface where the axes inside it show through";
}

namespace
{
// At the first paint of the pane that shows a loaded specimen (before the paint runs): the triangles the
// specimen's depth-sorted batch holds in order.
class CFirstPaintProbe : public wxEventFilter
{
public:
    explicit CFirstPaintProbe(CMeshDataRegistrationWindow& pane) : m_pane(pane)
    {
        wxEvtHandler::AddFilter(this);
    }
    ~CFirstPaintProbe() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (m_sortedBeforePaint < 0 && event.GetEventType() == wxEVT_PAINT &&
            event.GetEventObject() == &m_pane && !m_pane.IsLoading() && m_pane.GetMeshData() != nullptr &&
            m_pane.GetMeshData()->GetMesh().GetTriangleCount() > 0)
            m_sortedBeforePaint =
                std::as_const(m_pane.GetMeshData()->GetMesh()).GetSortedBatch().GetSortedTriangleCount();
        return Event_Skip;
    }
    int SortedBeforePaint() const { return m_sortedBeforePaint; }

private:
    CMeshDataRegistrationWindow& m_pane;
    int m_sortedBeforePaint = -1;
};

std::vector<std::uint32_t> OrderOf(const CSortedTriangleBatch& batch)
{
    return {batch.GetSortedIndices(), batch.GetSortedIndices() + 3 * batch.GetSortedTriangleCount()};
}
} // namespace

// The scan loaded into pane A (transparent at the default opacity) is depth-sorted on the load's worker for
// the eye the pane frames it with: the first paint finds the order made, the eye it draws from is the one
// sorted for (so it keeps the order), and the order is the one the paint computes for that eye.
TEST_F(PaneLabelsGuiTest, LoadSortsTheSurfaceForTheFirstFrame)
{
    CRegistrationView* view = Open();
    ASSERT_NE(view, nullptr);
    CMeshDataRegistrationWindow* pane = view->GetPaneA();
    CFirstPaintProbe probe(*pane);
    LoadInto(*view, "bunny", kLoadIntoA);
    PumpUiEvents([] { return false; }, 200);
    const CMesh& mesh = pane->GetMeshData()->GetMesh();
    ASSERT_GT(mesh.GetRenderTriangleCount(), 0);
    EXPECT_EQ(mesh.GetRenderTriangleCount(), probe.SortedBeforePaint());

    std::optional<Toolbox::CPoint<float>> painted;
    ASSERT_TRUE(pane->LockContext());
    if (pane->GetContext().MakeCurrent())
        painted = CurrentSortEye();
    pane->GetContext().ReleaseCurrent();
    pane->UnlockContext();
    const std::optional<Toolbox::CPoint<float>> framed = pane->ComputeFramedSortEye();
    ASSERT_TRUE(painted && framed);
    EXPECT_EQ(*painted, *framed);

    CSortedTriangleBatch fresh;
    fresh.View(mesh.GetRenderBuffer(), mesh.GetVertexCount(), mesh.GetRenderIndices(),
               mesh.GetRenderTriangleCount());
    fresh.Sort(*painted);
    EXPECT_EQ(OrderOf(fresh), OrderOf(mesh.GetSortedBatch()));
}

// A single point floating in front of the scan, a tenth of its width off it: the report over the pane
// names it as the export's question counts it, through the pane's own worker.
TEST_F(PaneLabelsGuiTest, TheReportNamesASinglePointFloatingOffTheScan)
{
    CMeshDataRegistrationWindow* pane = OpenBunny();
    ASSERT_NE(nullptr, pane);
    CMeshBlend::CMeshData& specimen = *pane->GetMeshData();
    CLandmarkData& data = specimen.GetLandmarks();
    const float width = specimen.extents[1] - specimen.extents[0];
    CLandmarkPoint floating = data.GetPoint(data.GetSinglePoint(1).GetPointIndex());
    floating.position = floating.position + Toolbox::CVector<float>(0, 0, width / 10);
    data.AddSinglePoint(data.FindOrAddPoint(floating, -1));
    pane->Refresh();
    PumpUiEvents(
        [pane] {
            return pane->GetSemiLandmarkWorker().CopyCache().report.find("Single point: 4") !=
                   std::string::npos;
        },
        5000);
    const std::string report = pane->GetSemiLandmarkWorker().CopyCache().report;
    EXPECT_NE(std::string::npos, report.find("These primitives have points that project too far to the "
                                             "specimen surface:\r\n\tSingle point: 4\r\n"))
        << report;
    int w = 0, h = 0;
    Frame(*pane, DisplayFlags::kViewDefault, "pane_report_floating_single_point", w, h);
}

namespace
{
// The bunny under a long name, for pane B in a narrow window.
class PaneWarningsGuiTest : public PaneLabelsGuiTest
{
protected:
    void MakeProject() override
    {
        m_path = (m_folder / "scans.tess").string();
        MakeBunnyProject(m_path, kName);
    }
    static constexpr const char* kName =
        "Oryctolagus cuniculus domesticus specimen 2041 left hemimandible rescanned at high resolution";
};

// The pixels of a picture from RenderPane that are the red of the warnings, inside and outside a rectangle
// of client pixels.
std::array<int, 2> RedPixels(const std::vector<std::uint8_t>& pixels, int width, int height,
                             const wxRect& rect)
{
    std::array<int, 2> red = {0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::array<int, 3> p = PixelAt(pixels, width, height, x, y);
            if (p[0] > 180 && p[1] < 70 && p[2] < 70)
                ++red[rect.Contains(x, y) ? 0 : 1];
        }
    return red;
}
} // namespace

// Pane B of a narrow and of a wide window, its scan with 40 points floating off it and 14 pairs of single
// points merged into one: the red check report, too long for the pane, is drawn inside the rectangle the
// grid box covers on the screen, down to its bottom, where "... and N more" ends it; nothing red lies
// outside (over the name below, past the pane's edges, above the box).
TEST_F(PaneWarningsGuiTest, PaneBsRedWarningsStayInsideItsGridBox)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    m_app->GetMainFrame()->SetSize(900, 700);
    dynamic_cast<CSplitterChildFrame&>(*view->GetFrame()).GetSplitter()->SetSashPosition(250);
    PumpUiEvents([] { return false; }, 300);
    LoadInto(*view, kName, kLoadIntoB);
    CMeshDataRegistrationWindow* pane = view->GetPaneB();
    ASSERT_NE(nullptr, pane->GetMeshData());
    CMeshBlend::CMeshData& specimen = *pane->GetMeshData();
    const CMesh& mesh = specimen.GetMesh();
    ASSERT_GT(mesh.GetVertexCount(), 0);
    CLandmarkData& data = specimen.GetLandmarks();
    const float width = specimen.extents[1] - specimen.extents[0];
    for (int k = 0; k < 40; ++k)
    {
        const int v = (k * 7919) % mesh.GetVertexCount();
        CLandmarkPoint point;
        point.position = mesh.GetVertex(v) + Toolbox::CVector<float>(0, 0, width / 10);
        point.normal = mesh.GetVertexNormal(v);
        const int floating = data.FindOrAddPoint(point, -1);
        data.AddSinglePoint(floating);
        if (k % 3 == 0)
        {
            point.position = mesh.GetVertex(v);
            const int onSurface = data.FindOrAddPoint(point, -1);
            data.AddSinglePoint(onSurface);
            data.MergePoints({floating, onSurface});
        }
    }
    ASSERT_NE(std::string::npos, data.CheckSpecimen().find("14) Single points"));
    pane->Refresh();
    PumpUiEvents([pane] { return !pane->GetSemiLandmarkWorker().CopyCache().report.empty(); }, 5000);

    for (const auto& [frameSize, name] : {std::pair{wxSize(900, 700), "pane_b_warnings_narrow"},
                                          std::pair{wxSize(1200, 900), "pane_b_warnings_wide"}})
    {
        m_app->GetMainFrame()->SetSize(frameSize);
        PumpUiEvents([] { return false; }, 500);
        int w = 0, h = 0;
        const std::vector<std::uint8_t> pixels = Frame(*pane, DisplayFlags::kViewDefault, name, w, h);
        wxRect box;
        for (const Point& corner : BoxCorners(pane->GetBounds()))
            box = box.IsEmpty() ? wxRect(PixelOf(*pane, corner), wxSize(1, 1))
                                : box.Union(wxRect(PixelOf(*pane, corner), wxSize(1, 1)));
        const std::array<int, 2> red = RedPixels(pixels, w, h, box);
        EXPECT_GT(red[0], 400) << name << ": the report is drawn";
        EXPECT_EQ(0, red[1]) << name << ": red pixels outside the grid box " << box.x << ", " << box.y << " "
                             << box.width << " x " << box.height << " of the pane " << w << " x " << h;
        // The list fills the box to its bottom: red in its lowest quarter.
        const wxRect lowest(box.x, box.y + 3 * box.height / 4, box.width, box.height / 4);
        EXPECT_GT(RedPixels(pixels, w, h, lowest)[0], 20) << name;
    }
}
