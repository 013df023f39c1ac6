/*
 * Checks generated GUIDs by the pattern of their text and by their distinctness, and the text's
 * byte order on fixed bytes.
 */
#include "platform/Guid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

TEST(CGuidTest, TextFormIsVersionFourWithTheStandardVariant)
{
    // The digits 8 to b are those whose top two bits are 10.
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    for (int i = 0; i < 100; ++i)
    {
        std::string text = Platform::NewGuid().ToString();
        EXPECT_TRUE(std::regex_match(text, form)) << text;
    }
}

TEST(CGuidTest, NewGuidsDiffer)
{
    std::set<std::string> seen;
    for (int i = 0; i < 10000; ++i)
        seen.insert(Platform::NewGuid().ToString());
    EXPECT_EQ(10000u, seen.size());
}

TEST(CGuidTest, TextFollowsByteOrder)
{
    Platform::CGuid guid;
    // Byte i prints its own hex digit twice: 10 gives 170, "aa"; 15 gives 255, which still fits.
    for (int i = 0; i < 16; ++i)
        guid.bytes[i] = static_cast<std::uint8_t>(i * 17);
    EXPECT_EQ("00112233-4455-6677-8899-aabbccddeeff", guid.ToString());
}
