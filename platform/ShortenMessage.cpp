#include "platform/ShortenMessage.h"

#include <algorithm>
#include <numeric>
#include <cctype>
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
// sentencesCut: set when the end of a sentence, or sentences, of the line were left out (not items of a
// list).
std::string CutLine(const std::string& line, std::size_t limit, bool& sentencesCut)
{
    sentencesCut = false;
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
    // A line of no list that takes at most a row more is kept whole and wraps: a long name is not cut.
    if (CharacterCount(line) <= limit + limit / kRowsOfALine)
        return line;
    // Sentences are kept whole: the line ends with the last one that fits, or with its first sentence
    // where that takes at most a row more.
    if (const std::size_t sentences = SentencesEnd(line, limit - 4, limit + limit / kRowsOfALine - 4);
        sentences > 0)
    {
        sentencesCut = sentences < line.size();
        return sentencesCut ? line.substr(0, sentences) + " ..." : line;
    }
    sentencesCut = true;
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
// line; stands[k] is how many lines of the text lines[k] stands for (N for that line). Returns false when no
// paragraph is that long.
bool ShortenLongestParagraph(std::vector<std::string>& lines, std::vector<std::size_t>& stands)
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
    const auto firstStand = stands.begin() + static_cast<std::ptrdiff_t>(bestStart + kLinesKept);
    stands.erase(firstStand, stands.begin() + static_cast<std::ptrdiff_t>(bestStart + bestSize));
    stands.insert(firstStand, bestSize - kLinesKept);
    return true;
}

// Whether sentence refers back to something said before it ("Pane C shows one of them", "It comes near
// ..."): a word that stands for what an earlier sentence named opens it, among its first few words. One
// further on mostly stands for a name of its own sentence ("The pairs ... : they lie in one plane").
bool RefersBack(const std::string& sentence)
{
    constexpr int kOpeningWords = 6;
    static const char* const kReferring[] = {"it", "they", "them", "these", "those", "such"};
    std::string word;
    int words = 0;
    for (std::size_t i = 0; i <= sentence.size() && words < kOpeningWords; ++i)
    {
        const char c = i < sentence.size() ? sentence[i] : ' ';
        if (std::isalpha(static_cast<unsigned char>(c)))
        {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        if (word.empty())
            continue;
        for (const char* referring : kReferring)
            if (word == referring)
                return true;
        word.clear();
        ++words;
    }
    return false;
}

// line without its leading sentences that refer back to what was cut before it (RefersBack); empty when
// every sentence does. A line that is no sentence (no sentence's end) stays.
std::string DropSentencesReferringBack(const std::string& line)
{
    std::size_t start = line.find_first_not_of(" \t");
    CBracketTracker tracker;
    for (std::size_t i = start; start != std::string::npos && i < line.size(); ++i)
    {
        if (tracker.Depth() == 0 && EndsASentence(line, i))
        {
            if (line[i] == '?' || !RefersBack(line.substr(start, i + 1 - start)))
                break;
            start = line.find_first_not_of(' ', i + 1);
        }
        tracker.Take(line[i]);
    }
    // What is left of a cut line after its sentences went is its mark of the cut alone.
    if (start == std::string::npos || line.compare(start, 3, "...") == 0)
        return {};
    return line.substr(start);
}

// After a line that was cut (cut[k]), the leading sentences of the next paragraph that refer back go too:
// "Pane C shows one of them" would name nothing left in view. A paragraph left empty goes with its empty
// line.
void DropDanglingReferences(std::vector<std::string>& lines, std::vector<bool> cut)
{
    for (std::size_t k = 0; k + 1 < lines.size(); ++k)
    {
        if (!cut[k])
            continue;
        std::size_t next = k + 1;
        while (next < lines.size() && lines[next].empty())
            ++next;
        // The closing paragraph (a question, the figures) stays whole.
        if (next == lines.size() || std::find(lines.begin() + static_cast<std::ptrdiff_t>(next), lines.end(),
                                              std::string()) == lines.end())
            return;
        const std::string kept = DropSentencesReferringBack(lines[next]);
        if (kept == lines[next])
            continue;
        if (!kept.empty())
        {
            lines[next] = kept;
            continue;
        }
        // The next paragraph went whole: the one after it is looked at as following the cut.
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k + 1),
                    lines.begin() + static_cast<std::ptrdiff_t>(next + 1));
        cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(k + 1),
                  cut.begin() + static_cast<std::ptrdiff_t>(next + 1));
        --k;
    }
}

// Keeps the text's first rows and its last paragraph (its closing words: the question, the figures) within
// height rows, with a line "and N more lines" between them (N counts the lines of the text left out, an
// "and N more" line for its N: stands); where the last paragraph takes more than half of the rows, only the
// first rows are kept.
void KeepFirstRowsAndClosingWords(std::vector<std::string>& lines, const std::vector<std::size_t>& stands,
                                  std::size_t width, std::size_t height)
{
    std::size_t closing = lines.size();
    while (closing > 0 && !lines[closing - 1].empty())
        --closing;
    const std::vector<std::string> last(lines.begin() + static_cast<std::ptrdiff_t>(closing), lines.end());
    const bool keepLast = closing > 0 && Rows(last, width) <= height / 2;
    const std::size_t room = height - 1 - (keepLast ? Rows(last, width) + 1 : 0);
    std::size_t kept = 0;
    for (std::size_t used = 0; kept < (keepLast ? closing : lines.size()); ++kept)
    {
        used += Rows({lines[kept]}, width);
        if (used > room)
            break;
    }
    while (kept > 0 && lines[kept - 1].empty())
        --kept;
    const auto leftFrom = stands.begin() + static_cast<std::ptrdiff_t>(kept);
    const std::size_t left = std::accumulate(
        leftFrom, stands.begin() + static_cast<std::ptrdiff_t>(keepLast ? closing - 1 : lines.size()),
        std::size_t{0});
    lines.resize(kept);
    lines.push_back("and " + Platform::WithThousandsSeparators(left) + " more lines");
    if (keepLast)
    {
        lines.emplace_back();
        lines.insert(lines.end(), last.begin(), last.end());
    }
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
    std::vector<bool> cut(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k)
    {
        bool sentencesCut = false;
        lines[k] = CutLine(lines[k], width * kRowsOfALine, sentencesCut);
        cut[k] = sentencesCut;
    }
    DropDanglingReferences(lines, cut);
    std::vector<std::size_t> stands(lines.size(), 1);
    while (Rows(lines, width) > height && ShortenLongestParagraph(lines, stands))
    {
    }
    if (Rows(lines, width) > height)
        KeepFirstRowsAndClosingWords(lines, stands, width, height);
    return {Join(lines), true};
}

} // namespace Platform
