#include "toolbox/FitTextToColumns.h"

#include <algorithm>
#include <vector>

namespace
{
const std::string kEllipsis = "...";

// The byte offsets at which the characters of a line start, and its end.
std::vector<std::size_t> CharacterStarts(const std::string& line)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0u) != 0x80u)
            starts.push_back(i);
    starts.push_back(line.size());
    return starts;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n')
            lines.emplace_back();
        else if (text[i] == '\t')
            lines.back() += "    ";
        else
            lines.back() += text[i];
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "\r\n") + lines[i];
    return text;
}

std::string ShortenLine(const std::string& line, int columns)
{
    const std::vector<std::size_t> starts = CharacterStarts(line);
    const int length = static_cast<int>(starts.size()) - 1;
    if (length <= columns)
        return line;
    if (columns < static_cast<int>(kEllipsis.size()) + 1)
        return columns > 0 ? kEllipsis.substr(0, static_cast<std::size_t>(columns)) : std::string();
    const int room = columns - static_cast<int>(kEllipsis.size());
    // The last space within the room, when it keeps at least half of it.
    int cut = room;
    for (int k = room; k > room / 2; --k)
        if (line[starts[static_cast<std::size_t>(k)]] == ' ')
        {
            cut = k;
            break;
        }
    std::string kept = line.substr(0, starts[static_cast<std::size_t>(cut)]);
    while (!kept.empty() && kept.back() == ' ')
        kept.pop_back();
    return kept + kEllipsis;
}

// Breaks one line at spaces into lines of at most columns characters (runs of spaces inside a line, and
// the indentation of its start, are kept).
std::vector<std::string> WrapLine(const std::string& line, int columns)
{
    std::vector<std::string> lines;
    std::string current;
    int currentLength = 0;
    bool started = false; // a word, even an empty one between two spaces, is on the current line
    std::size_t i = 0;
    while (i <= line.size())
    {
        const std::size_t space = std::min(line.find(' ', i), line.size());
        const std::string word = line.substr(i, space - i);
        const int wordLength = static_cast<int>(CharacterStarts(word).size()) - 1;
        if (started && currentLength > 0 && currentLength + 1 + wordLength > columns)
        {
            lines.push_back(current);
            current.clear();
            currentLength = 0;
            started = false;
        }
        if (started)
        {
            current += ' ';
            ++currentLength;
        }
        current += word;
        currentLength += wordLength;
        started = true;
        i = space + 1;
    }
    lines.push_back(current);
    for (std::string& l : lines)
        l = ShortenLine(l, columns);
    return lines;
}

// Each line of the text with the lines WrapToColumns breaks it into.
std::vector<std::vector<std::string>> WrapLines(const std::string& text, int columns)
{
    const bool wraps = columns >= static_cast<int>(kEllipsis.size()) + 1;
    std::vector<std::vector<std::string>> wrapped;
    for (const std::string& line : SplitLines(text))
    {
        if (static_cast<int>(CharacterStarts(line).size()) - 1 <= columns)
            wrapped.push_back({line});
        else if (!wraps)
            wrapped.push_back({ShortenLine(line, columns)});
        else
            wrapped.push_back(WrapLine(line, columns));
    }
    return wrapped;
}

std::size_t CountLines(const std::vector<std::vector<std::string>>& wrapped)
{
    std::size_t count = 0;
    for (const std::vector<std::string>& parts : wrapped)
        count += parts.size();
    return count;
}
} // namespace

std::string ShortenToColumns(const std::string& text, int columns)
{
    std::vector<std::string> lines = SplitLines(text);
    for (std::string& line : lines)
        line = ShortenLine(line, columns);
    return JoinLines(lines);
}

std::string WrapToColumns(const std::string& text, int columns)
{
    std::vector<std::string> lines;
    for (std::vector<std::string>& parts : WrapLines(text, columns))
        for (std::string& part : parts)
            lines.push_back(std::move(part));
    return JoinLines(lines);
}

std::string WrapToRows(const std::string& text, int columns, int rows)
{
    if (rows <= 0)
        return {};
    const std::size_t room = static_cast<std::size_t>(rows);
    std::vector<std::vector<std::string>> wrapped = WrapLines(text, columns);
    while (CountLines(wrapped) > room && wrapped.size() > 1 && wrapped.back() == std::vector<std::string>{""})
        wrapped.pop_back();
    const bool cut = CountLines(wrapped) > room;
    // The rows in order, the last one left for the count of the lines not shown whole.
    std::vector<std::string> kept;
    std::size_t whole = 0;
    for (; whole < wrapped.size(); ++whole)
    {
        const std::vector<std::string>& parts = wrapped[whole];
        const std::size_t free = cut ? room - 1 - kept.size() : parts.size();
        const std::size_t taken = std::min(free, parts.size());
        kept.insert(kept.end(), parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(taken));
        if (taken < parts.size())
            break;
    }
    if (!cut)
        return JoinLines(kept);
    int more = 0;
    for (std::size_t i = whole; i < wrapped.size(); ++i)
        more += wrapped[i].front().empty() ? 0 : 1;
    // The count says how many whatever the width: the shorter form where the full one does not fit.
    const std::string count = std::to_string(more) + " more";
    const std::string full = "... and " + count;
    kept.push_back(ShortenLine(static_cast<int>(full.size()) <= columns ? full : "... " + count, columns));
    return JoinLines(kept);
}
