#include "toolbox/WriteWholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{

// Creates a temporary file beside path that did not exist before ("x": exclusive creation).
std::FILE* CreateTemporaryBeside(const std::string& path, std::string& temporaryPath, std::string& error)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporaryPath = path + ".tmp" + std::to_string(attempt);
        if (std::FILE* file = std::fopen(temporaryPath.c_str(), "wbx"))
            return file;
        if (errno != EEXIST)
            break;
    }
    error = path + ": cannot create a temporary file beside it (" + std::strerror(errno) + ").";
    return nullptr;
}

} // namespace

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error)
{
    if (path.empty())
    {
        error = "No file name was given to write.";
        return false;
    }
    std::string temporaryPath;
    std::FILE* file = CreateTemporaryBeside(path, temporaryPath, error);
    if (!file)
        return false;
    bool written = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    std::error_code ignored;
    if (!written)
    {
        error = path + ": writing " + std::to_string(bytes.size()) + " bytes failed.";
        std::filesystem::remove(temporaryPath, ignored);
        return false;
    }
    std::error_code renameError;
    std::filesystem::rename(temporaryPath, path, renameError);
    if (renameError)
    {
        error = path + ": cannot replace the file (" + renameError.message() + ").";
        std::filesystem::remove(temporaryPath, ignored);
        return false;
    }
    return true;
}
