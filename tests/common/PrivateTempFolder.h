#pragma once

#include <filesystem>

// Gives the test process a temporary folder of its own: TMPDIR points into a fresh folder under the system
// temporary folder for the object's lifetime (and XDG_CACHE_HOME to its "cache" subfolder), so that test
// programs run side by side (ctest -j, several build folders on one machine) never share or delete each
// other's scratch files. The folder and what the tests left in it are removed at the end.
class CPrivateTempFolder
{
public:
    CPrivateTempFolder();
    ~CPrivateTempFolder();
    CPrivateTempFolder(const CPrivateTempFolder&) = delete;
    CPrivateTempFolder& operator=(const CPrivateTempFolder&) = delete;

private:
    std::filesystem::path m_folder;
};
