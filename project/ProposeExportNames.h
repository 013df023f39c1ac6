#pragma once

#include <string>

// The file names the Export dialog proposes for the project copy and the NTSys matrix.
struct CExportNames
{
    std::string projectCopy; // "<title>.tess"
    std::string ntsys;       // "<title>.dta"
};

// Names after the file the project is now (the title of projectPath: after Save As, the new file's), so
// that an export is not named after the project's first file; a project without a file (projectPath
// empty) is named after databaseName, the name its file header holds, and "landmarks" when that is empty.
CExportNames ProposeExportNames(const std::string& projectPath, const std::string& databaseName);
