// libFuzzer target for the plug-in project bundle: the input is unpacked as a bundle into a fresh folder.
// Nothing may appear outside that folder, a refused bundle leaves the projects folder empty, and every
// file an accepted bundle writes lies directly in the project folder or its "res" subfolder.

#include "pluginhost/PluginBundle.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{

#define FUZZ_CHECK(condition)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            std::abort();                                                                                    \
    } while (0)

const fs::path& Root()
{
    static const fs::path root =
        fs::temp_directory_path() / ("FuzzPluginBundle-" + std::to_string(::getpid()));
    return root;
}

std::size_t CountEntries(const fs::path& folder)
{
    std::size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path root = Root();
    fs::remove_all(root);
    fs::create_directories(root / "projects");
    const std::string bundle = (root / "pluginproject.bundle").string();
    std::ofstream(bundle, std::ios::binary).write(reinterpret_cast<const char*>(data), size);

    // The first byte picks the project type and the typed name, so hostile names are tried as well.
    const char* const names[] = {"My Plugin-2", "MyPlugin", "a/../../x", "..", "res"};
    const int type = size > 0 && (data[0] & 1) ? kPluginProjectSourcesOnly : kPluginProjectAllFiles;
    const char* name = names[size > 0 ? (data[0] >> 1) % 5 : 0];
    std::string error;
    const bool unpacked = UnpackPluginBundle(bundle, (root / "projects").string(), name, type, error);

    FUZZ_CHECK(CountEntries(root) == 1 + CountEntries(root / "projects") + 1);
    if (!unpacked)
    {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(fs::is_empty(root / "projects"));
    }
    else
    {
        const fs::path project = root / "projects" / SafePluginProjectName(name);
        for (const auto& entry : fs::recursive_directory_iterator(root / "projects"))
        {
            const fs::path parent = entry.path().parent_path();
            FUZZ_CHECK(entry.path() == project || parent == project || parent == project / "res");
            FUZZ_CHECK(!entry.is_symlink());
        }
    }
    return 0;
}
