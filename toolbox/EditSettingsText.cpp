#include "toolbox/EditSettingsText.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace
{

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A group or key name as the reader takes it: lower case, a backslash taking the next character as it is
// ("Recent\ File\ List" is "recent file list").
std::string NameOf(const std::string& text)
{
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        name += text[i];
    }
    return Lower(name);
}

// What a line of a settings file is: a group header (its path), an entry (its key) or neither (a comment,
// a blank line, a line the reader skips).
struct CLine
{
    std::string text; // without its line end
    bool hasEnd = true;
    std::optional<std::string> header; // lower case
    std::optional<std::string> key;    // lower case
};

CLine Classify(const std::string& text, bool hasEnd)
{
    CLine line{text, hasEnd, std::nullopt, std::nullopt};
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';')
        return line;
    if (trimmed[0] == '[')
    {
        const std::size_t close = trimmed.rfind(']');
        if (close != std::string::npos)
            line.header = NameOf(trimmed.substr(1, close - 1));
        return line;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals != std::string::npos && equals > 0)
        line.key = NameOf(Trim(trimmed.substr(0, equals)));
    return line;
}

std::vector<CLine> SplitLines(const std::string& text)
{
    std::vector<CLine> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            lines.push_back(Classify(text.substr(start), false));
            break;
        }
        lines.push_back(Classify(text.substr(start, end - start), true));
        start = end + 1;
    }
    return lines;
}

// An entry of a changes or removals text: its group (lower case), its key (lower case), its line as
// written, and its group's header line as written.
struct CEntry
{
    std::string group;
    std::string key;
    std::string line;
    std::string headerLine;
};

std::vector<CEntry> Entries(const std::string& text)
{
    std::vector<CEntry> entries;
    std::string group;
    std::string headerLine;
    for (const CLine& line : SplitLines(text))
    {
        if (line.header)
        {
            group = *line.header;
            headerLine = Trim(line.text);
        }
        else if (line.key)
        {
            entries.push_back({group, *line.key, Trim(line.text), headerLine});
        }
    }
    return entries;
}

// The group each line lies in ("" before the first header).
std::vector<std::string> GroupsOf(const std::vector<CLine>& lines)
{
    std::vector<std::string> groups;
    std::string group;
    for (const CLine& line : lines)
    {
        if (line.header)
            group = *line.header;
        groups.push_back(group);
    }
    return groups;
}

// Where a new entry of group goes: after the last entry (or the header) of the group's last section; for
// entries of no group, after the last of them or else before the first header; npos for a group the text
// lacks.
std::size_t InsertionPoint(const std::vector<CLine>& lines, const std::string& group)
{
    const std::vector<std::string> groups = GroupsOf(lines);
    std::size_t after = std::string::npos;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (groups[i] != group)
            continue;
        if ((lines[i].header && *lines[i].header == group) || lines[i].key)
            after = i + 1;
    }
    if (after != std::string::npos || !group.empty())
        return after;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].header)
            return i;
    return lines.size();
}

void Insert(std::vector<CLine>& lines, std::size_t at, const std::string& text)
{
    if (at > 0 && !lines[at - 1].hasEnd)
        lines[at - 1].hasEnd = true;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Classify(text, true));
}

// Leaves out every entry line that a later line of the same group and key overrides.
std::vector<CLine> WithoutOverriddenEntries(const std::vector<CLine>& lines)
{
    const std::vector<std::string> groups = GroupsOf(lines);
    std::vector<CLine> kept;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        bool overridden = false;
        for (std::size_t j = i + 1; j < lines.size() && lines[i].key && !overridden; ++j)
            overridden = lines[j].key && *lines[j].key == *lines[i].key && groups[j] == groups[i];
        if (!overridden)
            kept.push_back(lines[i]);
    }
    return kept;
}

} // namespace

std::string EditSettingsText(const std::string& text, const std::string& changes, const std::string& removals)
{
    std::vector<CLine> lines = WithoutOverriddenEntries(SplitLines(text));
    for (const CEntry& removal : Entries(removals))
    {
        const std::vector<std::string> groups = GroupsOf(lines);
        std::vector<CLine> kept;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!(lines[i].key && *lines[i].key == removal.key && groups[i] == removal.group))
                kept.push_back(lines[i]);
        lines = std::move(kept);
    }
    for (const CEntry& change : Entries(changes))
    {
        const std::vector<std::string> groups = GroupsOf(lines);
        bool found = false;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i].key && *lines[i].key == change.key && groups[i] == change.group)
            {
                // The line keeps its own line end (a file written elsewhere may end lines with CR LF).
                const bool carriageReturn = !lines[i].text.empty() && lines[i].text.back() == '\r';
                lines[i].text = change.line + (carriageReturn ? "\r" : "");
                found = true;
            }
        }
        if (found)
            continue;
        const std::size_t at = InsertionPoint(lines, change.group);
        if (at != std::string::npos)
        {
            Insert(lines, at, change.line);
            continue;
        }
        Insert(lines, lines.size(), change.headerLine);
        Insert(lines, lines.size(), change.line);
    }
    std::string result;
    for (const CLine& line : lines)
        result += line.text + (line.hasEnd ? "\n" : "");
    return result;
}
