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
    CCurveUnderWay curve;
    std::string why;
    void Click(int mode, const CPaneClick& click, bool ctrl = false)
    {
        why.clear();
        ApplyClick(data, highlight, mode, click, 0.1f, ctrl, mesh, search, construction, why, curve);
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
        int points;
    };
    const Case cases[] = {
        {"curve of three", EditMode::kCurve, {{0, false}, {1, false}, {2, false}}, {}, 1, 0, 0, 3},
        // Clicking a pending point again restarts the list with it; the abandoned start's points go.
        {"repeat restarts", EditMode::kCurve, {{0, false}, {1, false}, {0, false}}, {0}, 0, 0, 0, 1},
        {"ctrl restarts", EditMode::kCurve, {{0, false}, {1, false}, {2, true}}, {0}, 0, 0, 0, 1},
        {"restart after a curve",
         EditMode::kCurve,
         {{0, false}, {1, false}, {2, false}, {3, false}, {4, false}, {4.5f, true}},
         {3},
         1,
         0,
         0,
         4},
        // Dimension ends on the surface become single points too.
        {"dimension", EditMode::kDimension, {{0, false}, {1, false}}, {}, 0, 1, 2, 2},
        {"dimension pending", EditMode::kDimension, {{0, false}}, {0}, 0, 0, 1, 1},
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
        EXPECT_EQ(e.data.GetNumberOfPoints(), c.points);
    }
}

// Every point left when a curve is given up belongs to a primitive: the clicks of an unfinished curve
// take back the points they added, and only those.
TEST(EditLandmarksByClickTest, AnUnfinishedCurveLeavesNoPointOutsideAPrimitive)
{
    const auto everyPointHeld = [](const CLandmarkData& data)
    {
        for (int p = 0; p < data.GetNumberOfPoints(); ++p)
        {
            int index = -1;
            int kind = 0;
            if (!data.FindPrimitiveUsingPoint(p, index, kind))
                return false;
        }
        return true;
    };
    Editor e;
    e.Click(EditMode::kSinglePoint, Surface(10));
    // The pane clears its highlight when the tool changes.
    e.highlight.Clear();
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f})
        e.Click(EditMode::kCurve, Surface(x));
    // The fourth click starts a second curve; the user drags its point, then takes another tool.
    ASSERT_EQ(e.data.GetNumberOfPoints(), 5);
    CLandmarkPoint moved = e.data.GetPoint(4);
    moved.position = Toolbox::CPoint<float>(3.5f, 0, 0);
    e.data.SetPoint(4, moved, false);
    e.curve.NoteMoved(4, moved.position);
    EXPECT_EQ(AbandonCurve(e.data, e.highlight, e.curve), -1);
    EXPECT_EQ(e.data.GetNumberOfPoints(), 4);
    EXPECT_TRUE(everyPointHeld(e.data));
    EXPECT_TRUE(e.highlight.selectedPoints.empty());

    // A curve begun on points that were there before (the single point, a curve end) erases none of them.
    e.Click(EditMode::kCurve, Point(0));
    e.Click(EditMode::kCurve, Point(1));
    e.Click(EditMode::kCurve, Surface(7));
    ASSERT_EQ(e.data.GetNumberOfCurves(), 2);
    e.Click(EditMode::kCurve, Point(0));
    e.Click(EditMode::kCurve, Surface(8));
    AbandonCurve(e.data, e.highlight, e.curve);
    EXPECT_EQ(e.data.GetNumberOfPoints(), 5);
    EXPECT_TRUE(everyPointHeld(e.data));

    // The pending points of a curve whose selection was cleared elsewhere go at the next curve click.
    e.Click(EditMode::kCurve, Surface(11));
    e.highlight.Clear();
    e.Click(EditMode::kCurve, Surface(12));
    e.Click(EditMode::kCurve, Surface(13));
    e.Click(EditMode::kCurve, Surface(14));
    EXPECT_EQ(e.data.GetNumberOfPoints(), 8);
    EXPECT_EQ(e.data.GetNumberOfCurves(), 3);
    EXPECT_TRUE(everyPointHeld(e.data));
}

// A curve under way at a save or a close keeps what its clicks added as single points; a point it began
// on that was there before stays as it was.
TEST(EditLandmarksByClickTest, ACurveUnderWayIsKeptAsSinglePoints)
{
    Editor e;
    e.Click(EditMode::kSinglePoint, Surface(10));
    e.highlight.Clear();
    e.Click(EditMode::kCurve, Point(0));
    e.Click(EditMode::kCurve, Surface(1));
    e.Click(EditMode::kCurve, Surface(2));
    ASSERT_EQ(e.data.GetNumberOfCurves(), 1) << "three clicks make a curve";
    e.Click(EditMode::kCurve, Point(0));
    e.Click(EditMode::kCurve, Surface(4));
    e.Click(EditMode::kCurve, Surface(5));
    ASSERT_EQ(e.data.GetNumberOfCurves(), 2);
    e.Click(EditMode::kCurve, Surface(6));
    e.Click(EditMode::kCurve, Surface(7));
    ASSERT_EQ(e.data.GetNumberOfPoints(), 7);
    const std::vector<int> kept = KeepCurveAsSinglePoints(e.data, e.highlight, e.curve);
    EXPECT_EQ((std::vector<int>{1, 2}), kept);
    EXPECT_EQ(e.data.GetNumberOfPoints(), 7) << "no click is lost";
    EXPECT_EQ(e.data.GetNumberOfSinglePoints(), 3);
    EXPECT_TRUE(e.highlight.selectedPoints.empty());
    EXPECT_TRUE(e.curve.addedPoints.empty());
    EXPECT_EQ("Kept as single points s2 and s3: the 2 points of the curve under way on \"skull\" (a curve "
              "takes 3).",
              DescribeCurveKeptAsPoints(kept, "skull"));
    EXPECT_EQ("Kept as single point s4: the one point of the curve under way on \"skull\" (a curve takes 3).",
              DescribeCurveKeptAsPoints({3}, "skull"));
    EXPECT_TRUE(KeepCurveAsSinglePoints(e.data, e.highlight, e.curve).empty()) << "nothing under way";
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
                CCurveUnderWay curve;
                std::string why;
                ApplyClick(data, highlight, mode, TriangleClick(mesh, t), 0.01f, false, mesh,
                           specimen->GetMeshSearch(), construction, why, curve);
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
