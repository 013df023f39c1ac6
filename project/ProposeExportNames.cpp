/*
 * Builds both names from one title, falling back to databaseName also when a path that is not
 * empty yields no title.
 */
#include "project/ProposeExportNames.h"

#include "project/SplitPath.h"

CExportNames ProposeExportNames(const std::string& projectPath, const std::string& databaseName)
{
    std::string title = projectPath.empty() ? std::string() : GetFileTitle(projectPath);
    if (title.empty())
        title = databaseName.empty() ? std::string("landmarks") : databaseName;
    return {title + ".tess", title + ".dta"};
}
