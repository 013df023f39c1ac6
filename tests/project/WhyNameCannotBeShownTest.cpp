// The rule for names the project tree and the panes can show, as rename and import apply it.
#include "project/WhyNameCannotBeShown.h"

#include <gtest/gtest.h>

TEST(WhyNameCannotBeShownTest, RefusesWhatTheTreeCannotShowAndQuotesIt)
{
    // An empty second string means the name can be shown. In "two\r\nlines\r" the pair \r\n gives
    // one line break mark and the lone \r gives another. Bytes above 0x7F pass, as the UTF-8 case
    // shows.
    const std::pair<std::string, std::string> cases[] = {
        {"skull 12", ""},
        {" padded name ", ""},
        {"Homo sapiens \xE4\xB8\xAD", ""},
        {"", "the name is empty, which would make an invisible row in the project tree"},
        {"   ",
         "the name \"   \" holds nothing but spaces, which would make an invisible row in the project tree"},
        {"tab\there",
         "the name \"tab[tab]here\" holds a tab, which the project tree and the panes cannot show"},
        {"two\r\nlines\r", "the name \"two[line break]lines[line break]\" holds a line break, and the "
                           "project tree and the panes "
                           "show a name on one line"},
        {"bell\a", "the name \"bell[control character 0x07]\" holds a control character, which the project "
                   "tree and the panes cannot show"},
    };
    for (const auto& [name, why] : cases)
        EXPECT_EQ(why, WhyNameCannotBeShown(name)) << name;
}
