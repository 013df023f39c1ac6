#include "platform/OnlyTheUsersPath.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// The folders of an absolute path from the root down: "/", "/a", "/a/b", ... A relative path is taken
// from the current folder.
std::vector<std::string> FoldersDownTo(const std::string& path)
{
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/')
    {
        const std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
        absolute = std::string(current ? current.get() : "") + "/" + absolute;
    }
    std::vector<std::string> folders{"/"};
    for (std::size_t start = 1; start < absolute.size();)
    {
        std::size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        if (end > start)
            folders.push_back(absolute.substr(0, end));
        start = end + 1;
    }
    return folders;
}

// Whether the folder (its links followed) may be changed only by this user or the system.
bool IsSafeFolder(const std::string& folder, std::string& reason)
{
    struct stat status = {};
    if (::stat(folder.c_str(), &status) != 0)
    {
        reason = folder + ": " + std::strerror(errno);
        return false;
    }
    const bool system = status.st_uid == 0;
    if (!system && status.st_uid != ::geteuid())
    {
        reason = folder + " belongs to another user";
        return false;
    }
    const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (othersWrite && !(system && (status.st_mode & S_ISVTX) != 0))
    {
        reason = folder + " can be written by other users";
        return false;
    }
    return true;
}

} // namespace

namespace Platform
{

bool IsOnlyTheUsersPath(const std::string& path, std::string& reason)
{
    // The folders as written decide who may swap a link on the way; the real folders, where the links
    // lead.
    std::vector<std::string> folders = FoldersDownTo(path);
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real)
    {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    for (const std::string& folder : FoldersDownTo(real.get()))
        folders.push_back(folder);
    for (const std::string& folder : folders)
        if (!IsSafeFolder(folder, reason))
            return false;
    return true;
}

bool IsOnlyTheUsersCode(const std::string& path, std::string& reason)
{
    if (!IsOnlyTheUsersPath(path, reason))
        return false;
    struct statvfs system = {};
    if (::statvfs(path.c_str(), &system) != 0)
    {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    if ((system.f_flag & ST_NOEXEC) != 0)
    {
        reason = path + " lies on a file system mounted so that no program may run from it (noexec)";
        return false;
    }
    return true;
}

} // namespace Platform
