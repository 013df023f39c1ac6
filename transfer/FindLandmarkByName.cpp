/*
 * Finds a landmark by a linear scan in which the first match wins, even if a later point's name is
 * an exact match.
 */
#include "transfer/FindLandmarkByName.h"

bool LandmarkNameMatches(std::string_view pointName, std::string_view name)
{
    if (pointName == name)
        return true;
    // The size test comes first so that the index stays in range; "123" fails for "12" because a
    // blank must follow.
    return pointName.size() > name.size() && pointName.substr(0, name.size()) == name &&
           pointName[name.size()] == ' ';
}

const TessorelPlugin::POINT* FindLandmarkByName(const TessorelPlugin::POINT* first,
                                                const TessorelPlugin::POINT* last, std::string_view name)
{
    for (; first != last; ++first)
        if (LandmarkNameMatches(std::string_view(first->name.GetText(), std::size_t(first->name.GetLength())),
                                name))
            return first;
    return last;
}
