/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target. The
 * first attempt uses an unnamed temporary file; if that cannot be given a name afterwards, the
 * whole write is repeated with a named one. The overload for bytes wraps them in a writer function
 * and takes the same path.
 */
#include "toolbox/WriteWholeFile.h"

#include "platform/FollowFileLinks.h"
#include "toolbox/OpenProjectFiles.h"
#include "toolbox/TemporaryFileBeside.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{

enum class Attempt
{
    kDone,
    kFailed,
    // The content was written but the unnamed file got no name; error is not set, as the caller
    // tries again.
    kUnnamable
};

// Writes target (path, or the file path's link leads to) through a temporary file; words name path.
Attempt WriteThroughTemporary(const std::string& path, const std::string& target, bool unnamed,
                              const std::function<bool(std::FILE*, std::string&)>& write, std::string& error)
{
    std::string named;
    std::FILE* file = CreateTemporaryBeside(target, unnamed, false, named, error);
    if (!file)
        return Attempt::kFailed;
    std::string writeError;
    bool written = write(file, writeError);
    // The system's reason for the first failure of the stream (a full disk shows at the flush or close).
    int reason = written ? 0 : errno;
    // Flushed before the file gets its name, so that content still held in the stream's buffer
    // cannot fail unnoticed.
    if (std::fflush(file) != 0)
    {
        reason = reason != 0 ? reason : errno;
        written = false;
    }
    std::error_code ignored;
    // Naming needs the descriptor, so it comes before the close; an unnamed file vanishes once
    // closed.
    if (written && named.empty() && !NameUnnamedFile(fileno(file), target, named))
    {
        std::fclose(file);
        return Attempt::kUnnamable;
    }
    if (std::fclose(file) != 0)
    {
        reason = reason != 0 ? reason : errno;
        written = false;
    }
    if (!written)
    {
        error = !writeError.empty()
                    ? writeError
                    : path + ": writing the file failed" +
                          (reason != 0 ? " (" + std::string(std::strerror(reason)) + ")" : "") + ".";
        // Without a name there is no directory entry to remove.
        if (!named.empty())
            std::filesystem::remove(named, ignored);
        return Attempt::kFailed;
    }
    std::error_code renameError;
    // The temporary file lies beside the target, so the rename need not cross file systems.
    std::filesystem::rename(named, target, renameError);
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
    if (std::string refusal = CheckNotOpenProject(path); !refusal.empty())
    {
        error = std::move(refusal);
        return false;
    }
    // Through a link to its file: the file is replaced, and the link stays.
    const std::string target = Platform::FollowFileLinks(path);
    Attempt attempt = WriteThroughTemporary(path, target, true, write, error);
    if (attempt == Attempt::kUnnamable)
        attempt = WriteThroughTemporary(path, target, false, write, error);
    return attempt == Attempt::kDone;
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error)
{
    return WriteWholeFile(
        path,
        [&](std::FILE* file, std::string& writeError)
        {
            // Written as one item, so the result is 1 only when all bytes were taken. Empty
            // content is tested first, because fwrite answers 0 for a size of 0.
            if (bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file) == 1)
                return true;
            writeError = path + ": writing " + std::to_string(bytes.size()) + " bytes failed (" +
                         std::strerror(errno) + ").";
            return false;
        },
        error);
}
