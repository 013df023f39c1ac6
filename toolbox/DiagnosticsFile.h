#pragma once

// Diagnostic files are written only into the folder that the environment variable TESSOREL_DIAGNOSTICS
// names; without it nothing is written.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace Toolbox
{

// The path of diagnostic file `name` in the diagnostics folder, or nothing when no folder is named.
inline std::optional<std::filesystem::path> DiagnosticsFile(const std::string& name)
{
    const char* folder = std::getenv("TESSOREL_DIAGNOSTICS");
    if (folder == nullptr || *folder == '\0')
        return std::nullopt;
    return std::filesystem::path(folder) / name;
}

} // namespace Toolbox
