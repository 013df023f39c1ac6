/*
 * Turns the text of a spin-image file into sizes and values, and refuses text that does not fit
 * the mesh and image width exactly. The file is read whole, then its tokens are taken strictly in
 * order: three header numbers, the values, and a final look for leftovers. The first failed check
 * writes its reason and stops. The reasons are sentence fragments, ready for a caller to put the
 * path in front.
 */
#include "transfer/SpinImageFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace
{

// A fixed list does not depend on the locale and, unlike std::isspace, is defined for negative
// char values.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Walks the white-space separated tokens of a text.
class TokenReader
{
public:
    // The reader and its tokens only view the text, which must outlive them.
    explicit TokenReader(std::string_view text) : m_text(text) {}

    // The next token; empty at the end of the text.
    std::string_view Next()
    {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
            ++m_pos;
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]))
            ++m_pos;
        // At the end of the text start equals its size, for which substr gives an empty view and
        // does not throw.
        return m_text.substr(start, m_pos - start);
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

bool ParseUnsigned(std::string_view token, unsigned& value)
{
    // std::from_chars takes no leading plus, so one is removed: "+12" reads as 12, while "++12"
    // still fails.
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The whole token must be used up, so "12.5" and "7x" fail; a number too large for the type
    // fails through the error code.
    return !token.empty() && error == std::errc() && end == token.data() + token.size();
}

bool ParseFloat(std::string_view token, float& value)
{
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // std::from_chars accepts "inf" and "nan", so finiteness needs its own test.
    return !token.empty() && error == std::errc() && end == token.data() + token.size() &&
           std::isfinite(value);
}

bool ReadHeaderValue(TokenReader& reader, const char* name, unsigned& value, std::string& why)
{
    if (ParseUnsigned(reader.Next(), value))
        return true;
    why = std::string("the ") + name + " is missing or not a whole number";
    return false;
}

} // namespace

bool ParseSpinImageText(std::string_view text, unsigned expectedCount, unsigned width,
                        SpinImageFileContents& contents, std::string& why)
{
    TokenReader reader(text);
    SpinImageFileContents read;
    // The || chain runs left to right and stops at the first failure, which keeps the reads in
    // file order.
    if (!ReadHeaderValue(reader, "image count", read.count, why) ||
        !ReadHeaderValue(reader, "row count", read.rows, why) ||
        !ReadHeaderValue(reader, "column count", read.columns, why))
        return false;
    if (read.count != expectedCount)
    {
        why = "it holds " + std::to_string(read.count) + " images for a mesh of " +
              std::to_string(expectedCount) + " vertices";
        return false;
    }
    if (read.rows != width || read.columns != width)
    {
        why = "its images are " + std::to_string(read.rows) + " x " + std::to_string(read.columns) +
              ", not " + std::to_string(width) + " x " + std::to_string(width);
        return false;
    }
    // Every value takes at least one character and one separator (the last one none).
    const unsigned long long total = 1ull * read.count * read.rows * read.columns;
    // Bounds the allocation by the text's own length: "1 2 3" has five characters, and 5 / 2 + 1 =
    // 3 allows its three values. The header's characters count too, so a slightly short text can
    // pass here and then fail in the loop below.
    if (total > text.size() / 2 + 1)
    {
        why = "it is too short for " + std::to_string(total) + " values";
        return false;
    }
    read.values.resize(static_cast<std::size_t>(total));
    for (std::size_t i = 0; i < read.values.size(); ++i)
        if (!ParseFloat(reader.Next(), read.values[i]))
        {
            why = "value " + std::to_string(i + 1) + " is missing or not a finite number";
            return false;
        }
    // White space after the last value still yields an empty token and is accepted.
    if (!reader.Next().empty())
    {
        why = "it holds more than " + std::to_string(total) + " values";
        return false;
    }
    contents = std::move(read);
    return true;
}

bool ReadSpinImageFile(const std::string& path, unsigned expectedCount, unsigned width,
                       SpinImageFileContents& contents, std::string& why)
{
    // Binary mode keeps line ends as stored; IsSpace accepts the carriage return.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        why = "it cannot be opened";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
    {
        why = "it cannot be read";
        return false;
    }
    return ParseSpinImageText(text, expectedCount, width, contents, why);
}
