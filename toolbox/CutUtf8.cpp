#include "toolbox/CutUtf8.h"

namespace
{
bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

std::string CutUtf8(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // A character takes at most four bytes, so the cut moves back by at most three; text that is not
    // UTF-8 is cut at most three bytes short.
    std::size_t end = maxBytes;
    for (int step = 0; step < 3 && end > 0 && IsContinuationByte(text[end]); ++step)
        --end;
    return text.substr(0, end);
}
