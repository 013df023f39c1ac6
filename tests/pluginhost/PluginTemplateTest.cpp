// The template bundle packed at build time: unpacked under a typed name, the new project builds with
// CMake into a plug-in that the loader loads cleanly and whose operation runs.
#include "pluginapi/ITessorelApp.h"
#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/PluginBundle.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Records the messages of the operation; everything else goes on.
class CMessageHost : public TessorelPlugin::ITessorelApp
{
public:
    void* GetMainWindow() override { return nullptr; }
    std::int32_t Reserved(std::int32_t, std::int32_t) override { return 0; }
    bool SetProgress(std::int32_t, std::int32_t) override { return true; }
    bool SetStatusText(const TessorelPlugin::String*) override { return true; }
    void ShowMessage(const TessorelPlugin::String* text) override { message = text->GetText(); }
    bool ShowResult(const TessorelPlugin::MESH*, const TessorelPlugin::LANDMARKPOINTS*, bool) override
    {
        return true;
    }
    bool AddResultToProject(const TessorelPlugin::MESH*, const TessorelPlugin::LANDMARKPOINTS*,
                            const TessorelPlugin::String*) override
    {
        return false;
    }
    bool ImportFileToProject(const TessorelPlugin::String*) override { return false; }
    bool StoreNamedPointSet(std::int32_t, const TessorelPlugin::LANDMARKPOINTS*) override { return false; }
    std::string message;
};

TEST(PluginTemplateTest, UnpackedProjectBuildsIntoAPluginThatLoadsCleanly)
{
    StreamTest::TempFolder folder;
    std::string error;
    ASSERT_TRUE(UnpackPluginBundle(TESSOREL_PLUGIN_BUNDLE, folder.File(""), "My Plugin-2",
                                   kPluginProjectAllFiles, error))
        << error;
    const fs::path project = folder.File("MyPlugin2");
    ASSERT_TRUE(fs::exists(project / "MyPlugin2.cpp"));
    ASSERT_TRUE(fs::exists(project / "MyPlugin2.h"));
    ASSERT_TRUE(fs::exists(project / "CMakeLists.txt"));
    // The build file names the library it builds after the project, with no placeholder left.
    std::ifstream cmakeFile(project / "CMakeLists.txt");
    const std::string cmakeText((std::istreambuf_iterator<char>(cmakeFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, cmakeText.find("\"MyPlugin2.so\"")) << cmakeText;
    EXPECT_EQ(std::string::npos, cmakeText.find("<project name>")) << cmakeText;
    const std::string build = (project / "build").string();
    const std::string configure = "cmake -S '" + project.string() + "' -B '" + build +
                                  "' -DTESSOREL_SDK_DIR='" + TESSOREL_SOURCE_DIR + "' > '" +
                                  folder.File("log.txt") + "' 2>&1";
    ASSERT_EQ(0, std::system(configure.c_str()));
    ASSERT_EQ(
        0, std::system(("cmake --build '" + build + "' >> '" + folder.File("log.txt") + "' 2>&1").c_str()));

    // Installed as the project's build file says: copied into a plug-ins folder.
    const fs::path installed = folder.File("Plugins/MyPlugin2.so");
    fs::create_directories(installed.parent_path());
    ASSERT_EQ(0, std::system(("cp '" + build + "/MyPlugin2.so' '" + installed.string() + "'").c_str()));
    CPluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(installed.string(), "MyPlugin2.so", false));
    EXPECT_EQ("", plugin.GetErrorText());
    EXPECT_EQ(258, plugin.GetVersion());
    EXPECT_EQ("My Plugin-2", plugin.GetDisplayName()) << "the typed name replaces the template's";
    ASSERT_EQ(1u, plugin.GetOperationCount());
    TessorelPlugin::Vector<TessorelPlugin::MESH> meshes;
    TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS> sets;
    sets.Resize(2);
    CMessageHost host;
    EXPECT_TRUE(plugin.InvokeOperation(plugin.GetOperation(0)->type, 0, &meshes, &sets, &host));
    EXPECT_EQ("My Plugin-2 received 2 landmark sets and 0 meshes.", host.message);

    // The author changes the message, rebuilds and copies the new library over the loaded one with cp,
    // which writes into the same file: the loaded plug-in goes on running its own code, and the rebuilt
    // one is what the next load runs.
    const fs::path source = project / "MyPlugin2.cpp";
    std::ifstream sourceFile(source);
    std::string text((std::istreambuf_iterator<char>(sourceFile)), std::istreambuf_iterator<char>());
    sourceFile.close();
    const std::size_t at = text.find(" received ");
    ASSERT_NE(std::string::npos, at) << text;
    text.replace(at, 10, " was rebuilt and got ");
    std::ofstream(source) << text;
    ASSERT_EQ(
        0, std::system(("cmake --build '" + build + "' >> '" + folder.File("log.txt") + "' 2>&1").c_str()));
    ASSERT_EQ(0, std::system(("cp '" + build + "/MyPlugin2.so' '" + installed.string() + "'").c_str()));
    EXPECT_EQ("My Plugin-2", plugin.GetPluginName());
    EXPECT_TRUE(plugin.InvokeOperation(plugin.GetOperation(0)->type, 0, &meshes, &sets, &host));
    EXPECT_EQ("My Plugin-2 received 2 landmark sets and 0 meshes.", host.message);
    CPluginLibrary rebuilt;
    ASSERT_TRUE(rebuilt.Load(installed.string(), "MyPlugin2.so", false));
    EXPECT_TRUE(rebuilt.InvokeOperation(rebuilt.GetOperation(0)->type, 0, &meshes, &sets, &host));
    EXPECT_EQ("My Plugin-2 was rebuilt and got 2 landmark sets and 0 meshes.", host.message);
}

// A plug-in runs from a private copy whose file is gone once it is loaded, so that no end of the program
// leaves it behind; the debug plug-in's copy stays, for a debugger, until it is unloaded. The copy's
// folder is the user's alone.
TEST(PluginTemplateTest, APluginRunsFromAPrivateCopyThatLeavesNothingBehind)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("HostServicesPlugin.so");
    fs::copy_file(fs::path(TESSOREL_TEST_PLUGIN_DIR) / "HostServicesPlugin.so", path);
    for (const bool debug : {false, true})
    {
        SCOPED_TRACE(debug);
        CPluginLibrary plugin;
        ASSERT_TRUE(plugin.Load(path, "HostServicesPlugin.so", debug));
        EXPECT_EQ("", plugin.GetErrorText());
        Dl_info info{};
        ASSERT_NE(0, dladdr(plugin.GetExport("GetPluginName"), &info));
        const fs::path copy = info.dli_fname;
        EXPECT_NE(fs::path(path), copy);
        EXPECT_EQ("HostServicesPlugin.so", copy.filename());
        EXPECT_EQ(debug, fs::exists(copy));
        EXPECT_EQ(debug, fs::exists(copy.parent_path()));
        if (debug)
        {
            EXPECT_EQ(fs::perms::owner_all, fs::status(copy.parent_path()).permissions() & fs::perms::all)
                << "the copy's folder is the user's alone";
        }
        EXPECT_EQ(std::string("Host Services Test") + (debug ? " (debug)" : ""), plugin.GetDisplayName());
        plugin.Unload();
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_FALSE(fs::exists(copy.parent_path()));
        EXPECT_TRUE(fs::exists(path));
    }
}

} // namespace
