/*
 * Makes the folders from the outermost inwards, since create_directory needs the parent to exist;
 * its errors are ignored because the closing is_directory test decides the result.
 */
#include "project/CreateFolderPath.h"

#include <filesystem>

bool CreateFolderPath(const std::string& path, bool endsWithFileName)
{
    std::error_code ignored;
    // Starting at 1 skips a leading '/', which would give an empty name: "/a/b/" makes "/a", then
    // "/a/b".
    for (std::size_t i = 1; i < path.size(); ++i)
    {
        if (path[i] == '/')
            std::filesystem::create_directory(path.substr(0, i), ignored);
    }
    std::string folder = path;
    if (endsWithFileName)
    {
        const std::size_t slash = path.find_last_of('/');
        folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    }
    else if (!path.empty())
        std::filesystem::create_directory(path, ignored);
    return !folder.empty() && std::filesystem::is_directory(folder, ignored);
}
