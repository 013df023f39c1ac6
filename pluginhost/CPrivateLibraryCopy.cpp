#include "pluginhost/CPrivateLibraryCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

// Copies everything from source to target. Returns false with errno set when a read or write fails.
bool CopyAll(int source, int target)
{
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;)
    {
        const ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got == 0)
            return true;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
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
} // namespace

bool CPrivateLibraryCopy::Make(const std::string& path, std::string& error)
{
    Remove();
    SDescriptor source{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (source.fd < 0)
    {
        error = "the file could not be read: " + std::string(std::strerror(errno));
        return false;
    }
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = (temporary != nullptr && *temporary != '\0' ? std::string(temporary) : "/tmp") +
                          "/TessorelPlugin-XXXXXX";
    // mkdtemp makes a folder only the user may enter, so that no one can put another file in the copy's
    // place.
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        error = "no private folder could be made for a copy of it: " + std::string(std::strerror(errno));
        return false;
    }
    m_folder = pattern;
    const std::string copy = m_folder + "/" + FileName(path);
    SDescriptor target{::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700)};
    bool copied = target.fd >= 0 && CopyAll(source.fd, target.fd);
    int reason = errno;
    if (target.fd >= 0 && ::close(target.fd) != 0 && copied)
    {
        copied = false;
        reason = errno;
    }
    target.fd = -1;
    m_path = copy;
    if (!copied)
    {
        error = "it could not be copied to a private folder: " + std::string(std::strerror(reason));
        Remove();
        return false;
    }
    return true;
}

void CPrivateLibraryCopy::Remove()
{
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    if (!m_folder.empty())
        ::rmdir(m_folder.c_str());
    m_path.clear();
    m_folder.clear();
}
