/*
 * Pins the text CheckSpecimen returns for a landmark set: numbered errors for coincident single
 * points, then a warning with the count of untouched primitives, or an empty string. The first
 * test runs a table of build functions over fresh nine-point sets; the others cover what stays out
 * of the count and when the cached text is rebuilt. The cache follows the revision, so an edit
 * refreshes the report while selecting does not.
 */
#include "LandmarkTestSupport.h"

using namespace LandmarkTest;

TEST(CLandmarkDataCheckTest, ReportListsErrorsAndWarnings)
{
    struct Case
    {
        const char* name;
        void (*build)(CLandmarkData&);
        const char* report;
    };
    const Case cases[] = {
        {"Nothing", [](CLandmarkData& set) { set.AddSinglePoint(0); }, ""},
        {"CoincidentSinglePoints",
         [](CLandmarkData& set)
         {
             // Single points 0, 3 and 5 on point 2; the Add operation reuses a single point on the same
             // point, so the duplicates are made by moving others onto it.
             for (int p : {2, 0, 1, 3, 4, 5})
                 set.AddSinglePoint(p);
             // Point 2 survives, so slots 0, 3 and 5 now share it. Later duplicates are reported
             // against s0, which gives two errors and no line for s3 with s5.
             set.MergePoints({2, 3, 5});
         },
         "Error(s) with specimen:\r\n"
         "\t1) Single points s0 and s3 are coincident\r\n"
         "\t2) Single points s0 and s5 are coincident\r\n"
         "\r\n"},
        {"UntouchedPrimitives",
         [](CLandmarkData& set)
         {
             set.SelectCurve(set.AddCurve(0, 1, 2));
             set.SelectCurve(set.AddCurve(2, 3, 4));
             set.SelectPatch(set.AddPatch({0, 1, 2, 3, 4, 5, 6, 7, 8}));
             // The selected primitives are the ones counted: two curves and a patch make 3. This
             // single point stays out although point 5 also belongs to the selected patch.
             set.AddSinglePoint(5); // not selected
         },
         "Warning(s) for specimen:\r\n\t1) There are 3 \"untouched\" primitives\r\n"},
        {"Both",
         [](CLandmarkData& set)
         {
             set.AddSinglePoint(1);
             set.AddSinglePoint(2);
             set.MergePoints({1, 2});
             set.SelectSinglePoint(0);
         },
         "Error(s) with specimen:\r\n\t1) Single points s0 and s1 are coincident\r\n\r\n"
         "Warning(s) for specimen:\r\n\t1) There are 1 \"untouched\" primitives\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLandmarkData set = SetWithPoints(9);
        c.build(set);
        EXPECT_EQ(c.report, set.CheckSpecimen());
    }
}

TEST(CLandmarkDataCheckTest, MissingPointsAndEmptySlotsAreNotCounted)
{
    CLandmarkData set = SetWithPoints(9);
    set.SelectCurve(set.AddCurve(0, 1, 2));
    ASSERT_TRUE(set.SetCurveMissing(0, true));
    set.SelectSinglePoint(set.AddSinglePoint(7));
    // The curve is selected but missing, and this slot is emptied after its selection, so neither
    // reaches the count.
    set.DeleteSinglePoint(0);
    EXPECT_EQ("", set.CheckSpecimen());
}

TEST(CLandmarkDataCheckTest, ReportFollowsTheRevision)
{
    CLandmarkData set = SetWithPoints(3);
    set.AddSinglePoint(0);
    set.AddSinglePoint(1);
    EXPECT_EQ("", set.CheckSpecimen());
    // Selecting raises no revision: the cached report stays, although it would now differ.
    set.SelectSinglePoint(0);
    EXPECT_EQ("", set.CheckSpecimen());
    set.AddCurve(0, 1, 2); // an edit
    EXPECT_EQ("Warning(s) for specimen:\r\n\t1) There are 1 \"untouched\" primitives\r\n",
              set.CheckSpecimen());
}

TEST(CLandmarkDataCheckTest, ClearedSetDoesNotReuseTheOldReport)
{
    CLandmarkData set = SetWithPoints(3);
    set.SelectSinglePoint(set.AddSinglePoint(0));
    const int revision = set.GetRevision();
    ASSERT_NE("", set.CheckSpecimen());
    // A fresh specimen built up to the same revision without anything to report.
    set.Clear();
    // Adding points raises the revision until it equals the one the old report was cached at. A
    // cache compared by that number alone would return the old warning here.
    for (int i = 0; set.GetRevision() < revision; ++i)
        set.FindOrAddPoint(MakePoint(float(i), 0, 0), -1.0f);
    ASSERT_EQ(revision, set.GetRevision());
    EXPECT_EQ("", set.CheckSpecimen());
}
