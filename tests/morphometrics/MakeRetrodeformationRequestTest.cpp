/*
 * Checks how two panes' chosen dimensions become one retrodeformation request, and which choices
 * are refused. FiveDimensions supplies landmarks and Pane wraps them with a choice and a middle
 * plane; each test hands two panes to MakeRetrodeformationRequest and reads back the request or
 * the error text. Choices are zero-based indices while the messages count from 1, so index 2 is
 * reported as dimension 3.
 */
#include "landmarks/CLandmarkData.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/MakeRetrodeformationRequest.h"

#include <gtest/gtest.h>

namespace
{

using Point = Toolbox::CPoint<float>;

// Five dimensions k = 0..4 between (-1 - k, k, 0) and (1 + k, k, 0); in dimension 1 the point on the
// positive x side comes first.
CLandmarkData FiveDimensions()
{
    CLandmarkData data;
    for (int k = 0; k < 5; ++k)
    {
        for (const float side : {-1.0f - k, 1.0f + k})
        {
            CLandmarkPoint point;
            // For k = 1 the sides -2 and 2 are negated, so point 2 lies at x = 2 and point 3 at x
            // = -2. Setting y to k lets a test recognise a dimension from either end point.
            point.position = Point(k == 1 ? -side : side, float(k), 0);
            data.FindOrAddPoint(point, -1.0f);
        }
        // Relies on the loop above having added exactly two new points per pass: dimension 3 joins
        // points 6 and 7.
        data.AddDimension(2 * k, 2 * k + 1);
    }
    return data;
}

CRetrodeformationPane Pane(const CLandmarkData& data, std::vector<int> dimensions)
{
    CRetrodeformationPane pane;
    // Only the address is kept, so the landmarks must outlive the pane; the tests hold them in
    // local variables.
    pane.landmarks = &data;
    pane.dimensions = std::move(dimensions);
    pane.hasMiddleVertex = true;
    pane.middleVertex = {0, 0.5f, 0, 1, 0, 0}; // on the plane x = 0, normal +x
    return pane;
}

} // namespace

TEST(MakeRetrodeformationRequestTest, TakesPaneAFirstAndOrdersEndPointsAcrossTheMidline)
{
    const CLandmarkData a = FiveDimensions();
    const CLandmarkData b = FiveDimensions();
    const std::array<std::int32_t, 10> bounds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    CRetrodeformationRequest request;
    std::string error;
    // Both panes hold enough dimensions, so the result shows which pane wins. Pane A's list is
    // deliberately unsorted, to show that its order is kept.
    ASSERT_TRUE(MakeRetrodeformationRequest(Pane(a, {3, 1, 0, 4}), Pane(b, {0, 1, 2, 3}), kRetroClosedForm,
                                            bounds, request, error))
        << error;
    EXPECT_TRUE(request.fromPaneA);
    EXPECT_EQ(kRetroClosedForm, request.method);
    EXPECT_EQ(bounds, request.bounds);
    ASSERT_EQ(8, request.points.GetCount());
    // As y equals the dimension's index, these are pane A's choices in the order chosen.
    const float expectedY[] = {3, 1, 0, 4};
    for (int k = 0; k < 4; ++k)
    {
        // Pair 1 is dimension 1, stored with its positive end first, so it passes only if its end
        // points were swapped.
        EXPECT_LT(request.points.GetPoint(2 * k)->x, 0) << "pair " << k << " starts on the non-positive side";
        EXPECT_GT(request.points.GetPoint(2 * k + 1)->x, 0);
        EXPECT_EQ(expectedY[k], request.points.GetPoint(2 * k)->y);
        EXPECT_FALSE(request.points.IsMissing(2 * k));
    }
    // Row 1 of the centre is the middle vertex's y, and element 3 of the vertex is the x of its
    // normal.
    EXPECT_EQ(0.5f, request.centre.GetValue(1, 0));
    EXPECT_EQ(1.0f, request.centreVertex[3]);

    // With nothing chosen in pane A, pane B's list is used.
    ASSERT_TRUE(MakeRetrodeformationRequest(Pane(a, {}), Pane(b, {0, 1, 2, 3}), kRetroSingleAxis, bounds,
                                            request, error));
    EXPECT_FALSE(request.fromPaneA);
}

TEST(MakeRetrodeformationRequestTest, RefusesWhatCannotBeRetrodeformed)
{
    CLandmarkData edited = FiveDimensions();
    std::vector<int> orphans;
    // Clearing index 2 does not renumber the later dimensions: index 3 can still be chosen in the
    // cases below.
    edited.ClearDimension(2, orphans);
    struct Case
    {
        const char* name;
        std::vector<int> dimensions;
        const char* why;
    };
    const Case cases[] = {
        {"NoneChosen", {}, "at least 4 complete dimensions; 0 are chosen"},
        {"ThreeChosen", {0, 1, 3}, "3 are chosen"},
        {"EditedAway", {0, 1, 2, 3}, "Dimension 3 is no longer complete"},
        {"OutOfRange", {0, 1, 3, 7}, "Dimension 8 is no longer complete"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRetrodeformationRequest request;
        std::string error;
        // Pane B chooses nothing, so it cannot stand in for pane A when pane A's list is empty.
        EXPECT_FALSE(MakeRetrodeformationRequest(Pane(edited, c.dimensions), Pane(edited, {}),
                                                 kRetroSingleAxis, {}, request, error));
        EXPECT_NE(std::string::npos, error.find(c.why)) << error;
        EXPECT_EQ(0, request.points.GetCount());
    }
}

// A dimension joining the same two points as one chosen before (either way round) counts once: toward the
// four, in the request and in the refusal, which names it.
TEST(MakeRetrodeformationRequestTest, ARepeatedDimensionCountsOnce)
{
    CLandmarkData data = FiveDimensions();
    data.AddDimension(1, 0); // dimension 6: dimension 1 reversed
    data.AddDimension(6, 7); // dimension 7: dimension 4 again
    CRetrodeformationRequest request;
    std::string error;
    // Indices 0 and 5 both join points 0 and 1, and 3 and 6 both join points 6 and 7: four chosen,
    // two counted.
    EXPECT_FALSE(MakeRetrodeformationRequest(Pane(data, {0, 5, 3, 6}), Pane(data, {}), kRetroSingleAxis, {},
                                             request, error));
    EXPECT_EQ("Retrodeformation needs at least 4 complete dimensions joining different points; 4 are chosen, "
              "but Dim 6 joins the same two points as Dim 1, Dim 7 joins the same two points as Dim 4, so 2 "
              "count. Choose dimensions that join other points.",
              error);
    // Without index 5 the choices 0, 1, 2 and 4 remain, just the four needed, giving eight points.
    ASSERT_TRUE(MakeRetrodeformationRequest(Pane(data, {0, 5, 1, 2, 4}), Pane(data, {}), kRetroSingleAxis, {},
                                            request, error))
        << error;
    EXPECT_EQ(8, request.points.GetCount()) << "the repeat is left out";
}
