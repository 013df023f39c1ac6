#include "pluginhost/ScanPluginFolder.h"

#include "platform/OnlyTheUsersPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace
{
namespace fs = std::filesystem;

// Why the entry at path is not loaded, as its kind tells; "" when it is a regular file or a link to one
// (who owns and may write it, the link included, is the load's rule).
std::string JudgeEntry(const std::string& path)
{
    struct stat link = {};
    if (::lstat(path.c_str(), &link) != 0)
        return path + ": " + std::strerror(errno);
    std::error_code code;
    const std::string target = S_ISLNK(link.st_mode) ? fs::read_symlink(path, code).string() : std::string();
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
    {
        const int cause = errno;
        if (S_ISLNK(link.st_mode))
            return path + " is a link to " + target + ", which cannot be reached (" + std::strerror(cause) +
                   "): is the share or disk it lies on mounted?";
        return path + ": " + std::strerror(cause);
    }
    if (S_ISDIR(status.st_mode))
        return path + " is a folder, not a plug-in library: a plug-in is one file";
    if (!S_ISREG(status.st_mode))
        return path + " is not a regular file, so it is no plug-in library";
    return {};
}
} // namespace

std::vector<SPluginFolderEntry> ScanPluginFolder(const std::string& folder,
                                                 const Platform::CUserAccounts& accounts)
{
    std::vector<SPluginFolderEntry> entries;
    std::error_code code;
    if (!fs::exists(folder, code))
        return entries;
    // File names are the file system's bytes: a name that is not UTF-8 still loads.
    fs::directory_iterator it(folder, code);
    if (code)
    {
        entries.push_back(
            {folder, folder, folder + ": the plug-in folder cannot be read (" + code.message() + ")"});
        return entries;
    }
    for (const fs::directory_iterator end; !code && it != end; it.increment(code))
    {
        const std::string name = it->path().filename().string();
        if (name.size() > 3 && name[0] != '.' && name.ends_with(".so"))
            entries.push_back({it->path().string(), name, {}});
    }
    std::sort(entries.begin(), entries.end(),
              [](const SPluginFolderEntry& a, const SPluginFolderEntry& b) { return a.name < b.name; });
    std::string folderRefusal;
    if (!entries.empty() && !Platform::IsOnlyTheUsersFolder(folder, folderRefusal, accounts))
        folderRefusal = "the plug-in folder is not yours and root's alone: " + folderRefusal +
                        ". Any user who can write it could add a plug-in that you would run";
    for (SPluginFolderEntry& entry : entries)
        entry.refusal = !folderRefusal.empty() ? folderRefusal : JudgeEntry(entry.path);
    return entries;
}
