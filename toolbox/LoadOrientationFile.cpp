#include "toolbox/LoadOrientationFile.h"

#include "toolbox/CFile.h"
#include "toolbox/ReadOrientation.h"

bool LoadOrientationFile(const std::string& path, CViewOrientation& orientation, Toolbox::CMemoryFile* extra,
                         std::string& error)
{
    if (path.empty())
    {
        error = "No file name was given for the orientation.";
        return false;
    }
    Toolbox::CFile file;
    if (!file.Open(path, Toolbox::CGenericFile::kAccessRead))
    {
        error = path + ": cannot be opened for reading.";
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
