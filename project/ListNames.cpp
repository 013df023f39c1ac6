/*
 * Joins quoted names for a message, counting those past the limit.
 */
#include "project/ListNames.h"

#include <algorithm>

std::string ListNames(const std::vector<std::string>& names, std::size_t maxNamed)
{
    const std::size_t named = std::min(names.size(), maxNamed);
    std::string text;
    for (std::size_t i = 0; i < named; ++i)
    {
        // The last name gets " and " only when no count follows: four names with maxNamed 3 give
        // "a", "b", "c" and 1 more.
        if (i > 0)
            text += i + 1 == named && named == names.size() ? " and " : ", ";
        text += "\"" + names[i] + "\"";
    }
    if (names.size() > named)
        text += " and " + std::to_string(names.size() - named) + " more";
    return text;
}
