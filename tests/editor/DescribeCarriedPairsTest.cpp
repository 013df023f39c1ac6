/*
 * Pins the exact text that reports what happened to landmarks and pairings carried into a pane.
 * One record with all the outcomes fixes the paragraphs and their order, and a second with seven
 * entries fixes the plural wording and the shortened list.
 */
#include "editor/DescribeCarriedPairs.h"

#include "landmarks/CarryNewPairs.h"

#include <gtest/gtest.h>

// Each thing the carry did has its paragraph, in the order moved, withheld, dropped; nothing to say is "".
TEST(DescribeCarriedPairsTest, EachOutcomeIsSaidInItsOwnParagraph)
{
    // Goes into the middle of sentences as it stands, so it carries its article and no capital.
    const std::string task = "the plug-in operation";
    EXPECT_EQ("", DescribeCarriedPairs(CCarriedPairs(), "t9", "A", task));

    CCarriedPairs carried;
    // Only the two names reach the text; the three numbers do not show in it.
    carried.moved.push_back({"s4", "s10", 1, 3, 9});
    // The text names the partner, "s1" of "atlas", and leaves out "s7".
    carried.withheld.push_back({"s7", "atlas", "s1"});
    carried.dropped.push_back("atlas");
    carried.droppedLandmarks.push_back("s2");
    EXPECT_EQ(
        "The landmarks the plug-in operation added to \"t9\" are kept with the landmarks of pane A, with "
        "their pairings, some in other slots than the plug-in operation gave them: its \"s4\" is \"s10\" "
        "in pane A.\r\n\r\n"
        "The landmark the plug-in operation added to \"t9\" as the partner of \"s1\" of \"atlas\" was not "
        "kept with the landmarks of pane A: the pane pairs that landmark with its own, and it would have "
        "been a second copy.\r\n\r\n"
        "The pairings the plug-in operation wrote for \"s2\" of \"t9\" with \"atlas\" were not kept with "
        "the landmarks of pane A: the pane changed or deleted those landmarks, or paired them or their "
        "partners itself.",
        DescribeCarriedPairs(carried, "t9", "A", task));

    // Five of the seven partners are listed and the rest become "and 2 more".
    CCarriedPairs many;
    for (int i = 1; i <= 7; ++i)
        many.withheld.push_back({"s" + std::to_string(10 + i), "atlas", "s" + std::to_string(i)});
    EXPECT_EQ(
        "The landmarks the plug-in operation added to \"t9\" as the partners of \"s1\" of \"atlas\", \"s2\" "
        "of \"atlas\", \"s3\" of \"atlas\", \"s4\" of \"atlas\", \"s5\" of \"atlas\" and 2 more were not "
        "kept with the landmarks of pane B: the pane pairs those landmarks with its own, and each would "
        "have been a second copy.",
        DescribeCarriedPairs(many, "t9", "B", task));
}
