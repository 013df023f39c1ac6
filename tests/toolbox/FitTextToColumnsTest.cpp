#include "toolbox/FitTextToColumns.h"

#include <gtest/gtest.h>

TEST(FitTextToColumnsTest, ShortenedLinesEndInAnEllipsisAtAWord)
{
    const struct
    {
        const char* name;
        std::string text;
        int columns;
        std::string shortened;
    } cases[] = {
        {"fits", "Retrodeformation (single axis)", 30, "Retrodeformation (single axis)"},
        {"cut at the word", "Retrodeformation (single axis)", 27, "Retrodeformation (single..."},
        {"no word in reach", "Retrodeformation", 10, "Retrode..."},
        {"each line alone", "A to B\r\nRetrodeformation (single axis)", 20, "A to B\r\nRetrodeformation..."},
        {"letters count once",
         "Sch\xC3\xA4"
         "del \xCE\xB1 2 und mehr",
         12,
         "Sch\xC3\xA4"
         "del \xCE\xB1..."},
        {"tiny", "Retrodeformation", 2, ".."},
        {"none", "Retrodeformation", 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shortened, ShortenToColumns(c.text, c.columns));
    }
}

TEST(FitTextToColumnsTest, WrappedLinesBreakAtSpacesAndKeepEveryWord)
{
    const std::string warning = "There are 10 \"untouched\" primitives in this specimen.";
    EXPECT_EQ("There are 10\r\n\"untouched\"\r\nprimitives in\r\nthis specimen.", WrapToColumns(warning, 14));
    EXPECT_EQ(warning, WrapToColumns(warning, 80));
    // The specimen check's report: a tab is the four columns the overlay moves by.
    EXPECT_EQ(
        "Warning(s) for\r\nspecimen:\r\n    1) There are 10\r\n\"untouched\"\r\nprimitives\r\n",
        WrapToColumns("Warning(s) for specimen:\r\n\t1) There are 10 \"untouched\" primitives\r\n", 19));
    // A word longer than the width says so; lines that fit stay as they are.
    EXPECT_EQ("ok\r\nAn\r\nextraordi...\r\nword", WrapToColumns("ok\nAn extraordinarily word", 12));
}
