/*
 * Makes the temporary file that a write fills beside its target, and names it later if it began
 * without a name. CreateTemporaryBeside falls back from an unnamed file to numbered names, so its
 * caller tells the two cases apart by whether named is empty. NameUnnamedFile needs the descriptor
 * still open.
 */
#include "toolbox/TemporaryFileBeside.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

std::FILE* CreateTemporaryBeside(const std::string& path, bool unnamed, bool readable, std::string& named,
                                 std::string& error)
{
    named.clear();
#ifdef O_TMPFILE
    if (unnamed)
    {
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        // A bare file name has an empty parent path, which open cannot take.
        if (folder.empty())
            folder = ".";
        const int fd = ::open(folder.c_str(), O_TMPFILE | (readable ? O_RDWR : O_WRONLY) | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            if (std::FILE* file = ::fdopen(fd, readable ? "w+b" : "wb"))
                return file;
            ::close(fd);
        }
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        named = path + ".tmp" + std::to_string(attempt);
        if (std::FILE* file = std::fopen(named.c_str(), readable ? "w+bx" : "wbx"))
            return file;
        // The x mode refuses an existing file, so none is overwritten. Only a taken name is worth
        // another number; other errors end the search.
        if (errno != EEXIST)
            break;
    }
    error = path + ": cannot create a temporary file beside it (" + std::strerror(errno) + ").";
    named.clear();
    return nullptr;
}

bool NameUnnamedFile(int fd, const std::string& path, std::string& named)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        named = path + ".tmp" + std::to_string(attempt);
        // The /proc entry is a symbolic link, and the flag makes linkat name the open file behind
        // it. An existing name is not replaced but gives EEXIST.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    named.clear();
    return false;
}
