/*
 * Cuts a path at its last separator and last dot; both getters run that split and keep one part.
 */
#include "project/SplitPath.h"

void SplitPath(const std::string& path, std::string& folder, std::string& title, std::string& extension)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // In "a.b/c" the dot at 1 lies before the name at 4, so there is no extension.
    const bool hasExtension = dot != std::string::npos && dot >= nameStart;
    // path must not alias folder or title, as it is read again after each is assigned.
    folder = path.substr(0, nameStart);
    title = path.substr(nameStart, (hasExtension ? dot : path.size()) - nameStart);
    extension = hasExtension ? path.substr(dot) : std::string();
}

std::string GetFileTitle(const std::string& path)
{
    std::string folder, title, extension;
    SplitPath(path, folder, title, extension);
    return title;
}

std::string GetFileExtension(const std::string& path)
{
    std::string folder, title, extension;
    SplitPath(path, folder, title, extension);
    return extension;
}
