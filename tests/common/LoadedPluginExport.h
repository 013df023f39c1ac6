#pragma once

#include "pluginhost/CPluginLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// An export (TestLog, TestRelease, ...) of a test plug-in the program loaded, found by its file name in the
// plug-in's label. The program runs a private copy of each plug-in, so the export is reached through the
// loaded library, never by opening the file again. Null, with a test failure, when it is not loaded.
template <typename Function>
Function LoadedPluginExport(const std::vector<std::unique_ptr<CPluginLibrary>>& plugins, const std::string& file,
                            const char* name)
{
    for (const auto& loaded : plugins)
        if (loaded->GetFileLabel().find(file) != std::string::npos && loaded->IsLoaded())
            return reinterpret_cast<Function>(loaded->GetExport(name));
    ADD_FAILURE() << file << " is not loaded";
    return nullptr;
}
