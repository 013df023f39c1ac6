/*
 * Puts the separator before each name; testing for the first name first keeps "and" away from a
 * lone name.
 */
#include "toolbox/ListedInWords.h"

std::string ListedInWords(const std::vector<std::string>& names)
{
    std::string list;
    for (std::size_t k = 0; k < names.size(); ++k)
        list += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    return list;
}
