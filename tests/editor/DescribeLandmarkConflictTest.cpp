// The question asked when a pane's landmarks, changed while a task ran, meet other landmarks the task
// stored: what Yes keeps depends on whether the pane already received what the task added (a plug-in run's
// landmarks and pairings carried into it); an import or an export, which carries nothing, keeps its words.
#include "editor/DescribeLandmarkConflict.h"

#include <gtest/gtest.h>

// The whole text is compared, so a change of wording, spacing or line break in
// DescribeLandmarkConflict has to be made here too.
TEST(DescribeLandmarkConflictTest, YesSaysWhatThePaneKeepsAsItIsNow)
{
    // The first flag turns the question from landmarks to pairings and adds that the landmarks are
    // the same in both. The second adds the sentence on what the pane has received and changes Yes
    // from "in place of" to "joined by", with the rule for who wins. The third, given only in the
    // last row, narrows what was received to pairings, while the question still asks about the
    // landmarks. The No line follows the first flag alone.
    const struct
    {
        const char* name;
        CLandmarkConflict conflict;
        // Used several times inside the sentences, so it is written with its article and in lower
        // case.
        const char* task;
        // Adjacent literals join into one string, so where they are split has no meaning; only
        // \r\n breaks a line. A blank line sets the question apart, and Yes and No each start a
        // line of their own.
        const char* said;
    } cases[] = {
        {"an export, landmarks",
         {false, false},
         "the export",
         "The landmarks of \"skull\" were changed in pane A while the export ran, and the export stored "
         "other "
         "landmarks for \"skull\".\r\n\r\nKeep the landmarks of pane A?\r\nYes stores them in place of those "
         "the export stored.\r\nNo drops the changes made in pane A and shows the landmarks the export "
         "stored."},
        {"an import, pairings only",
         {true, false},
         "the import",
         "The pairings of \"skull\" were changed in pane A while the import ran, and the import stored other "
         "pairings for \"skull\"; its landmarks are the same in both.\r\n\r\nKeep the pairings of pane "
         "A?\r\nYes stores them in place of those the import stored.\r\nNo drops the changes made in pane A "
         "and shows the pairings the import stored."},
        {"a run's additions carried, landmarks",
         {false, true},
         "the plug-in operation",
         "The landmarks of \"skull\" were changed in pane A while the plug-in operation ran, and the plug-in "
         "operation stored other landmarks for \"skull\". Pane A has received the landmarks and pairings the "
         "plug-in operation added.\r\n\r\nKeep the landmarks of pane A?\r\nYes stores the landmarks of pane "
         "A "
         "joined by the landmarks and pairings the plug-in operation added; where both changed one landmark, "
         "the pane's change wins.\r\nNo drops the changes made in pane A and shows the landmarks the plug-in "
         "operation stored."},
        {"a run's additions carried, pairings only",
         {true, true},
         "the plug-in operation",
         "The pairings of \"skull\" were changed in pane A while the plug-in operation ran, and the plug-in "
         "operation stored other pairings for \"skull\"; its landmarks are the same in both. Pane A has "
         "received the landmarks and pairings the plug-in operation added.\r\n\r\nKeep the pairings of pane "
         "A?\r\nYes stores the pairings of pane A joined by those the plug-in operation added; where both "
         "paired one landmark, the pane's pairing wins.\r\nNo drops the changes made in pane A and shows the "
         "pairings the plug-in operation stored."},
        {"only pairings carried into changed landmarks (the atlas's pane)",
         {false, true, true},
         "the plug-in operation",
         "The landmarks of \"skull\" were changed in pane A while the plug-in operation ran, and the plug-in "
         "operation stored other landmarks for \"skull\". Pane A has received the pairings the plug-in "
         "operation added.\r\n\r\nKeep the landmarks of pane A?\r\nYes stores the landmarks of pane A joined "
         "by the pairings the plug-in operation added; where both changed one landmark, the pane's change "
         "wins.\r\nNo drops the changes made in pane A and shows the landmarks the plug-in operation "
         "stored."},
    };
    // The pane and specimen names stay the same in each row, so the texts differ only through the
    // task and the flags.
    for (const auto& c : cases)
        EXPECT_EQ(c.said, DescribeLandmarkConflict("A", "skull", c.task, c.conflict)) << c.name;
}
