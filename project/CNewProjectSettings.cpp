#include "project/CNewProjectSettings.h"

#include "project/CreateFolderPath.h"
#include "project/SplitPath.h"

#include "platform/Reporter.h"
#include "toolbox/EqualNoCase.h"

#include <filesystem>

void CNewProjectSettings::Initialize(const std::string& documentsFolder)
{
    if (name.empty())
        name = kDefaultName;
    if (folder.empty())
        folder = documentsFolder;
}

bool CNewProjectSettings::Validate()
{
    if (!folder.empty())
    {
        if (folder.back() != '/')
            folder += '/';
        CreateFolderPath(folder, false);
    }
    const std::string extension = ".tess";
    if (name.size() < extension.size() ||
        !EqualNoCase(name.substr(name.size() - extension.size()), extension))
        name += extension;
    const std::string path = GetPath();
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        return true;
    const Platform::MessageAnswer answer =
        Platform::ShowMessage("Overwrite existing file?\r\n\r\n" + path, "File Exists",
                              Platform::MessageButtons::YesNo, Platform::MessageIcon::Error);
    return answer == Platform::MessageAnswer::Yes;
}

std::string CNewProjectSettings::GetDatabaseName() const
{
    return GetFileTitle(name);
}
