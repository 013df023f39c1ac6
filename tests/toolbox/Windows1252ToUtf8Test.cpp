/*
 * Runs a table of byte strings through Utf8OrWindows1252 and compares the returned text and the
 * conversion flag with the expected ones.
 */
#include "toolbox/Windows1252ToUtf8.h"

#include <gtest/gtest.h>

// Windows-1252 bytes become the characters Windows shows for them; UTF-8 text is never read twice.
TEST(Windows1252ToUtf8Test, ReadsAnsiTextAndLeavesUtf8Alone)
{
    const struct
    {
        std::string text;
        std::string utf8;
        bool converted;
    } cases[] = {
        {"Sciurus_vulgaris", "Sciurus_vulgaris", false},
        {"Sciurus_vulgaris_\xE9t\xE9", "Sciurus_vulgaris_\xC3\xA9t\xC3\xA9", true},
        {"\x80 \x96 \x9F \xA0\xFF", "\xE2\x82\xAC \xE2\x80\x93 \xC5\xB8 \xC2\xA0\xC3\xBF", true},
        {"undefined \x81", "undefined \xEF\xBF\xBD", true},
        {"Sciurus_vulgaris_\xC3\xA9t\xC3\xA9", "Sciurus_vulgaris_\xC3\xA9t\xC3\xA9", false},
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected flag, so a call that never sets it fails the
        // second check.
        bool converted = !c.converted;
        EXPECT_EQ(c.utf8, Utf8OrWindows1252(c.text, converted)) << c.text;
        EXPECT_EQ(c.converted, converted) << c.text;
    }
}
