#include "toolbox/CutUtf8.h"

#include <gtest/gtest.h>

// A cut never ends inside a character: it moves back to the character's first byte.
TEST(CutUtf8Test, CutsAtCharacterBoundaries)
{
    const std::string e = "\xC3\xA9";            // two bytes
    const std::string euro = "\xE2\x82\xAC";     // three bytes
    const std::string clef = "\xF0\x9D\x84\x9E"; // four bytes
    const struct
    {
        std::string text;
        std::size_t max;
        std::string cut;
    } cases[] = {
        {"skull", 99, "skull"},
        {"skull", 5, "skull"},
        {"skull", 3, "sku"},
        {"a" + e + e, 2, "a"},
        {"a" + e + e, 3, "a" + e},
        {"a" + euro, 3, "a"},
        {"a" + clef, 4, "a"},
        {"a" + clef + "b", 5, "a" + clef},
        {e, 0, ""},
        // Bytes that are not UTF-8 cost at most three bytes of the cut.
        {"\x80\x80\x80\x80\x80", 4, "\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.cut, CutUtf8(c.text, c.max)) << c.text << " at " << c.max;

    std::string name;
    for (int i = 0; i < 60; ++i)
        name += e;
    ASSERT_EQ(120u, name.size());
    const std::string cut = CutUtf8(name, 99);
    EXPECT_EQ(98u, cut.size());
    EXPECT_EQ(name.substr(0, 98), cut);
}
