#include "toolbox/FitTextToColumns.h"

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
    if (columns < static_cast<int>(kEllipsis.size()) + 1)
        return ShortenToColumns(text, columns);
    std::vector<std::string> wrapped;
    for (const std::string& line : SplitLines(text))
    {
        if (static_cast<int>(CharacterStarts(line).size()) - 1 <= columns)
        {
            wrapped.push_back(line);
            continue;
        }
        for (std::string& part : WrapLine(line, columns))
            wrapped.push_back(std::move(part));
    }
    return JoinLines(wrapped);
}
