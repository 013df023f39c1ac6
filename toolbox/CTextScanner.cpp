/*
 * Walks a text buffer line by line, splits each line into blank-separated tokens and counts lines
 * for messages. Callers advance with NextLine or NextNonBlankLine, then hand tokens to the static
 * helpers, which keep no state and judge a token as a whole.
 */
#include "toolbox/CTextScanner.h"

#include <charconv>
#include <cstring>

namespace Toolbox
{

namespace
{

// Counting '\r' as blank makes lines ending in CR LF split like those ending in LF.
inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

inline char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Starts one below firstLine because NextLine increments before the line is used.
CTextScanner::CTextScanner(const char* data, std::size_t size, std::size_t firstLine)
    : m_data(data), m_size(size), m_lineNumber(firstLine - 1)
{
}

bool CTextScanner::NextLine()
{
    // Cleared before the end test, so no tokens of the last line linger after a false return.
    m_tokens.clear();
    if (m_offset >= m_size)
        return false;
    const char* begin = m_data + m_offset;
    const std::size_t left = m_size - m_offset;
    const void* found = std::memchr(begin, '\n', left);
    const std::size_t length =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - begin) : left;
    // Steps over the newline if there is one. "a\n" is thus one line, and "a\n\nb" is three, the
    // second without tokens.
    m_offset += length + (found ? 1 : 0);
    ++m_lineNumber;

    std::size_t i = 0;
    while (i < length)
    {
        while (i < length && IsBlank(begin[i]))
            ++i;
        const std::size_t start = i;
        while (i < length && !IsBlank(begin[i]))
            ++i;
        // Trailing blanks end the scan with i equal to start, which must not add an empty token.
        if (i > start)
            m_tokens.emplace_back(begin + start, i - start);
    }
    return true;
}

bool CTextScanner::NextNonBlankLine()
{
    while (NextLine())
    {
        if (!m_tokens.empty())
            return true;
    }
    return false;
}

bool CTextScanner::ParseDouble(std::string_view token, double& value)
{
    const char* first = token.data();
    const char* last = first + token.size();
    // std::from_chars does not accept a leading plus sign.
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    // Requiring the parse to reach last rejects "1.5x". Out-of-range numbers fail too, but "inf"
    // and "nan" parse, so finiteness is the caller's to check.
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    return result.ec == std::errc() && result.ptr == last;
}

bool CTextScanner::ParseInteger(std::string_view token, long long& value)
{
    const char* first = token.data();
    const char* last = first + token.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    const auto result = std::from_chars(first, last, value, 10);
    return result.ec == std::errc() && result.ptr == last;
}

bool CTextScanner::EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// A token of 50 characters comes out as its first 40 plus "...", in quotes.
std::string CTextScanner::Quote(std::string_view token)
{
    constexpr std::size_t kLongest = 40;
    std::string text = "'";
    if (token.size() > kLongest)
    {
        text.append(token.substr(0, kLongest));
        text += "...";
    }
    else
    {
        text.append(token);
    }
    // Keep control and binary bytes out of messages.
    for (char& c : text)
    {
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            c = '?';
    }
    return text + "'";
}

} // namespace Toolbox
