/*
 * Builds the closing message of a save by probing the part files beside path one index after
 * another and naming each with its size in decimal units.
 */
#include "trees/DescribeSavedAnimation.h"

#include "blobs/SpanningPartPath.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace
{
// A size as people read it: "812 bytes", "34 kB", "52 MB", "2.1 GB".
std::string FormatSize(std::uintmax_t bytes)
{
    char text[32];
    if (bytes < 1000)
        std::snprintf(text, sizeof text, "%u bytes", unsigned(bytes));
    else if (bytes < 1000000)
        std::snprintf(text, sizeof text, "%.0f kB", double(bytes) / 1e3);
    else if (bytes < 1000000000)
        std::snprintf(text, sizeof text, "%.0f MB", double(bytes) / 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / 1e9);
    return text;
}
} // namespace

std::string DescribeSavedAnimation(const std::string& path)
{
    std::string parts;
    // Nothing tells the number of parts, so the first index whose size cannot be read ends the
    // list; a part beyond a gap is not named. The error_code overload makes a missing file end the
    // loop instead of throwing.
    for (int index = 0;; ++index)
    {
        const std::filesystem::path part = SpanningPartPath(path, index);
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(part, error);
        if (error)
            break;
        parts += (parts.empty() ? "" : ", ") + part.filename().string() + " (" + FormatSize(size) + ")";
    }
    std::string text = "Animation saved to " + path;
    if (!parts.empty())
        text += "; its frames are in " + parts;
    return text + ".";
}
