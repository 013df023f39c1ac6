#include "toolbox/WriteWholeFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace
{

// A temporary file beside path: unnamed (named stays empty) where the file system can make one, else
// a new file "path.tmpN" that did not exist before ("x": exclusive creation).
std::FILE* CreateTemporaryBeside(const std::string& path, bool unnamed, std::string& named, std::string& error)
{
    named.clear();
#ifdef O_TMPFILE
    if (unnamed)
    {
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (folder.empty())
            folder = ".";
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            if (std::FILE* file = ::fdopen(fd, "wb"))
                return file;
            ::close(fd);
        }
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        named = path + ".tmp" + std::to_string(attempt);
        if (std::FILE* file = std::fopen(named.c_str(), "wbx"))
            return file;
        if (errno != EEXIST)
            break;
    }
    error = path + ": cannot create a temporary file beside it (" + std::strerror(errno) + ").";
    named.clear();
    return nullptr;
}

// Gives the unnamed file of fd the first free name "path.tmpN". False when it cannot be named.
bool NameUnnamedFile(int fd, const std::string& path, std::string& named)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        named = path + ".tmp" + std::to_string(attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    named.clear();
    return false;
}

enum class Attempt
{
    kDone,
    kFailed,
    kUnnamable
};

Attempt WriteThroughTemporary(const std::string& path, bool unnamed,
                              const std::function<bool(std::FILE*, std::string&)>& write, std::string& error)
{
    std::string named;
    std::FILE* file = CreateTemporaryBeside(path, unnamed, named, error);
    if (!file)
        return Attempt::kFailed;
    std::string writeError;
    bool written = write(file, writeError);
    written = std::fflush(file) == 0 && written;
    std::error_code ignored;
    if (written && named.empty() && !NameUnnamedFile(fileno(file), path, named))
    {
        std::fclose(file);
        return Attempt::kUnnamable;
    }
    written = std::fclose(file) == 0 && written;
    if (!written)
    {
        error = !writeError.empty() ? writeError : path + ": writing the file failed.";
        if (!named.empty())
            std::filesystem::remove(named, ignored);
        return Attempt::kFailed;
    }
    std::error_code renameError;
    std::filesystem::rename(named, path, renameError);
    if (renameError)
    {
        error = path + ": cannot replace the file (" + renameError.message() + ").";
        std::filesystem::remove(named, ignored);
        return Attempt::kFailed;
    }
    return Attempt::kDone;
}

} // namespace

bool WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& write,
                    std::string& error)
{
    if (path.empty())
    {
        error = "No file name was given to write.";
        return false;
    }
    Attempt attempt = WriteThroughTemporary(path, true, write, error);
    if (attempt == Attempt::kUnnamable)
        attempt = WriteThroughTemporary(path, false, write, error);
    return attempt == Attempt::kDone;
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error)
{
    return WriteWholeFile(
        path,
        [&](std::FILE* file, std::string& writeError)
        {
            if (bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file) == 1)
                return true;
            writeError = path + ": writing " + std::to_string(bytes.size()) + " bytes failed.";
            return false;
        },
        error);
}
