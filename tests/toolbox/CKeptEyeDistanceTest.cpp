// A view made narrow and then wide again comes back: the eye moves back while the pane is too narrow for
// the turned box and returns to the user's distance when it is wide again; a zoom in between is the
// user's new distance, and a box the user zoomed into is never moved.
#include "toolbox/CKeptEyeDistance.h"
#include "toolbox/ComputeWholeBoxDistance.h"

#include "common/TurnedFraming.h"

#include <gtest/gtest.h>


namespace
{
// The bunny's box framed (centre to the origin, largest side to 1) and turned 35 degrees about y.
struct CTurnedBox
{
    Extent extent = {-0.09f, 0.06f, 0.03f, 0.19f, -0.06f, 0.06f};
    Matrix modelView = TurnedFraming(extent, 0, 35, 0);

    // The least distance that shows the box whole in a picture of width / height (45-degree perspective).
    double Whole(double width, double height) const
    {
        return ComputeWholeBoxDistance(modelView.data(), extent.data(), ScaleY() * height / width, ScaleY());
    }
};

constexpr double kWide[2] = {600, 400};
constexpr double kNarrow[2] = {50, 400};
constexpr double kHalf[2] = {200, 400};
} // namespace

TEST(CKeptEyeDistanceTest, APaneMadeNarrowAndWideAgainShowsTheBoxAsBefore)
{
    const CTurnedBox box;
    const double wide = box.Whole(kWide[0], kWide[1]);
    const double narrow = box.Whole(kNarrow[0], kNarrow[1]);
    ASSERT_GT(narrow, 2.0 * wide) << "a 50-pixel pane needs the eye far back";
    const float chosen = static_cast<float>(wide) + 0.3f; // the box whole with room around it
    CKeptEyeDistance kept;
    // The splitter dragged in steps to 50 pixels and back, as a drag gives its sizes.
    const double steps[][2] = {{400, 400}, {200, 400}, {50, 400}, {200, 400}, {400, 400}, {600, 400}};
    double before[2] = {kWide[0], kWide[1]};
    float distance = chosen;
    for (const auto& size : steps)
    {
        distance = kept.Resize(distance, box.Whole(before[0], before[1]), box.Whole(size[0], size[1]));
        EXPECT_GE(distance + 1e-4, box.Whole(size[0], size[1])) << "whole at width " << size[0];
        before[0] = size[0];
        before[1] = size[1];
    }
    EXPECT_FLOAT_EQ(chosen, distance) << "back at the user's distance";
    EXPECT_FALSE(kept.IsMovedBack());
}

TEST(CKeptEyeDistanceTest, AZoomWhileNarrowIsTheNewDistanceAndAZoomedInBoxIsNotMoved)
{
    const CTurnedBox box;
    const double wide = box.Whole(kWide[0], kWide[1]);
    const double half = box.Whole(kHalf[0], kHalf[1]);
    CKeptEyeDistance kept;
    const float chosen = static_cast<float>(wide);
    float distance = kept.Resize(chosen, wide, half);
    ASSERT_TRUE(kept.IsMovedBack());
    ASSERT_NEAR(half, distance, 1e-5);
    // The user zooms out further at the narrow size: that distance stays when the pane is wide again.
    const float zoomed = distance + 0.5f;
    EXPECT_FLOAT_EQ(zoomed, kept.Resize(zoomed, half, wide));
    EXPECT_FALSE(kept.IsMovedBack());

    // A box the user zoomed into (cut at the wide size) is not moved back when the pane narrows.
    const float inside = static_cast<float>(wide) * 0.5f;
    EXPECT_FLOAT_EQ(inside, kept.Resize(inside, wide, half));
    // Reset forgets a moved-back eye: its distance is the user's from then on.
    distance = kept.Resize(chosen, wide, half);
    kept.Reset();
    EXPECT_FLOAT_EQ(distance, kept.Resize(distance, half, wide));
}
