/*
 * The constructor makes a folder named after the process id and points the environment at it; on
 * failure m_folder stays empty, the environment is untouched and the destructor removes nothing.
 */
#include "common/PrivateTempFolder.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

CPrivateTempFolder::CPrivateTempFolder()
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return;
    const std::filesystem::path folder = base / ("tessorel-test-" + std::to_string(::getpid()));
    // Leftovers under a reused process id must go first, as create_directory answers false for an
    // existing folder.
    std::filesystem::remove_all(folder, error);
    if (!std::filesystem::create_directory(folder, error) || error)
        return;
    m_folder = folder;
    ::setenv("TMPDIR", m_folder.c_str(), 1);
    // The program's cache folder (private plug-in copies) goes there as well.
    ::setenv("XDG_CACHE_HOME", (m_folder / "cache").c_str(), 1);
}

CPrivateTempFolder::~CPrivateTempFolder()
{
    if (m_folder.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}
