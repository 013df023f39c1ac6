/*
 * Tests repairing text to valid UTF-8 and telling whether it is valid already, with tables of
 * inputs and expected answers.
 */
#include "toolbox/ValidUtf8.h"

#include <gtest/gtest.h>

TEST(ValidUtf8Test, KeepsValidTextAndMarksEveryBadByte)
{
    // The bytes of U+FFFD. Each bad byte gets its own mark, so FF FE becomes two.
    const std::string mark = "\xEF\xBF\xBD";
    const struct
    {
        std::string text;
        std::string valid;
    } cases[] = {
        {"", ""},
        {"Op 1", "Op 1"},
        {"Sch\xC3\xA4"
         "del \xF0\x9F\x99\x82",
         "Sch\xC3\xA4"
         "del \xF0\x9F\x99\x82"},
        {"Sch\xE4"
         "del",
         "Sch" + mark + "del"},
        {"\xFF\xFE", mark + mark},
        {"a\xC3", "a" + mark},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, ValidUtf8(c.text)) << c.text;
}

TEST(ValidUtf8Test, TellsValidTextFromBytesInAnotherEncoding)
{
    // C3 alone lacks its second byte, and C0 AF spells a slash in two bytes where UTF-8 allows
    // only one.
    const struct
    {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"Sciurus_vulgaris", true},
        {"Sciurus_vulgaris_\xC3\xA9t\xC3\xA9", true},
        {"mark \xEF\xBF\xBD", true},
        {"Sciurus_vulgaris_\xE9t\xE9", false},
        {"cut \xC3", false},
        {"overlong \xC0\xAF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, IsValidUtf8(c.text)) << c.text;
}
