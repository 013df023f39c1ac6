#include "platform/FileWriteLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

namespace Platform
{
namespace
{

using CFileId = std::pair<dev_t, ino_t>;

// The files this program holds locked, so that a refusal can say that another window holds one.
std::mutex& HeldMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<CFileId>& HeldFiles()
{
    static std::set<CFileId> files;
    return files;
}

bool HeldHere(const CFileId& id)
{
    const std::lock_guard<std::mutex> lock(HeldMutex());
    return HeldFiles().count(id) != 0;
}

// The process that holds a lock of the file, from the system's list of locks; 0 when it is not named.
int FindLockingProcess(const CFileId& id)
{
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line))
    {
        std::istringstream fields(line);
        std::string number, kind, mode, access, file;
        int process = 0;
        if (!(fields >> number >> kind) || kind == "->")
            continue;
        if (!(fields >> mode >> access >> process >> file))
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &inode) == 3 &&
            makedev(major, minor) == id.first && inode == id.second)
            return process;
    }
    return 0;
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program a process runs: the file name of its executable, else of its first argument, else the
// system's short name. The short name alone is no name here: a program started again through
// /proc/self/exe is called "exe" by it.
std::string ProgramOf(int process)
{
    const std::string folder = "/proc/" + std::to_string(process);
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink((folder + "/exe").c_str(), target.data(), target.size());
    if (length > 0 && static_cast<std::size_t>(length) < target.size())
    {
        target.resize(static_cast<std::size_t>(length));
        constexpr std::string_view kDeleted = " (deleted)";
        if (target.ends_with(kDeleted))
            target.resize(target.size() - kDeleted.size());
        if (const std::string name = BaseName(target); !name.empty())
            return name;
    }
    std::ifstream commandLine(folder + "/cmdline");
    std::string first;
    std::getline(commandLine, first, '\0');
    if (const std::string name = BaseName(first); !name.empty() && name != "exe")
        return name;
    std::ifstream comm(folder + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

CLockHolder HolderOf(const CFileId& id)
{
    CLockHolder holder;
    holder.held = true;
    holder.thisProcess = HeldHere(id);
    if (!holder.thisProcess)
    {
        holder.processId = FindLockingProcess(id);
        if (holder.processId == ::getpid())
            holder.thisProcess = true;
        else if (holder.processId != 0)
            holder.program = ProgramOf(holder.processId);
    }
    return holder;
}

bool IdOf(int descriptor, CFileId& id)
{
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0)
        return false;
    id = {status.st_dev, status.st_ino};
    return true;
}

// Whether path still names the file open as descriptor.
bool PathNames(const std::string& path, const CFileId& id)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 && status.st_dev == id.first && status.st_ino == id.second;
}

} // namespace

int OpenLockedForWriting(const std::string& path, CLockHolder& holder, int& reason)
{
    holder = CLockHolder{};
    reason = 0;
    // A few tries: each one fails only where another program renamed or removed the file in between.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor < 0)
        {
            reason = errno;
            return -1;
        }
        CFileId id{};
        if (!IdOf(descriptor, id))
        {
            reason = errno;
            ::close(descriptor);
            return -1;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        {
            const int failure = errno;
            if (failure == EWOULDBLOCK || failure == EINTR)
            {
                holder = HolderOf(id);
                ::close(descriptor);
                return -1;
            }
            // A file system without locks: the file is written unlocked, as before locks were taken.
            return descriptor;
        }
        if (PathNames(path, id))
        {
            const std::lock_guard<std::mutex> lock(HeldMutex());
            HeldFiles().insert(id);
            return descriptor;
        }
        ::close(descriptor);
    }
    reason = EAGAIN;
    return -1;
}

CLockHolder FindLockHolder(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    CLockHolder holder;
    CFileId id{};
    // A lock of another open of the file refuses this one; this open's own is dropped at once.
    if (IdOf(descriptor, id) && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        holder = HolderOf(id);
    ::close(descriptor);
    return holder;
}

void CloseLockedFile(int descriptor)
{
    if (descriptor < 0)
        return;
    CFileId id{};
    if (IdOf(descriptor, id))
    {
        const std::lock_guard<std::mutex> lock(HeldMutex());
        HeldFiles().erase(id);
    }
    ::close(descriptor);
}

std::string DescribeLockHolder(const CLockHolder& holder)
{
    if (holder.thisProcess)
        return "another window of this program";
    if (holder.processId == 0)
        return "another program on this machine";
    return "another program on this machine (" +
           (holder.program.empty() ? std::string() : holder.program + ", ") + "process " +
           std::to_string(holder.processId) + ")";
}

} // namespace Platform
