/*
 * Checks the order in which CompareNames puts names, through the sign of its result. One list is
 * sorted as a whole to show digit runs ordered by value among ordinary text, and single pairs then
 * fix the handling of letter case, empty names and names that are nearly the same.
 */
#include "toolbox/CompareNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(CompareNamesTest, NumbersCompareByValue)
{
    // The last number is too large for a signed 64-bit integer, so digit runs must be compared
    // without overflowing.
    std::vector<std::string> names = {"crania 10", "crania 2",
                                      "crania 1",  "crania 11",
                                      "crania 9",  "crania",
                                      "Crania 3",  "crania 02",
                                      "crania 2b", "AMNH.1001",
                                      "AMNH.999",  "a",
                                      "b",         "crania 100000000000000000000"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareNames(a, b) < 0; });
    // "crania 02" and "crania 2" have equal value, so a tie-break decides, and "Crania 3" falls
    // between 2 and 9 despite its capital.
    const std::vector<std::string> expected = {"a",         "AMNH.999",
                                               "AMNH.1001", "b",
                                               "crania",    "crania 1",
                                               "crania 02", "crania 2",
                                               "crania 2b", "Crania 3",
                                               "crania 9",  "crania 10",
                                               "crania 11", "crania 100000000000000000000"};
    EXPECT_EQ(expected, names);
    EXPECT_EQ(0, CompareNames("skull 7", "skull 7"));
    EXPECT_NE(0, CompareNames("skull 07", "skull 7")) << "only the same name compares equal";
    EXPECT_LT(CompareNames("", "a"), 0);
    EXPECT_GT(CompareNames("a", ""), 0);
}

// Letter case does not decide the order, only which of two names that differ by it alone comes first.
TEST(CompareNamesTest, CaseDoesNotDecideTheOrder)
{
    // Plain byte order would put 'M' (77) before 'b' (98).
    EXPECT_LT(CompareNames("bunnyc", "Model1"), 0);
    EXPECT_LT(CompareNames("Skull 2", "skull 10"), 0);
    EXPECT_LT(CompareNames("Skull", "skull"), 0);
    EXPECT_GT(CompareNames("skull", "Skull"), 0);
    EXPECT_LT(CompareNames("_x", "a"), 0) << "'_' sorts before letters of either case";
}
