/*
 * Groups messages by the text before their last ": " and joins the groups in order of first
 * appearance. "Not found: a", "Not found: b", "Not found: a" become "Not found: a, b".
 */
#include "trees/SummariseMessages.h"

#include <algorithm>

namespace
{
struct CLine
{
    std::string head; // the text before ": " of a named message, else the whole message
    std::vector<std::string> names;
    bool named = false;
};
} // namespace

std::string SummariseMessages(const std::vector<std::string>& messages)
{
    std::vector<CLine> lines;
    for (const std::string& message : messages)
    {
        const std::size_t colon = message.rfind(": ");
        // A message with nothing after the colon, or with a line break there, is kept whole.
        const bool named = colon != std::string::npos && colon + 2 < message.size() &&
                           message.find('\n', colon) == std::string::npos;
        const std::string head = named ? message.substr(0, colon) : message;
        // Comparing named as well keeps a plain "Not found" apart from "Not found: a".
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const CLine& l) { return l.named == named && l.head == head; });
        if (line == lines.end())
            line = lines.insert(lines.end(), CLine{head, {}, named});
        const std::string name = named ? message.substr(colon + 2) : "";
        if (named && std::find(line->names.begin(), line->names.end(), name) == line->names.end())
            line->names.push_back(name);
    }
    std::string text;
    for (const CLine& line : lines)
    {
        if (!text.empty())
            text += "\n\n";
        text += line.head;
        for (std::size_t i = 0; i < line.names.size(); ++i)
            text += (i == 0 ? ": " : ", ") + line.names[i];
    }
    return text;
}
