// What one copy of the program writes over a settings file another copy (or a hand edit) changed.

#include "toolbox/MergeSettingsChanges.h"

#include <gtest/gtest.h>

TEST(MergeSettingsChangesTest, OnlyThisCopysChangesGoOverTheFileOnDisk)
{
    const SettingsEntries baseline = {{"/S/Units", "1"}, {"/S/Missing", "7"}, {"/R/file1", "a.ply"}};
    // This copy changed Units, removed file1, added Coarse; it still holds Missing as it was.
    const SettingsEntries current = {{"/S/Units", "2"}, {"/S/Missing", "7"}, {"/S/Coarse", "1"}};
    // Meanwhile another copy changed Missing and added a key of its own.
    const SettingsEntries disk = {
        {"/S/Units", "1"}, {"/S/Missing", "-9"}, {"/R/file1", "a.ply"}, {"/S/Other", "x"}};
    const SettingsEntries expected = {
        {"/S/Units", "2"}, {"/S/Missing", "-9"}, {"/S/Coarse", "1"}, {"/S/Other", "x"}};
    EXPECT_EQ(expected, MergeSettingsChanges(baseline, current, disk));
    // Nothing changed: the file stays as it is on disk.
    EXPECT_EQ(disk, MergeSettingsChanges(baseline, baseline, disk));
    // A file removed by hand meanwhile gets only this copy's changes.
    EXPECT_EQ((SettingsEntries{{"/S/Units", "2"}, {"/S/Coarse", "1"}}),
              MergeSettingsChanges(baseline, current, {}));
}
