/*
 * Counts up through the pattern and looks each name up in the project until one is free.
 */
#include "project/FirstFreeName.h"

#include "project/CModelDatabase.h"

#include <cstdio>

std::string FirstFreeName(const CModelDatabase& database, const char* pattern, int last)
{
    // snprintf cuts a longer name to 127 bytes, and the cut name is looked up.
    char name[128];
    for (int i = 1; i <= last; ++i)
    {
        std::snprintf(name, sizeof name, pattern, i);
        if (database.FindItem(name, 0, false) == 0)
            return name;
    }
    std::snprintf(name, sizeof name, pattern, last);
    return name;
}
