/*
 * Checks DecodeUtf8 against a table of byte strings and the characters expected from them, where a
 * malformed sequence yields one replacement character for each of its bytes.
 */
#include "toolbox/DecodeUtf8.h"

#include <gtest/gtest.h>

TEST(DecodeUtf8Test, ReadsEveryCharacterAndMarksEveryBadByte)
{
    struct CCase
    {
        const char* name;
        std::string text;
        std::u32string characters;
    };
    const char32_t r = kReplacementCharacter;
    // Some literals are split because a hex escape takes in every hex digit after it: "\x80b"
    // would be one escape. In "lead without continuation" the z is kept, so decoding resumes right
    // after the bad bytes.
    const std::vector<CCase> cases = {
        {"ascii", "s4_x", U"s4_x"},
        {"latin, greek, han",
         "Sch\xC3\xA4"
         "del \xCE\xB1 \xE4\xB8\xAD",
         U"Schädel α 中"},
        {"four bytes", "\xF0\x9F\x99\x82", U"\U0001F642"},
        {"stray continuation",
         "a\x80"
         "b",
         {U'a', r, U'b'}},
        {"cut short at the end", "a\xC3", {U'a', r}},
        {"lead without continuation", "\xE4\xB8z", {r, r, U'z'}},
        {"overlong slash", "\xC0\xAF", {r, r}},
        {"overlong three bytes", "\xE0\x80\xAF", {r, r, r}},
        {"surrogate", "\xED\xA0\x80", {r, r, r}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {r, r, r, r}},
        {"latin-1 byte",
         "Sch\xE4"
         "del",
         {U'S', U'c', U'h', r, U'd', U'e', U'l'}},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.characters, DecodeUtf8(c.text));
    }
}
