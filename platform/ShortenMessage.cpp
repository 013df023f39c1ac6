#include "platform/ShortenMessage.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr std::size_t kLinesKept = 5; // lines a shortened paragraph keeps
constexpr int kRowsOfALine = 3;       // rows a line may take before it is cut

std::size_t CharacterCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The byte offset of the character at index characters (the text's size past its end).
std::size_t ByteOffset(const std::string& text, std::size_t characters)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == characters)
            return i;
    return text.size();
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    return lines;
}

std::size_t Rows(const std::vector<std::string>& lines, std::size_t columns)
{
    std::size_t rows = 0;
    for (const std::string& line : lines)
        rows += std::max<std::size_t>(1, (CharacterCount(line) + columns - 1) / columns);
    return rows;
}

// The closer of an opening bracket; 0 for any other character.
char CloserOf(char c)
{
    return c == '(' ? ')' : c == '[' ? ']' : c == '{' ? '}' : 0;
}

// Follows the brackets and quotes of a line one byte at a time: which are open, innermost last (by their
// closers), and whether a quote is open. A quoted text is taken whole: brackets inside it do not count.
class CBracketTracker
{
public:
    void Take(char c)
    {
        if (c == '"')
        {
            if (InQuote())
                m_closers.pop_back();
            else
                m_closers.push_back('"');
        }
        else if (InQuote())
            return;
        else if (const char closer = CloserOf(c); closer != 0)
            m_closers.push_back(closer);
        else if (!m_closers.empty() && c == m_closers.back())
            m_closers.pop_back();
    }

    bool InQuote() const { return !m_closers.empty() && m_closers.back() == '"'; }
    std::size_t Depth() const { return m_closers.size(); }
    // What closes everything open, innermost first.
    std::string Closing() const { return std::string(m_closers.rbegin(), m_closers.rend()); }

private:
    std::string m_closers;
};

// The ", "-separated items that follow the ", " at offset (outside quotes and inner brackets): the list
// ends with the item after its " and ", at a ";" or ":", at the end of the line or, inGroup, of the bracket
// the ", " stands in; groupEnd - where it ends.
std::size_t ItemsAfter(const std::string& line, std::size_t offset, bool inGroup, std::size_t& groupEnd)
{
    CBracketTracker inner;
    std::size_t count = 0;
    bool lastItem = false;
    for (std::size_t i = offset; i < line.size(); ++i)
    {
        const char c = line[i];
        const bool top = inner.Depth() == 0;
        if (top && ((inGroup && (c == ')' || c == ']' || c == '}')) || c == ';' || c == ':' ||
                    (lastItem && (c == ' ' || c == ','))))
        {
            groupEnd = i;
            return count;
        }
        if (top && c == ',' && i + 1 < line.size() && line[i + 1] == ' ')
            ++count;
        else if (top && !lastItem && line.compare(i, 5, " and ") == 0 && line[i - 1] != ',')
        {
            ++count;
            lastItem = true;
            i += 4;
            continue;
        }
        inner.Take(c);
    }
    groupEnd = line.size();
    return count;
}

// A line longer than limit characters cut after its last ", " (else space) within the limit that stands
// outside quotes and is followed by two items or more, saying how many of its items are left out; brackets
// open at the cut are closed, and the rest of the line after the cut list is kept when it fits.
std::string CutLine(const std::string& line, std::size_t limit)
{
    if (CharacterCount(line) <= limit)
        return line;
    const std::size_t end = ByteOffset(line, limit - 30);
    std::size_t comma = std::string::npos, space = std::string::npos;
    std::string commaClosing, spaceClosing;
    CBracketTracker tracker;
    for (std::size_t i = 0; i < end; ++i)
    {
        const char c = line[i];
        if (!tracker.InQuote() && c == ',' && i > 0 && i + 1 < line.size() && line[i + 1] == ' ')
            comma = i, commaClosing = tracker.Closing();
        else if (!tracker.InQuote() && c == ' ')
            space = i, spaceClosing = tracker.Closing();
        tracker.Take(c);
    }
    std::size_t groupEnd = 0;
    const std::size_t items =
        comma != std::string::npos ? ItemsAfter(line, comma, !commaClosing.empty(), groupEnd) : 0;
    // A comma followed by one item is a clause of a sentence more often than a list: "and 1 more" would
    // read as a count of things that are not there.
    if (items >= 2)
    {
        const std::string cut =
            line.substr(0, comma + 1) + " and " + Platform::WithThousandsSeparators(items) + " more";
        const std::string rest = line.substr(groupEnd);
        if (CharacterCount(cut) + CharacterCount(rest) <= limit)
            return cut + rest;
        return cut + commaClosing + (rest.size() > commaClosing.size() ? " ..." : "");
    }
    if (space != std::string::npos && space > end / 2)
        return line.substr(0, space) + " ..." + spaceClosing;
    return line.substr(0, end) + " ..." + tracker.Closing();
}

// The leading tabs and spaces of line.
std::string IndentOf(const std::string& line)
{
    return line.substr(0, line.find_first_not_of(" \t"));
}

// Shortens the paragraph of most lines (more than kLinesKept + 1) to kLinesKept lines and an "and N more"
// line. Returns false when no paragraph is that long.
bool ShortenLongestParagraph(std::vector<std::string>& lines)
{
    std::size_t bestStart = 0;
    std::size_t bestSize = 0;
    for (std::size_t start = 0; start < lines.size();)
    {
        std::size_t end = start;
        while (end < lines.size() && !lines[end].empty())
            ++end;
        if (end - start > bestSize)
        {
            bestStart = start;
            bestSize = end - start;
        }
        start = end + 1;
    }
    if (bestSize <= kLinesKept + 1)
        return false;
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(bestStart + kLinesKept);
    const std::string more =
        IndentOf(*(first - 1)) + "and " + Platform::WithThousandsSeparators(bestSize - kLinesKept) + " more";
    lines.erase(first, lines.begin() + static_cast<std::ptrdiff_t>(bestStart + bestSize));
    lines.insert(first, more);
    return true;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k)
        text += (k == 0 ? "" : "\n") + lines[k];
    return text;
}

} // namespace

namespace Platform
{

std::string WithThousandsSeparators(std::size_t count)
{
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

CShortenedMessage ShortenMessage(const std::string& text, int columns, int rows)
{
    const std::size_t width = static_cast<std::size_t>(std::max(columns, 40));
    const std::size_t height = static_cast<std::size_t>(std::max(rows, 2));
    std::vector<std::string> lines = SplitLines(text);
    if (Rows(lines, width) <= height)
        return {text, false};
    for (std::string& line : lines)
        line = CutLine(line, width * kRowsOfALine);
    while (Rows(lines, width) > height && ShortenLongestParagraph(lines))
    {
    }
    if (Rows(lines, width) > height)
    {
        std::size_t kept = 0;
        for (std::size_t used = 0; kept < lines.size(); ++kept)
        {
            used += Rows({lines[kept]}, width);
            if (used > height - 1)
                break;
        }
        const std::size_t left = lines.size() - kept;
        lines.resize(kept);
        lines.push_back("and " + WithThousandsSeparators(left) + " more lines");
    }
    return {Join(lines), true};
}

} // namespace Platform
