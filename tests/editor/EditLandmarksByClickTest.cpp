// Shift-clicks of the landmark tools applied to a landmark set: points found or added, pending points of
// curves and dimensions, selection toggling.
#include "editor/EditLandmarksByClick.h"

#include "editor/CHighlightRecord.h"
#include "landmarks/CLandmarkData.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshSearch.h"

#include <gtest/gtest.h>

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
    void Click(int mode, const CPaneClick& click, bool ctrl = false)
    {
        ApplyClick(data, highlight, mode, click, 0.1f, ctrl, mesh, search, construction);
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
    e.Click(EditMode::kPatch, Point(0));
    EXPECT_EQ(e.data.GetNumberOfPatches(), 0);
    EXPECT_EQ(e.construction.patch, -1);
}
