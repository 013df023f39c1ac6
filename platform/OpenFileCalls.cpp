/*
 * Wraps Linux calls on files, mostly ones the caller already holds open, and turns their outcomes
 * into a lock result, a stamp, a sentence for the user or a success flag. Descriptors passed in
 * stay open and remain the caller's; the lock probe alone opens a file, and closes it itself.
 * Locking, opening, reading, writing and cutting are repeated when a signal interrupts them
 * (EINTR), so an interruption is not taken for a refusal.
 */
#include "platform/OpenFileCalls.h"

#include <array>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Where the open file fd (described by open) is now, as the system tells it; empty when it cannot say or
// the name it gives is not that file.
std::string FindOpenFilePath(int fd, const struct stat& open)
{
    std::array<char, 4096> buffer{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink writes no terminating zero, so the text is built from the returned length.
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return {};
    const std::string now(buffer.data(), static_cast<std::size_t>(length));
    struct stat found
    {
    };
    // The link's text is only a name, and another file may bear it by now; device and inode
    // together prove it is the same file.
    if (::stat(now.c_str(), &found) != 0 || found.st_dev != open.st_dev || found.st_ino != open.st_ino)
        return {};
    return now;
}

} // namespace

namespace Platform
{

FileLockResult TryLockFileExclusive(int fd)
{
    // The present flags are read first so that adding FD_CLOEXEC keeps the others. A failure here
    // does not stop the lock from being tried.
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0)
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    // flock, not fcntl locks: these belong to the open file, so that another descriptor of the same file in
    // this process (a reader of the project) neither shares nor releases the lock when it closes.
    int result = 0;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return FileLockResult::kLocked;
    return errno == EWOULDBLOCK ? FileLockResult::kHeldElsewhere : FileLockResult::kUnsupported;
}

bool IsFileLockedElsewhere(const std::string& path)
{
    int fd = -1;
    // O_NONBLOCK keeps the open from waiting when path names a FIFO without a writer; O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    int result = 0;
    // A shared lock conflicts only with an exclusive one, so two probes at the same moment do not
    // report each other.
    do
        result = ::flock(fd, LOCK_SH | LOCK_NB);
    while (result != 0 && errno == EINTR);
    // Decided before close, which may overwrite errno.
    const bool held = result != 0 && errno == EWOULDBLOCK;
    ::close(fd); // releases the shared lock when it was taken
    return held;
}

bool GetFileStamp(int fd, FileStamp& stamp)
{
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0)
        return false;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modifiedSeconds = status.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = status.st_mtim.tv_nsec;
    stamp.changedSeconds = status.st_ctim.tv_sec;
    stamp.changedNanoseconds = status.st_ctim.tv_nsec;
    return true;
}

std::string DescribeFileNotAtPath(int fd, const std::string& path)
{
    struct stat open
    {
    };
    if (::fstat(fd, &open) != 0)
        return {};
    struct stat named
    {
    };
    if (::stat(path.c_str(), &named) != 0)
    {
        // No links left means no name leads to the file any more; otherwise it still has a name
        // somewhere, which is looked up next.
        if (open.st_nlink == 0)
            return "the file was deleted, or its folder removed, while the project was open";
        const std::string now = FindOpenFilePath(fd, open);
        if (!now.empty())
            return "the file or its folder was moved while the project was open: the project file is now "
                   "at " +
                   now;
        return "the file was moved or deleted while the project was open";
    }
    if (named.st_dev != open.st_dev || named.st_ino != open.st_ino)
        return "another file was put in its place while the project was open";
    return {};
}

long long ReadOpenFileAt(int fd, long long offset, void* buffer, std::size_t size)
{
    ssize_t result = 0;
    do
        result = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    while (result < 0 && errno == EINTR);
    return static_cast<long long>(result);
}

bool WriteOpenFileAt(int fd, long long offset, const void* buffer, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (size > 0)
    {
        const ssize_t written = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            if (written == 0)
                errno = EIO;
            return false;
        }
        // After a partial write the rest follows on: with 10 bytes at offset 100 and 4 taken, the
        // next round writes 6 at 104.
        bytes += written;
        offset += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool TruncateOpenFile(int fd, long length)
{
    int result = 0;
    do
        result = ::ftruncate(fd, static_cast<off_t>(length));
    while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace Platform
