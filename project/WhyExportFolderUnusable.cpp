/*
 * Tests an export folder step by step and answers with the first obstacle as a message for the
 * user, or an empty string when none is found. A missing folder is created along the way, so a
 * call can change the disk. The checks on the text come first, so an empty or relative path
 * creates nothing.
 */
#include "project/WhyExportFolderUnusable.h"

#include "toolbox/Windows1252ToUtf8.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string Shown(const std::string& folder)
{
    bool converted = false;
    return "\"" + Utf8OrWindows1252(folder, converted) + "\"";
}

} // namespace

std::string WhyExportFolderUnusable(const std::string& folder)
{
    const std::string advice =
        " Type the folder's whole path into \"Into folder\", or choose it with Browse.";
    if (folder.empty())
        return "No folder was given to export into: nothing was written." + advice;
    if (folder.front() != '/')
        return "The folder " + Shown(folder) +
               " is not a whole path (from /): the export would go into the folder the program was started "
               "in. Nothing was written." +
               advice;
    // A file named with the closing '/' is asked about without it (with it, the system answers "not a
    // folder" before saying what is there).
    std::string bare = folder;
    // Stops at one character so that "/" itself survives.
    while (bare.size() > 1 && bare.back() == '/')
        bare.pop_back();
    struct stat status = {};
    // A failed stat passes on: a folder that does not exist yet is made below.
    if (stat(bare.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
        return "The folder " + Shown(folder) +
               " cannot be exported into: it is a file. Nothing was written." + advice;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // What is on disk decides; error only supplies the reason shown.
    if (std::error_code ignored; !std::filesystem::is_directory(folder, ignored))
        return "The folder " + Shown(folder) + " could not be made (" +
               (error ? error.message() : std::string("it is not a folder")) + "). Nothing was written." +
               advice;
    // Adding files to a folder takes search permission as well as write.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return "The folder " + Shown(folder) + " cannot be written into (" + std::strerror(errno) +
               "). Nothing was written." + advice;
    return {};
}
