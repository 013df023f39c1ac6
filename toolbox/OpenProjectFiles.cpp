#include "toolbox/OpenProjectFiles.h"

#include "platform/OpenFileCalls.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace
{

struct COpenFile
{
    std::string path;
    // Device and inode when the file could be looked at while it was recorded.
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
};

std::mutex g_mutex;
std::map<const void*, COpenFile> g_files;

bool Identify(const std::string& path, dev_t& device, ino_t& inode)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0)
        return false;
    device = status.st_dev;
    inode = status.st_ino;
    return true;
}

std::string Resolved(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::absolute(path, error).lexically_normal().string() : resolved.string();
}

bool IsSameFile(const COpenFile& open, const std::string& path)
{
    // A project file known by device and inode is that file wherever it is: once deleted or replaced, its
    // path names no open project, and a new file may be written there (a Save As of the lost project). A
    // path to no file is compared by its spelling, resolved, while the open file is still at its path.
    dev_t device = 0;
    ino_t inode = 0;
    if (Identify(path, device, inode))
    {
        if (open.known)
            return open.device == device && open.inode == inode;
        dev_t nowDevice = 0;
        ino_t nowInode = 0;
        return Identify(open.path, nowDevice, nowInode) && nowDevice == device && nowInode == inode;
    }
    if (open.known)
    {
        dev_t nowDevice = 0;
        ino_t nowInode = 0;
        if (!Identify(open.path, nowDevice, nowInode) || nowDevice != open.device || nowInode != open.inode)
            return false;
    }
    return Resolved(open.path) == Resolved(path);
}

} // namespace

void SetOpenProjectFile(const void* owner, const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (path.empty())
    {
        g_files.erase(owner);
        return;
    }
    COpenFile file;
    file.path = path;
    file.known = Identify(path, file.device, file.inode);
    g_files[owner] = file;
}

std::string FindOpenProjectFile(const std::string& path)
{
    if (path.empty())
        return {};
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& [owner, file] : g_files)
        if (IsSameFile(file, path))
            return file.path;
    return {};
}

std::string CheckNotOpenProject(const std::string& path)
{
    const std::string project = FindOpenProjectFile(path);
    if (!project.empty())
        return "The file " + path + " is the open project " + project +
               ". It was not written: the open project is never overwritten. Choose another name or folder.";
    // Another copy of the program holds its project file locked for as long as it has it open.
    if (!path.empty() && Platform::IsFileLockedElsewhere(path))
        return "The file " + path + " is a project open in another window of Tessorel. It was not written: "
               "a project open elsewhere is never overwritten. Choose another name or folder.";
    return {};
}
