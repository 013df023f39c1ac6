#include "project/CNewProjectSettings.h"

#include "project/CreateFolderPath.h"
#include "project/SplitPath.h"

#include "platform/Reporter.h"
#include "toolbox/EqualNoCase.h"
#include "toolbox/OpenProjectFiles.h"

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
    // An open project is not offered for overwriting: the create call would refuse it anyway.
    if (const std::string refusal = CheckNotOpenProject(path); !refusal.empty())
    {
        Platform::ShowMessage(refusal, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
        return false;
    }
    const Platform::MessageAnswer answer =
        Platform::ShowMessage("Overwrite existing file?\r\n\r\n" + path, "File Exists",
                              Platform::MessageButtons::YesNo, Platform::MessageIcon::Question);
    return answer == Platform::MessageAnswer::Yes;
}

std::string CNewProjectSettings::GetDatabaseName() const
{
    return GetFileTitle(name);
}
