/*
 * Two paths match when FileTitleKey reduces both to the same string.
 */
#include "landmarks/SameFileTitle.h"

#include "landmarks/FileTitleKey.h"

bool SameFileTitle(const std::string& a, const std::string& b)
{
    return FileTitleKey(a) == FileTitleKey(b);
}
