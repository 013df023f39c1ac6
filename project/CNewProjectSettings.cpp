#include "project/CNewProjectSettings.h"

#include "project/CreateFolderPath.h"
#include "project/SplitPath.h"

#include "platform/Reporter.h"
#include "toolbox/EqualNoCase.h"
#include "toolbox/OpenProjectFiles.h"

#include <algorithm>
#include <filesystem>

namespace
{

// The longest file name the file systems here accept, in bytes.
constexpr std::size_t kLongestFileName = 255;

// Empty when typed (as the user typed it) can name the project file, whose name with its extension is
// fileName; otherwise why it cannot. A separator would put the file into another folder and split the
// database name; a name of only dots and spaces names no project.
std::string DescribeBadName(const std::string& typed, const std::string& fileName)
{
    if (typed.find_first_not_of(' ') == std::string::npos)
        return "Enter a project name: the name of its file, for example \"skulls\".";
    if (typed.find_first_of("/\\") != std::string::npos)
        return "The project name \"" + typed + "\" holds a \"/\" or \"\\\", which separate folders: a project "
               "name cannot. Enter the name alone and choose its folder in the Folder field.";
    if (std::any_of(typed.begin(), typed.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        return "The project name holds a line break, a tab or another control character: a project name "
               "cannot. Enter the name again.";
    if (GetFileTitle(fileName).find_first_not_of(". ") == std::string::npos)
        return "The project name \"" + typed + "\" names no project. Enter a name before the extension, for "
               "example \"skulls\".";
    if (fileName.size() > kLongestFileName)
        return "The project name is " + std::to_string(fileName.size()) + " bytes long with its extension; a "
               "file name may be at most " + std::to_string(kLongestFileName) + ". Enter a shorter name.";
    return {};
}

} // namespace

void CNewProjectSettings::Initialize(const std::string& documentsFolder)
{
    if (name.empty())
        name = kDefaultName;
    if (folder.empty())
        folder = documentsFolder;
}

bool CNewProjectSettings::Validate()
{
    const std::string extension = ".tess";
    std::string fileName = name;
    if (name.size() < extension.size() ||
        !EqualNoCase(name.substr(name.size() - extension.size()), extension))
        fileName += extension;
    // A name that cannot be a project file's stays as typed, for the user to correct; no folder is made.
    if (const std::string refusal = DescribeBadName(name, fileName); !refusal.empty())
    {
        Platform::ShowMessage(refusal, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
        return false;
    }
    name = fileName;
    if (!folder.empty())
    {
        if (folder.back() != '/')
            folder += '/';
        CreateFolderPath(folder, false);
    }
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
