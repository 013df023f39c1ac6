/*
 * Resolves the links at the end of a path one hop at a time, giving back the original path when a
 * link cannot be read.
 */
#include "platform/FollowFileLinks.h"

#include <filesystem>
#include <system_error>

namespace Platform
{

std::string FollowFileLinks(const std::string& path)
{
    namespace fs = std::filesystem;
    constexpr int kMostLinks = 40; // the system's own limit for one path
    fs::path current = path;
    for (int hop = 0; hop < kMostLinks; ++hop)
    {
        std::error_code error;
        // symlink_status does not follow the link itself, and a missing file also ends the walk
        // here.
        if (fs::symlink_status(current, error).type() != fs::file_type::symlink)
            return current.string();
        const fs::path target = fs::read_symlink(current, error);
        if (error || target.empty())
            return path;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return path;
}

} // namespace Platform
