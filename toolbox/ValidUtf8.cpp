/*
 * Checks and repairs UTF-8 by decoding text to characters and encoding them again with AppendUtf8.
 * Pure ASCII text skips the decoding.
 */
#include "toolbox/ValidUtf8.h"

#include "toolbox/DecodeUtf8.h"

namespace
{
bool IsAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
} // namespace

void AppendUtf8(char32_t c, std::string& text)
{
    if (c < 0x80)
        text += static_cast<char>(c);
    else if (c < 0x800)
    {
        // Six low bits go to the last byte, the rest to the lead byte: U+00E9 becomes C3 A9.
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsValidUtf8(std::string_view text)
{
    if (IsAscii(text))
        return true;
    // A mark may stand for a bad byte or be in the text itself. Encoding again tells them apart: a
    // genuine EF BF BD comes back the same, a bad byte does not.
    for (const char32_t c : DecodeUtf8(text))
        if (c == kReplacementCharacter)
            return ValidUtf8(text) == text;
    return true;
}

std::string ValidUtf8(std::string_view text)
{
    if (IsAscii(text))
        return std::string(text);
    std::string valid;
    valid.reserve(text.size());
    for (const char32_t c : DecodeUtf8(text))
        AppendUtf8(c, valid);
    return valid;
}
