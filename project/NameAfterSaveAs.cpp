/*
 * Compares the name with the old path's title; a new path with an empty title leaves the name
 * unchanged.
 */
#include "project/NameAfterSaveAs.h"

#include "project/SplitPath.h"

#include "toolbox/EqualNoCase.h"

std::string NameAfterSaveAs(const std::string& name, const std::string& oldPath, const std::string& newPath)
{
    const std::string title = GetFileTitle(newPath);
    if (title.empty() || !EqualNoCase(name, GetFileTitle(oldPath)))
        return name;
    return title;
}
