/*
 * Chooses and makes the folder for the plug-in's files and shapes the names used in it.
 * GetTransferFolder takes the path from ChooseFolder, which reads the environment at each call,
 * and reports failure through an empty result and a sentence in error.
 */
#include "transfer/TransferFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{

// Treats an unset variable like an empty one, so the callers need a single test.
std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// The folder before it is made; "" when neither the setting nor a home folder is known.
std::string ChooseFolder()
{
    std::string folder = EnvironmentValue("TESSOREL_TRANSFER_DIR");
    if (folder.empty())
    {
        std::string dataHome = EnvironmentValue("XDG_DATA_HOME");
        if (dataHome.empty())
        {
            const std::string home = EnvironmentValue("HOME");
            if (home.empty())
                return {};
            dataHome = home + "/.local/share";
        }
        folder = dataHome + "/Osvo/TessorelTransfer";
    }
    // folder cannot be empty here, which back() requires.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::string GetTransferFolder(std::string& error)
{
    const std::string folder = ChooseFolder();
    if (folder.empty())
    {
        error = "The plug-in folder is unknown: neither TESSOREL_TRANSFER_DIR nor HOME is set.";
        return {};
    }
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    // This test decides, not the result of create_directories, which is also false for a folder
    // that already exists.
    if (!std::filesystem::is_directory(folder, code))
    {
        error = "The plug-in folder " + folder + " cannot be made.";
        return {};
    }
    return folder;
}

std::string ReduceToFileName(const std::string& name)
{
    const std::size_t slash = name.find_last_of("/\\");
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    // "scans/" leaves nothing after the slash and becomes "unnamed".
    if (last.empty() || last == "." || last == "..")
        return "unnamed";
    return last;
}

std::string DescribeWrittenFile(const std::string& asked, const std::string& written)
{
    const std::string name = std::filesystem::path(written).filename().string();
    if (asked == written)
        return name;
    return name + " (" + std::filesystem::path(asked).filename().string() + ", there before, was kept)";
}
