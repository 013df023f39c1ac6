#include "toolbox/DecodeUtf8.h"

namespace
{
// The length of the sequence that lead byte starts, and its payload bits; 0 for a byte that starts none.
int SequenceLength(unsigned char lead, char32_t& code)
{
    if (lead < 0x80)
    {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        code = lead & 0x1Fu;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF)
    {
        code = lead & 0x0Fu;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4)
    {
        code = lead & 0x07u;
        return 4;
    }
    return 0;
}

// The smallest code that needs a sequence of the given length (shorter forms of it are overlong).
char32_t SmallestCode(int length)
{
    return length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
}
} // namespace

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string characters;
    characters.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
    {
        char32_t code = 0;
        const int length = SequenceLength(static_cast<unsigned char>(text[i]), code);
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k)
        {
            const auto byte = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (byte & 0xC0u) == 0x80u;
            code = (code << 6) | (byte & 0x3Fu);
        }
        if (valid && length > 1)
            valid = code >= SmallestCode(length) && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        characters += valid ? code : kReplacementCharacter;
        i += valid ? static_cast<std::size_t>(length) : 1;
    }
    return characters;
}
