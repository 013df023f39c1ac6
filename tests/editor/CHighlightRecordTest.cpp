// The highlight record: every Highlight and Set operation replaces the whole record.
#include "editor/CHighlightRecord.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A record with something in every field.
CHighlightRecord Busy()
{
    // Starting from a filled record exposes an operation that sets its own field but leaves others
    // behind; on a fresh record such leftovers would not show.
    CHighlightRecord record;
    record.selectedPoints = {4, 2};
    record.highlightedSinglePoint = 1;
    record.highlightedCurve = 2;
    record.highlightedPatch = 3;
    record.highlightedFlexiblePatch = 4;
    record.highlightedPatchRotation = 2;
    record.grabbedPoint = 2;
    record.highlightedCurveReversed = true;
    record.highlightedPatchFlipped = true;
    record.highlightedDimensions = {0};
    record.highlightedSinglePointList = {1};
    record.highlightedCurveList = {2};
    record.highlightedPatchList = {3};
    record.selectedVertices = {7};
    record.selectedLowResVertices = {8};
    return record;
}
} // namespace

// Runs each operation on a busy record and writes the fields it should set into a fresh one, then
// compares the two field by field. A new field in the record needs a value in Busy and a
// comparison here, or its clearing goes unchecked.
TEST(CHighlightRecordTest, EachOperationReplacesTheWholeRecord)
{
    struct Case
    {
        const char* name;
        // The Highlight cases also check inside apply that the call returns the index it was
        // given.
        std::function<void(CHighlightRecord&)> apply;
        std::function<void(CHighlightRecord&)> expectedFields; // applied to a cleared record
    };
    const Case cases[] = {
        {"Clear", [](CHighlightRecord& r) { r.Clear(); }, [](CHighlightRecord&) {}},
        {"SinglePoint", [](CHighlightRecord& r) { EXPECT_EQ(r.HighlightSinglePoint(5), 5); },
         [](CHighlightRecord& r) { r.highlightedSinglePoint = 5; }},
        {"Curve", [](CHighlightRecord& r) { EXPECT_EQ(r.HighlightCurve(3, true), 3); },
         [](CHighlightRecord& r)
         {
             // Busy highlights curve 2, so the changed index proves that the new value was
             // written.
             r.highlightedCurve = 3;
             r.highlightedCurveReversed = true;
         }},
        {"Patch", [](CHighlightRecord& r) { EXPECT_EQ(r.HighlightPatch(1, false, 2), 1); },
         [](CHighlightRecord& r)
         {
             // The flip flag is left out because the call passes false. Busy sets it to true, so
             // the comparison shows that the old flag does not survive.
             r.highlightedPatch = 1;
             r.highlightedPatchRotation = 2;
         }},
        {"FlexiblePatch", [](CHighlightRecord& r) { EXPECT_EQ(r.HighlightFlexiblePatch(0), 0); },
         [](CHighlightRecord& r) { r.highlightedFlexiblePatch = 0; }},
        // The record's own list as the argument survives the clearing.
        {"OwnDimensions", [](CHighlightRecord& r) { r.SetHighlightedDimensions(r.highlightedDimensions); },
         [](CHighlightRecord& r) { r.highlightedDimensions = {0}; }},
        {"PointLists",
         [](CHighlightRecord& r) {
             // The empty middle list must also replace Busy's curve list {2}; an empty argument
             // means no curves, not "leave as it is".
             r.SetHighlightedPointLists({1, 2}, {}, {0});
         },
         [](CHighlightRecord& r)
         {
             r.highlightedSinglePointList = {1, 2};
             r.highlightedPatchList = {0};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case gets its own busy record, so one operation cannot affect the next.
        CHighlightRecord record = Busy();
        c.apply(record);
        CHighlightRecord expected;
        c.expectedFields(expected);
        EXPECT_EQ(record.selectedPoints, expected.selectedPoints);
        // No case grabs a point, so -1, the value for none, is expected throughout.
        EXPECT_EQ(record.grabbedPoint, -1);
        EXPECT_EQ(record.highlightedSinglePoint, expected.highlightedSinglePoint);
        EXPECT_EQ(record.highlightedCurve, expected.highlightedCurve);
        EXPECT_EQ(record.highlightedPatch, expected.highlightedPatch);
        EXPECT_EQ(record.highlightedFlexiblePatch, expected.highlightedFlexiblePatch);
        EXPECT_EQ(record.highlightedPatchRotation, expected.highlightedPatchRotation);
        EXPECT_EQ(record.highlightedCurveReversed, expected.highlightedCurveReversed);
        EXPECT_EQ(record.highlightedPatchFlipped, expected.highlightedPatchFlipped);
        EXPECT_EQ(record.highlightedDimensions, expected.highlightedDimensions);
        EXPECT_EQ(record.highlightedSinglePointList, expected.highlightedSinglePointList);
        EXPECT_EQ(record.highlightedCurveList, expected.highlightedCurveList);
        EXPECT_EQ(record.highlightedPatchList, expected.highlightedPatchList);
        // None of the operations selects vertices, so both vertex selections must end up empty
        // whichever one ran.
        EXPECT_TRUE(record.selectedVertices.empty());
        EXPECT_TRUE(record.selectedLowResVertices.empty());
    }
}

// Checks that the Is...Highlighted queries accept a list member as well as the single index, and
// that the kinds are kept apart.
TEST(CHighlightRecordTest, HighlightedIsTheOneIndexOrAListMember)
{
    CHighlightRecord record;
    // The three lists use different indices, so a query that looked in the wrong list would be
    // caught: 2 is a single point here, and asking for curve 2 must give false.
    record.SetHighlightedPointLists({2}, {4}, {6});
    EXPECT_TRUE(record.IsSinglePointHighlighted(2));
    EXPECT_TRUE(record.IsCurveHighlighted(4));
    EXPECT_TRUE(record.IsPatchHighlighted(6));
    EXPECT_FALSE(record.IsCurveHighlighted(2));
    // Highlighting one curve drops all the lists, not just the curve list, so curve 4 and single
    // point 2 both stop being highlighted.
    record.HighlightCurve(1, false);
    EXPECT_TRUE(record.IsCurveHighlighted(1));
    EXPECT_FALSE(record.IsCurveHighlighted(4));
    EXPECT_FALSE(record.IsSinglePointHighlighted(2));
}
