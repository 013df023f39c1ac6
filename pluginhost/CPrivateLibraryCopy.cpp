#include "pluginhost/CPrivateLibraryCopy.h"

#include "platform/OnlyTheUsersPath.h"
#include "platform/PrivateFolders.h"
#include "platform/RemoveOnTerminate.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace
{
// Closes a descriptor when it goes out of scope.
struct SDescriptor
{
    int fd = -1;
    ~SDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string FileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies everything from source, read from its start, to target. Returns false with errno set when a
// read or write fails.
bool CopyAll(int source, int target)
{
    std::vector<char> buffer(std::size_t{1} << 20);
    for (off_t offset = 0;;)
    {
        const ssize_t got = ::pread(source, buffer.data(), buffer.size(), offset);
        if (got == 0)
            return true;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        offset += got;
        for (ssize_t written = 0; written < got;)
        {
            const ssize_t put =
                ::write(target, buffer.data() + written, static_cast<std::size_t>(got - written));
            if (put < 0 && errno != EINTR)
                return false;
            written += put > 0 ? put : 0;
        }
    }
}

std::string Reason(int number)
{
    return std::strerror(number);
}

// Whether the system loader holds a library opened under path. It knows a library by the path it was
// opened with and answers that library to a later open of the same path, whatever file the path now
// names: a memory copy's descriptor number, given out again once an earlier copy's was closed, would
// load the earlier plug-in's code under the new one's name.
bool LoaderHolds(const std::string& path)
{
    void* held = dlopen(path.c_str(), RTLD_NOLOAD | RTLD_LAZY | RTLD_LOCAL);
    if (held == nullptr)
    {
        dlerror();
        return false;
    }
    dlclose(held);
    return true;
}
} // namespace

void* CPrivateLibraryCopy::Load(const std::string& path, const Opener& open, std::string& warning,
                                std::string& reason)
{
    Remove();
    warning.clear();
    reason.clear();
    // The plug-in's own file follows the rule its copies follow: code another user could have changed,
    // or one read from a file system that runs no programs, is not run, from a copy or otherwise.
    // A file that is not there is left to the loader, which says so in its own words.
    std::string untrusted;
    struct stat status = {};
    if (::stat(path.c_str(), &status) == 0 && !Platform::IsOnlyTheUsersCode(path, untrusted))
    {
        reason =
            untrusted +
            ". Plug-ins are run only from files that belong to you or to root, in folders that do, which "
            "no other user can write (a group only where you are its only member), on a file system that "
            "allows programs to run.";
        return nullptr;
    }
    SDescriptor source{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    std::string attempts;
    const auto note = [&attempts](const std::string& text)
    { attempts += (attempts.empty() ? "" : "; ") + text; };
    if (source.fd < 0)
        note("the file could not be read: " + Reason(errno));
    const std::string name = FileName(path);
    const auto tryCopy = [&](bool made, const std::string& error) -> void*
    {
        if (!made)
        {
            note(error);
            return nullptr;
        }
        std::string why;
        void* handle = open(m_path, why);
        if (handle == nullptr)
        {
            note(why);
            Remove();
        }
        return handle;
    };
    if (source.fd >= 0)
    {
        for (const std::string& place : Platform::GetPrivateFolderPlaces(Platform::PrivateUse::Program))
        {
            std::string error;
            if (void* handle = tryCopy(MakeIn(source.fd, place, name, error), error))
                return handle;
        }
        std::string error;
        if (void* handle = tryCopy(MakeInMemory(source.fd, name, error), error))
            return handle;
    }
    void* handle = open(path, reason);
    if (handle != nullptr)
        warning = attempts;
    return handle;
}

bool CPrivateLibraryCopy::MakeIn(int source, const std::string& place, const std::string& name,
                                 std::string& error)
{
    // A new folder's name is random: one that names a library the loader still holds is not used.
    do
    {
        Remove();
        m_folder = Platform::MakePrivateFolderIn(place, "Plugin", error);
        if (m_folder.empty())
            return false;
        m_path = m_folder + "/" + name;
    } while (LoaderHolds(m_path));
    m_onTerminate = Platform::RemoveOnTerminate(m_path, m_folder);
    SDescriptor target{::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700)};
    bool copied = target.fd >= 0 && CopyAll(source, target.fd);
    int number = errno;
    if (target.fd >= 0 && ::close(target.fd) != 0 && copied)
    {
        copied = false;
        number = errno;
    }
    target.fd = -1;
    if (!copied)
    {
        error = place + ": " + Reason(number);
        Remove();
    }
    return copied;
}

bool CPrivateLibraryCopy::MakeInMemory(int source, const std::string& name, std::string& error)
{
    m_memory = ::memfd_create(("Tessorel-Plugin-" + name).c_str(), MFD_CLOEXEC);
    if (m_memory < 0 || !CopyAll(source, m_memory))
    {
        error = "in memory: " + Reason(errno);
        Remove();
        return false;
    }
    m_path = "/proc/self/fd/" + std::to_string(m_memory);
    // A number whose path names a library the loader holds is moved to a higher free one.
    while (LoaderHolds(m_path))
    {
        const int higher = ::fcntl(m_memory, F_DUPFD_CLOEXEC, m_memory + 1);
        if (higher < 0)
        {
            error = "in memory: " + Reason(errno);
            Remove();
            return false;
        }
        ::close(m_memory);
        m_memory = higher;
        m_path = "/proc/self/fd/" + std::to_string(m_memory);
    }
    return true;
}

void CPrivateLibraryCopy::Remove()
{
    Platform::ForgetOnTerminate(m_onTerminate);
    m_onTerminate = -1;
    if (!m_folder.empty())
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
        ::rmdir(m_folder.c_str());
    }
    if (m_memory >= 0)
        ::close(m_memory);
    m_memory = -1;
    m_path.clear();
    m_folder.clear();
}
