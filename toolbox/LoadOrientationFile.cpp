/*
 * Opens a file, passes it to the orientation reader and puts the path before the reason when
 * either step fails.
 */
#include "toolbox/LoadOrientationFile.h"

#include "toolbox/CFile.h"
#include "toolbox/ReadOrientation.h"

#include <cerrno>
#include <cstring>

bool LoadOrientationFile(const std::string& path, CViewOrientation& orientation, Toolbox::CMemoryFile* extra,
                         std::string& error)
{
    if (path.empty())
    {
        error = "No file name was given for the orientation.";
        return false;
    }
    Toolbox::CFile file;
    // Cleared so that a value left by an earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    if (!file.Open(path, Toolbox::CGenericFile::kAccessRead))
    {
        // Saved before the message is built, since string allocation may change errno.
        const int reason = errno;
        error = path + ": cannot be opened for reading" +
                (reason != 0 ? " (" + std::string(std::strerror(reason)) + ")" : std::string()) + ".";
        return false;
    }
    std::string reason;
    if (!ReadOrientation(file, orientation, extra, reason))
    {
        error = path + ": " + reason;
        return false;
    }
    return true;
}
