#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Toolbox
{

// Walks the lines of a text held in memory and splits each into tokens at runs of blanks, tabs, CR,
// vertical tabs and form feeds. Lines end at LF; a CR before the LF belongs to no token. The text is not
// copied: the tokens point into it and stay valid as long as the text does.
class CTextScanner
{
public:
    // In: data, size - the text (need not be terminated); line numbers count from firstLine.
    CTextScanner(const char* data, std::size_t size, std::size_t firstLine = 1);

    // Moves to the next line and tokenises it. False at the end of the text (the current line is then
    // empty). A final line without LF counts as a line.
    bool NextLine();

    // Moves to the next line that holds a token; false at the end of the text.
    bool NextNonBlankLine();

    // The 1-based number of the current line (0 before the first NextLine).
    std::size_t GetLineNumber() const { return m_lineNumber; }
    // The tokens of the current line.
    const std::vector<std::string_view>& GetTokens() const { return m_tokens; }
    // Offset of the first byte after the current line (after its LF).
    std::size_t GetOffset() const { return m_offset; }
    bool IsAtEnd() const { return m_offset >= m_size; }

    // Parses a whole token as a number in C notation ("1", "-2.5e3", "+4", "nan", "inf"); false when the
    // token holds anything else. Does not depend on the locale.
    static bool ParseDouble(std::string_view token, double& value);
    // Parses a whole token as a decimal integer with an optional sign; false for anything else or when
    // the value leaves the range of long long.
    static bool ParseInteger(std::string_view token, long long& value);
    // True when a and b are equal without regard to ASCII case.
    static bool EqualsNoCase(std::string_view a, std::string_view b);
    // The token shortened to at most 40 characters, for messages.
    static std::string Quote(std::string_view token);

private:
    const char* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
    std::size_t m_lineNumber;
    std::vector<std::string_view> m_tokens;
};

} // namespace Toolbox
