#include "platform/OpenFileCalls.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{

FileLockResult TryLockFileExclusive(int fd)
{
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
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    int result = 0;
    do
        result = ::flock(fd, LOCK_SH | LOCK_NB);
    while (result != 0 && errno == EINTR);
    const bool held = result != 0 && errno == EWOULDBLOCK;
    ::close(fd); // releases the shared lock when it was taken
    return held;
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
        return "the file was deleted, or its folder removed, while the project was open";
    if (named.st_dev != open.st_dev || named.st_ino != open.st_ino)
        return "another file was put in its place while the project was open";
    return {};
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
