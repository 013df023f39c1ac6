#include "project/DeleteItemsQuestion.h"

namespace
{
// The first names are given in full; the rest only by their count.
constexpr std::size_t kNamed = 3;

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}
} // namespace

std::string DeleteItemsQuestion(const std::vector<std::string>& names, bool withContents)
{
    std::string text = "Are you sure you want to delete ";
    if (names.size() == 1)
        text += Quoted(names.front());
    else
    {
        text += "these " + std::to_string(names.size()) + " items: ";
        const std::size_t named = names.size() > kNamed ? kNamed : names.size();
        for (std::size_t i = 0; i < named; ++i)
        {
            if (i > 0)
                text += i + 1 == named && named == names.size() ? " and " : ", ";
            text += Quoted(names[i]);
        }
        if (names.size() > named)
            text += " and " + std::to_string(names.size() - named) + " more";
    }
    text += "?";
    if (withContents)
        text += "\r\n\r\nA group is deleted with everything in it.";
    return text;
}
