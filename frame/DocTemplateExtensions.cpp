/*
 * Compares a path's extension with the entries of a semicolon-separated list and turns such a list
 * into a file-dialog pattern, splitting it afresh on each call.
 */
#include "frame/DocTemplateExtensions.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace
{

std::string ExtensionOf(const std::string& text)
{
    const std::size_t dot = text.rfind('.');
    return dot == std::string::npos ? std::string() : text.substr(dot);
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    // The size test must come first, because std::equal reads as many characters from b as a
    // holds.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

bool MatchesExtensionList(const std::string& path, const std::string& extensionList)
{
    // Directories are cut off first so that a dot in a folder name does not count: "/a.b/part" has
    // no extension.
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string extension = ExtensionOf(name);
    if (extension.empty())
        return false;
    std::istringstream entries(extensionList);
    std::string entry;
    while (std::getline(entries, entry, ';'))
    {
        const std::string entryExtension = ExtensionOf(entry);
        if (!entryExtension.empty() && EqualIgnoringCase(entryExtension, extension))
            return true;
    }
    return false;
}

std::string FilterFromExtensionList(const std::string& extensionList)
{
    std::istringstream entries(extensionList);
    std::string entry;
    std::string filter;
    while (std::getline(entries, entry, ';'))
    {
        if (entry.empty())
            continue;
        // Testing the result keeps empty entries from leaving stray separators: ".ply;;.stl" gives
        // "*.ply;*.stl".
        if (!filter.empty())
            filter += ';';
        filter += '*' + entry;
    }
    return filter;
}
