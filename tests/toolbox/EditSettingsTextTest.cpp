#include "toolbox/EditSettingsText.h"

#include <gtest/gtest.h>

// A file edited by hand: a comment block, blank lines, keys the program does not know, a key written twice
// in other letter case (the last line holds), a CR LF line and no line end at the end. Only the lines of
// the entries changed change, and the line the repeated key's last one overrides goes; a new key joins its
// group's last section, a new group goes to the end.
TEST(EditSettingsTextTest, OnlyTheChangedEntriesLinesChange)
{
    const std::string file = "# my lab's settings\n"
                             "; kept in dotfiles\n"
                             "\n"
                             "[Settings]\n"
                             "  units = 1   \n"
                             "MyNote=do not touch\n"
                             "MissingValue=9999\r\n"
                             "\n"
                             "# glove box\n"
                             "[MainFrame]\n"
                             "PgXMin=-7.50\n"
                             "[Settings]\n"
                             "Units=4\n"
                             "RetroMinI=0";
    const std::string changes = "[Settings]\nUnits=2\nMissingValue=-999\nUseTPSSliding=1\n"
                                "[Recent File List]\nfile1=/data/skull.ply\n";
    const std::string removals = "[MainFrame]\nPgXMin=\n[Settings]\nNoSuchKey=\n";
    const std::string expected = "# my lab's settings\n"
                                 "; kept in dotfiles\n"
                                 "\n"
                                 "[Settings]\n"
                                 "MyNote=do not touch\n"
                                 "MissingValue=-999\r\n"
                                 "\n"
                                 "# glove box\n"
                                 "[MainFrame]\n"
                                 "[Settings]\n"
                                 "Units=2\n"
                                 "RetroMinI=0\n"
                                 "UseTPSSliding=1\n"
                                 "[Recent File List]\n"
                                 "file1=/data/skull.ply\n";
    EXPECT_EQ(expected, EditSettingsText(file, changes, removals));
}

TEST(EditSettingsTextTest, EntriesOfNoGroupAndANewFile)
{
    // Entries before the first header stay there; a new one joins them, before the first group.
    EXPECT_EQ("# top\nA=1\nB=2\n[G]\nk=v\n", EditSettingsText("# top\nA=0\n[G]\nk=v\n", "A=1\nB=2\n", ""));
    EXPECT_EQ("# top\n\nB=2\n[G]\nk=v\n", EditSettingsText("# top\n\n[G]\nk=v\n", "B=2\n", ""));
    // A file that does not exist yet gets the changes as they are written.
    EXPECT_EQ("[Settings]\nUnits=2\n", EditSettingsText("", "[Settings]\nUnits=2\n", ""));
    // Nothing to do leaves every byte, a last line without its end too.
    EXPECT_EQ("x\n# c\n[S]\nk=1", EditSettingsText("x\n# c\n[S]\nk=1", "", ""));
    // Names are compared as the reader takes them: a backslash escape is the character it escapes.
    EXPECT_EQ("[Recent File List]\nFrom\\ Address=b\n",
              EditSettingsText("[Recent File List]\nfile1=/a.ply\nFrom Address=a\n",
                               "[Recent\\ File\\ List]\nFrom\\ Address=b\n",
                               "[Recent\\ File\\ List]\nfile1=\n"));
    // A nested group is a group of its own path; a comment that looks like an entry is never taken for one.
    EXPECT_EQ("[A/B]\nk=2\n# k=1\n", EditSettingsText("[A/B]\nk=1\n# k=1\n", "[A/B]\nk=2\n", ""));
}
