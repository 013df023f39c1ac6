/*
 * Runs pairs of C strings through EqualNoCase, with a prefix on either side, so that a comparison
 * stopping at the end of the shorter string fails.
 */
#include "toolbox/EqualNoCase.h"

#include <gtest/gtest.h>

TEST(EqualNoCaseTest, IgnoresLetterCaseButNotLength)
{
    const struct
    {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Skull", "sKULL", true},  {"", "", true},         {"skull", "skul", false}, {"skul", "skull", false},
        {"skull", "skulk", false}, {"a1_B", "A1_b", true}, {"", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.equal, EqualNoCase(c.a, c.b)) << '"' << c.a << "\" and \"" << c.b << '"';
}
