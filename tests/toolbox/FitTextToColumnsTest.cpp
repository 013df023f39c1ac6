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

// A report kept to the rows its box has: its first lines, the last row left for the count of the lines of
// the text not shown whole; text that fits comes back as WrapToColumns gives it.
TEST(FitTextToColumnsTest, RowsKeepTheFirstLinesAndCountTheRest)
{
    const std::string check = "Error(s) with specimen:\r\n\t1) Single points s0 and s1 are coincident\r\n"
                              "\t2) Single points s4 and s5 are coincident\r\n"
                              "\t3) Single points s8 and s9 are coincident\r\n\r\n";
    struct Case
    {
        int columns;
        int rows;
        std::string fitted;
    };
    const Case cases[] = {
        {80, 6, WrapToColumns(check, 80)},
        // Only the empty line at the end is dropped to fit.
        {80, 5,
         "Error(s) with specimen:\r\n    1) Single points s0 and s1 are coincident\r\n"
         "    2) Single points s4 and s5 are coincident\r\n    3) Single points s8 and s9 are "
         "coincident\r\n"},
        {80, 3, "Error(s) with specimen:\r\n    1) Single points s0 and s1 are coincident\r\n... and 2 more"},
        // A line wrapped over two rows and shown in part counts as left out.
        {30, 3, "Error(s) with specimen:\r\n    1) Single points s0 and s1\r\n... and 3 more"},
        {30, 4,
         "Error(s) with specimen:\r\n    1) Single points s0 and s1\r\nare coincident\r\n... and 2 more"},
        {16, 2, "Error(s) with\r\n... and 4 more"},
        {12, 2, "Error(s)\r\n... 4 more"},
        {80, 1, "... and 4 more"},
        {80, 0, ""},
        {80, -2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fitted, WrapToRows(check, c.columns, c.rows)) << c.columns << " x " << c.rows;
    EXPECT_EQ("", WrapToRows("", 20, 3));
}
