#include "toolbox/ValidUtf8.h"

#include <gtest/gtest.h>

TEST(ValidUtf8Test, KeepsValidTextAndMarksEveryBadByte)
{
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
