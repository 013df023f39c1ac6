// Shift-clicks of the landmark tools applied to a landmark set: points found or added, pending points of
// curves and dimensions, selection toggling.
#include "editor/EditLandmarksByClick.h"

#include "editor/BumpyPlate.h"
#include "editor/CHighlightRecord.h"
#include "landmarks/CLandmarkData.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshSearch.h"
#include "toolbox/CPlyFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace
{
CPaneClick Surface(float x)
{
    CPaneClick click;
    click.surface = true;
    click.triangle = -1;
    click.record.position = Toolbox::CPoint<float>(x, 0, 0);
    return click;
}

CPaneClick Point(int index)
{
    CPaneClick click;
    click.index = index;
    return click;
}

struct Editor
{
    CLandmarkData data;
    CHighlightRecord highlight;
    CMesh mesh;
    CMeshSearch search;
    CPatchConstruction construction;
    std::string why;
    void Click(int mode, const CPaneClick& click, bool ctrl = false)
    {
        why.clear();
        ApplyClick(data, highlight, mode, click, 0.1f, ctrl, mesh, search, construction, why);
    }
};
} // namespace

TEST(EditLandmarksByClickTest, SinglePointReusesANearbyPoint)
{
    Editor e;
    e.Click(EditMode::kSinglePoint, Surface(0));
    e.Click(EditMode::kSinglePoint, Surface(0.05f));
    EXPECT_EQ(e.data.GetNumberOfPoints(), 1);
    EXPECT_EQ(e.data.GetNumberOfSinglePoints(), 1);
    EXPECT_EQ(e.highlight.selectedPoints, std::vector<int>{0});
    EXPECT_EQ(e.highlight.grabbedPoint, 0);
    e.Click(EditMode::kSinglePoint, Surface(1));
    EXPECT_EQ(e.data.GetNumberOfPoints(), 2);
    EXPECT_EQ(e.data.GetNumberOfSinglePoints(), 2);
}

TEST(EditLandmarksByClickTest, PendingPointsOfCurvesAndDimensions)
{
    struct Case
    {
        const char* name;
        int mode;
        std::vector<std::pair<float, bool>> clicks; // surface x, Ctrl
        std::vector<int> pending;
        int curves;
        int dimensions;
        int singlePoints;
    };
    const Case cases[] = {
        {"curve of three", EditMode::kCurve, {{0, false}, {1, false}, {2, false}}, {}, 1, 0, 0},
        // Clicking a pending point again restarts the list with it.
        {"repeat restarts", EditMode::kCurve, {{0, false}, {1, false}, {0, false}}, {0}, 0, 0, 0},
        {"ctrl restarts", EditMode::kCurve, {{0, false}, {1, false}, {2, true}}, {2}, 0, 0, 0},
        // Dimension ends on the surface become single points too.
        {"dimension", EditMode::kDimension, {{0, false}, {1, false}}, {}, 0, 1, 2},
        {"dimension pending", EditMode::kDimension, {{0, false}}, {0}, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Editor e;
        for (const auto& [x, ctrl] : c.clicks)
            e.Click(c.mode, Surface(x), ctrl);
        EXPECT_EQ(e.highlight.selectedPoints, c.pending);
        EXPECT_EQ(e.data.GetNumberOfCurves(), c.curves);
        EXPECT_EQ(e.data.GetNumberOfDimensions(), c.dimensions);
        EXPECT_EQ(e.data.GetNumberOfSinglePoints(), c.singlePoints);
    }
}

TEST(EditLandmarksByClickTest, SelectTogglesPointsAndIgnoresTheSurface)
{
    Editor e;
    e.Click(EditMode::kSinglePoint, Surface(0));
    e.Click(EditMode::kSinglePoint, Surface(1));
    e.highlight.Clear();
    e.Click(EditMode::kSelectPoints, Surface(3));
    EXPECT_TRUE(e.highlight.selectedPoints.empty());
    EXPECT_EQ(e.data.GetNumberOfPoints(), 2);
    e.Click(EditMode::kSelectPoints, Point(1));
    e.Click(EditMode::kSelectPoints, Point(0));
    EXPECT_EQ(e.highlight.selectedPoints, (std::vector<int>{1, 0}));
    EXPECT_EQ(e.highlight.grabbedPoint, 0);
    // A selected point clicked again is dropped and not grabbed.
    e.highlight.grabbedPoint = -1;
    e.Click(EditMode::kSelectPoints, Point(1));
    EXPECT_EQ(e.highlight.selectedPoints, std::vector<int>{0});
    EXPECT_EQ(e.highlight.grabbedPoint, -1);
    // The select tool keeps the highlighted primitive; the others drop it.
    e.highlight.highlightedCurve = 0;
    e.Click(EditMode::kSelectPoints, Point(1));
    EXPECT_EQ(e.highlight.highlightedCurve, 0);
    e.Click(EditMode::kCurve, Point(1));
    EXPECT_EQ(e.highlight.highlightedCurve, -1);
}

TEST(EditLandmarksByClickTest, PatchNeedsASurfaceTriangle)
{
    Editor e;
    e.Click(EditMode::kPatch, Surface(0));
    EXPECT_NE(std::string::npos, e.why.find("no triangle")) << e.why;
    e.Click(EditMode::kPatch, Point(0));
    EXPECT_NE(std::string::npos, e.why.find("on a landmark point")) << e.why;
    EXPECT_EQ(e.data.GetNumberOfPatches(), 0);
    EXPECT_EQ(e.construction.patch, -1);
    e.Click(EditMode::kSinglePoint, Surface(0));
    EXPECT_EQ("", e.why) << "only the patch tools explain a click";
}

namespace
{
// A patch-tool click on the middle of triangle t of the specimen: the surface hit as the pane picks it.
CPaneClick TriangleClick(const CMesh& mesh, int t)
{
    const TRI& triangle = mesh.GetTriangle(t);
    float centre[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            centre[k] += mesh.GetVertex(triangle.GetVertex(c))[k] / 3.0f;
    CPaneClick click;
    click.surface = true;
    click.triangle = t;
    click.record.position = Toolbox::CPoint<float>(centre[0], centre[1], centre[2]);
    return click;
}
} // namespace

// Every patch-tool click on the surface either builds a patch or says why not, on a bumpy plate and on the
// real scan, where most places are too curved for the 5-degree region (two Shift-clicks making nothing
// and saying nothing was the fault).
TEST(EditLandmarksByClickTest, APatchClickThatBuildsNothingSaysWhy)
{
    CMeshBlend::CMeshData plate;
    EditorTestSupport::MakeBumpyPlate(plate, 41, 4.0f, 3.0f);
    CMeshBlend::CMeshData bunny;
    std::string error;
    ASSERT_TRUE(
        CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", bunny.GetMesh(), CProgressManager(), error))
        << error;
    bunny.GetMesh().Update(CProgressManager());
    bunny.GetMeshSearch().Build(bunny.GetMesh());
    for (auto [name, specimen] : {std::pair{"bumpy plate", &plate}, std::pair{"bunny", &bunny}})
    {
        SCOPED_TRACE(name);
        const CMesh& mesh = specimen->GetMesh();
        int built = 0;
        int refused = 0;
        for (int mode : {EditMode::kPatch, EditMode::kFlexiblePatch})
            for (int t = 0; t < mesh.GetTriangleCount(); t += std::max(1, mesh.GetTriangleCount() / 40))
            {
                CLandmarkData data;
                CHighlightRecord highlight;
                CPatchConstruction construction;
                std::string why;
                ApplyClick(data, highlight, mode, TriangleClick(mesh, t), 0.01f, false, mesh,
                           specimen->GetMeshSearch(), construction, why);
                const int made = data.GetNumberOfPatches() + data.GetNumberOfFlexiblePatches();
                if (made == 0)
                {
                    ++refused;
                    // The flexible-patch tool names what it places.
                    const std::string start = mode == EditMode::kFlexiblePatch
                                                  ? "No flexible patch was placed: "
                                                  : "No patch was placed: ";
                    EXPECT_EQ(0u, why.find(start)) << "triangle " << t << ": " << why;
                    if (mode == EditMode::kFlexiblePatch)
                    {
                        EXPECT_EQ(std::string::npos, why.find("A patch")) << why;
                    }
                }
                else
                {
                    ++built;
                    EXPECT_EQ("", why) << "triangle " << t;
                }
            }
        EXPECT_GT(refused, 0) << "the fixture shows the silent case";
        RecordProperty(std::string(name) + " built", built);
    }
}

TEST(EditLandmarksByClickTest, AClickOffTheMeshSaysWhatWasNotPlaced)
{
    const struct
    {
        int mode;
        const char* start;
    } cases[] = {
        {EditMode::kSinglePoint, "No point was placed: the click is not on the mesh."},
        {EditMode::kCurve, "No point was placed: the click is not on the mesh."},
        {EditMode::kDimension, "No point was placed: the click is not on the mesh."},
        {EditMode::kPatch, "No patch was placed: the click is not on the mesh."},
        {EditMode::kFlexiblePatch, "No flexible patch was placed: the click is not on the mesh."},
        {EditMode::kSelectPoints, "No point was selected: the click is on no landmark point."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(0u, DescribeMissedClick(c.mode).find(c.start)) << DescribeMissedClick(c.mode);
    }
    EXPECT_EQ(std::string::npos, DescribeMissedClick(EditMode::kFlexiblePatch).find("A patch"));
    EXPECT_EQ("", DescribeMissedClick(42));
}
