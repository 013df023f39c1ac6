#include "platform/ShortenMessage.h"

#include <algorithm>
#include <string>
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

// A list names things: each item holds at most this many words outside quotes and brackets. A sentence's
// clauses between commas are longer, or open with a word that joins a clause (OpensAClause).
constexpr int kMostWordsOfAName = 6;

// Whether the item that starts at offset (its first word) opens with a word that joins a clause to a
// sentence ("or leave them out"), as no name of a list does.
bool OpensAClause(const std::string& line, std::size_t offset)
{
    static const char* const kJoiners[] = {"or",    "but",   "so",      "then",   "which", "where",
                                           "while", "since", "because", "unless", "if",    "yet"};
    for (const char* joiner : kJoiners)
    {
        const std::size_t size = std::char_traits<char>::length(joiner);
        if (line.compare(offset, size, joiner) == 0 &&
            (offset + size == line.size() || line[offset + size] == ' '))
            return true;
    }
    return false;
}

// Whether line has a sentence's end at offset: a ".", "?" or "!" followed by a space or the line's end.
bool EndsASentence(const std::string& line, std::size_t offset)
{
    const char c = line[offset];
    return (c == '.' || c == '?' || c == '!') && (offset + 1 == line.size() || line[offset + 1] == ' ');
}

// The ", "-separated items that follow the ", " at offset (outside quotes and inner brackets): the list
// ends with the item after its " and " (of as many words as the item before it), at a ";", ":" or a
// sentence's end, at the end of the line or, inGroup, of the bracket the ", " stands in; groupEnd - where
// it ends. 0 where the items are a sentence's clauses rather than names: an item of more than
// kMostWordsOfAName words, or one that opens a clause (OpensAClause).
std::size_t ItemsAfter(const std::string& line, std::size_t offset, bool inGroup, std::size_t& groupEnd)
{
    CBracketTracker inner;
    std::size_t count = 0;
    bool lastItem = false;
    bool names = !OpensAClause(line, offset + 2);
    int words = 0;     // spaces outside quotes and brackets in the item so far
    int lastWords = 0; // the spaces of the item before " and ": the last item takes as many
    const auto closeItem = [&names, &words]()
    {
        names = names && words < kMostWordsOfAName;
        words = 0;
    };
    for (std::size_t i = offset; i < line.size(); ++i)
    {
        const char c = line[i];
        const bool top = inner.Depth() == 0;
        if (top && ((inGroup && (c == ')' || c == ']' || c == '}')) || c == ';' || c == ':' ||
                    EndsASentence(line, i) || (lastItem && (c == ',' || (c == ' ' && words == lastWords)))))
        {
            groupEnd = i;
            closeItem();
            return names ? count : 0;
        }
        if (top && c == ',' && i + 1 < line.size() && line[i + 1] == ' ')
        {
            closeItem();
            names = names && !OpensAClause(line, i + 2);
            ++count;
        }
        else if (top && !lastItem && line.compare(i, 5, " and ") == 0 && line[i - 1] != ',')
        {
            lastWords = words;
            closeItem();
            ++count;
            lastItem = true;
            i += 4;
            continue;
        }
        else if (top && c == ' ' && line[i - 1] != ',')
            ++words;
        inner.Take(c);
    }
    groupEnd = line.size();
    closeItem();
    return names ? count : 0;
}

// Just past the last sentence's end (EndsASentence, outside quotes and brackets) among the first limit
// characters of line, or past the first sentence's end where that lies within longest characters; 0 when
// neither.
std::size_t SentencesEnd(const std::string& line, std::size_t limit, std::size_t longest)
{
    const std::size_t end = ByteOffset(line, longest);
    const std::size_t within = ByteOffset(line, limit);
    std::size_t last = 0;
    CBracketTracker tracker;
    for (std::size_t i = 0; i < end && (last == 0 || i < within); ++i)
    {
        if (tracker.Depth() == 0 && EndsASentence(line, i))
            last = i + 1;
        tracker.Take(line[i]);
    }
    return last;
}

// A line longer than limit characters cut after its last ", " within the limit that stands outside quotes
// and is followed by two names or more (ItemsAfter), saying how many of its items are left out; brackets
// open at the cut are closed, and the rest of the line after the cut list is kept when it fits. A line
// without such a list keeps its whole sentences that fit (SentencesEnd), else is cut at a space.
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
    // Sentences are kept whole: the line ends with the last one that fits, or with its first sentence
    // where that takes at most a row more.
    if (const std::size_t sentences = SentencesEnd(line, limit - 4, limit + limit / kRowsOfALine - 4);
        sentences > 0)
        return sentences < line.size() ? line.substr(0, sentences) + " ..." : line;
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
