/*
 * Turns bytes of unknown encoding into UTF-8: the text is kept when it validates as UTF-8, else it
 * is mapped byte by byte, with a table covering only 0x80 to 0x9F.
 */
#include "toolbox/Windows1252ToUtf8.h"

#include "toolbox/ValidUtf8.h"

#include <array>

namespace
{
// The characters of the bytes 0x80..0x9F; U+FFFD for the undefined ones.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
} // namespace

std::string Windows1252ToUtf8(std::string_view text)
{
    std::string utf8;
    utf8.reserve(text.size() + text.size() / 2);
    for (const char byte : text)
    {
        // Where char is signed, 0x80 and up would be negative and miss the range test below.
        const auto code = static_cast<unsigned char>(byte);
        // Byte 0x80 takes entry 0, U+20AC; 0xE9 is its own code, U+00E9.
        AppendUtf8(code >= 0x80 && code < 0xA0 ? kHighControls[code - 0x80] : char32_t(code), utf8);
    }
    return utf8;
}

std::string Utf8OrWindows1252(std::string_view text, bool& converted)
{
    converted = !IsValidUtf8(text);
    return converted ? Windows1252ToUtf8(text) : std::string(text);
}
