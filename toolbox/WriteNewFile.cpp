#include "toolbox/WriteNewFile.h"

#include "toolbox/TemporaryFileBeside.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace
{

// Most numbered names tried before giving up: a folder holding that many is taken as broken.
constexpr int kMostNames = 10000;

// Gives the written file the name target without replacing an entry of that name. Answers 0, or the
// system's error (EEXIST when the name is taken).
int LinkWithoutReplacing(int fd, const std::string& temporary, const std::string& target)
{
    if (temporary.empty())
    {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    if (::link(temporary.c_str(), target.c_str()) == 0)
        return 0;
    // A file system without hard links may still rename without replacing.
    if (errno == EEXIST)
        return EEXIST;
    return ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0 ? 0
                                                                                                     : errno;
}

} // namespace

std::string NumberedFileName(const std::string& path, int k)
{
    if (k <= 1)
        return path;
    const std::filesystem::path p(path);
    return (p.parent_path() / (p.stem().string() + " (" + std::to_string(k) + ")" + p.extension().string()))
        .string();
}

bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& written,
                  std::string& error)
{
    written.clear();
    std::string temporary;
    std::FILE* file = CreateTemporaryBeside(path, true, false, temporary, error);
    if (file == nullptr)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    ok = std::fflush(file) == 0 && ok;
    int reason = ok ? 0 : errno;
    for (int k = 1; ok && k <= kMostNames; ++k)
    {
        const std::string name = NumberedFileName(path, k);
        reason = LinkWithoutReplacing(fileno(file), temporary, name);
        if (reason == 0)
        {
            written = name;
            break;
        }
        if (reason != EEXIST)
            break;
    }
    if (std::fclose(file) != 0 && written.empty() && reason == 0)
        reason = errno;
    if (!temporary.empty())
        std::remove(temporary.c_str()); // the written file keeps its own name; a rename left none
    if (!written.empty())
        return true;
    error = path + ": the file could not be written (" +
            (reason == EEXIST
                 ? std::string("every numbered name up to ") + std::to_string(kMostNames) + " is taken"
                 : std::string(std::strerror(reason != 0 ? reason : EIO))) +
            ").";
    return false;
}
