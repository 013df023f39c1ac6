#include "pluginhost/ScanPluginFolder.h"

#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/PluginManagerTexts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr uid_t kBob = 54321; // an id no account of the machine is expected to use

// A plug-in folder of the test's own, removed at the end; its path as the system resolves it.
struct SPluginFolder
{
    std::string path;
    SPluginFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "plugin-folder-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = fs::canonical(pattern).string();
        ::chmod(path.c_str(), 0755);
    }
    ~SPluginFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

std::string RefusalOf(const std::vector<SPluginFolderEntry>& entries, const std::string& name)
{
    for (const SPluginFolderEntry& entry : entries)
        if (entry.name == name)
            return entry.refusal;
    return "(not listed)";
}

// Every entry named like a plug-in is listed by name, and each that cannot be loaded says why: a link that
// leads nowhere (a share not mounted), a folder named *.so, a link another user placed (at its load);
// hidden entries and other names are not plug-ins. A folder that others may write refuses every entry, sticky
// bit or not.
TEST(ScanPluginFolderTest, EveryEntryIsListedAndEachThatCannotLoadSaysWhy)
{
    const SPluginFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string f = folder.path;
    std::ofstream(f + "/good.so") << "code";
    std::ofstream(f + "/.hidden.so") << "code";
    std::ofstream(f + "/readme.txt") << "text";
    fs::create_directory(f + "/folder.so");
    fs::create_symlink("/nonexistent-share/lab/tool.so", f + "/dangling.so");
    fs::create_symlink(fs::path(TESSOREL_TEST_PLUGIN_DIR) / "CompletePlugin.so", f + "/zz.so");
    const bool root = ::geteuid() == 0;
    if (root)
    {
        ASSERT_EQ(0, ::lchown((f + "/zz.so").c_str(), kBob, kBob));
    }

    const std::vector<SPluginFolderEntry> entries = ScanPluginFolder(f);
    std::vector<std::string> names;
    for (const SPluginFolderEntry& entry : entries)
        names.push_back(entry.name);
    EXPECT_EQ((std::vector<std::string>{"dangling.so", "folder.so", "good.so", "zz.so"}), names);
    EXPECT_EQ("", RefusalOf(entries, "good.so"));
    EXPECT_EQ(
        f + "/dangling.so is a link to /nonexistent-share/lab/tool.so, which cannot be reached (No such "
            "file or directory): is the share or disk it lies on mounted?",
        RefusalOf(entries, "dangling.so"));
    EXPECT_EQ(f + "/folder.so is a folder, not a plug-in library: a plug-in is one file",
              RefusalOf(entries, "folder.so"));
    // A link another user placed is refused when loaded, with its owner named.
    EXPECT_EQ("", RefusalOf(entries, "zz.so"));
    if (root)
    {
        CPluginLibrary plugin;
        EXPECT_FALSE(plugin.Load(f + "/zz.so", "zz.so", false));
        EXPECT_NE(std::string::npos,
                  plugin.GetErrorText().find(f + "/zz.so is a link that belongs to the user of id 54321, who "
                                                 "chose where it leads and can point it elsewhere"))
            << plugin.GetErrorText();
    }

    // Others may add entries to a folder they can write, sticky bit or not.
    for (const mode_t mode : {01777, 0777})
    {
        SCOPED_TRACE(mode);
        ::chmod(f.c_str(), mode);
        for (const SPluginFolderEntry& entry : ScanPluginFolder(f))
        {
            EXPECT_EQ(0u, entry.refusal.find("the plug-in folder is not yours and root's alone: " + f +
                                             " can be written by every user"))
                << entry.refusal;
            EXPECT_EQ(mode == 01777,
                      entry.refusal.find("its sticky bit keeps others from replacing what is "
                                         "yours, not from adding entries of their own") != std::string::npos)
                << entry.refusal;
        }
    }
    ::chmod(f.c_str(), 0755);
    EXPECT_TRUE(ScanPluginFolder(f + "/missing").empty()) << "no folder, no plug-ins";
}

// The start box lists every plug-in that did not load cleanly: those refused or not loaded, then those
// loaded with errors, plug-ins with the same reason together, and says where the details stay.
TEST(ScanPluginFolderTest, TheStartBoxNamesEveryPluginThatDidNotLoadCleanly)
{
    std::vector<std::unique_ptr<CPluginLibrary>> plugins;
    const auto refused = [&](const std::string& name, const std::string& reason)
    {
        plugins.push_back(std::make_unique<CPluginLibrary>());
        plugins.back()->Refuse("/p/" + name, name, reason);
    };
    refused("a.so", "the plug-in folder is not yours");
    refused("b.so", "the plug-in folder is not yours");
    refused("dangling.so", "/p/dangling.so is a link to /x.so, which cannot be reached");
    plugins.push_back(std::make_unique<CPluginLibrary>());
    ASSERT_TRUE(plugins.back()->Load((fs::path(TESSOREL_TEST_PLUGIN_DIR) / "Version999Plugin.so").string(),
                                     "Version999Plugin.so", false));
    plugins.push_back(std::make_unique<CPluginLibrary>());
    ASSERT_TRUE(plugins.back()->Load((fs::path(TESSOREL_TEST_PLUGIN_DIR) / "CompletePlugin.so").string(),
                                     "CompletePlugin.so", false));
    ASSERT_TRUE(plugins.back()->GetErrorText().empty());
    EXPECT_EQ(
        "3 plug-ins were not loaded, so their operations are not offered under Custom Plugins:\r\n"
        "\r\na.so, b.so:\r\nthe plug-in folder is not yours\r\n"
        "\r\ndangling.so:\r\nThe plug-in file /p/dangling.so was not loaded:\r\n/p/dangling.so is a link "
        "to /x.so, which cannot be reached\r\n"
        "\r\nA plug-in was loaded with errors; what it offers is under Custom Plugins:\r\n"
        "\r\nVersion999Plugin.so:\r\nThe plug-in reports interface version 999; this program supports "
        "versions 256, 257 and 258.\r\n"
        "\r\nTools > Plugin Manager... keeps these details.",
        PluginManagerTexts::NotLoadedAtStart(plugins));
    EXPECT_FALSE(plugins[0]->IsLoaded());
    EXPECT_EQ("a.so (not loaded)", PluginManagerTexts::ListLine(*plugins[0]))
        << "the Plugin Manager lists a refused entry as not loaded";
}

} // namespace
