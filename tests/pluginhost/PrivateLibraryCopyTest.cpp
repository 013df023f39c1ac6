// Where a plug-in's private copy goes, and that every plug-in loads wherever the temporary folder is
// unusable: noexec, missing, read-only, or with the cache folder full.
#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/CPrivateLibraryCopy.h"
#include "pluginhost/PluginManagerTexts.h"

#include "common/ScopedEnvironment.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

bool IsEmptyOrMissing(const fs::path& folder)
{
    std::error_code code;
    return !fs::exists(folder, code) || fs::is_empty(folder, code);
}

// The order of the copies tried, through a loader that refuses some paths: the first copy that loads is
// kept, and only when none does is the file itself loaded, with the reason of every copy in the warning.
TEST(PrivateLibraryCopyTest, TheFirstCopyThatLoadsIsUsedAndTheFileItselfOnlyWhenNoneDoes)
{
    StreamTest::TempFolder folder;
    const fs::path scratch = folder.File("");
    const fs::path cache = scratch / "cache" / "Tessorel";
    const fs::path temporary = scratch / "tmp";
    fs::create_directories(temporary);
    const CScopedEnvironment environment{{"TMPDIR", temporary.string()},
                                         {"XDG_CACHE_HOME", (scratch / "cache").string()}};
    const std::string original = (scratch / "Lib.so").string();
    std::ofstream(original) << "library bytes";
    const auto inMemory = [](const std::string& path) { return path.rfind("/proc/self/fd/", 0) == 0; };
    const auto under = [](const fs::path& folder)
    {
        return [folder](const std::string& path)
        { return fs::path(path).parent_path().parent_path() == folder; };
    };
    struct SCase
    {
        const char* what;
        std::function<bool(const std::string&)> refused;
        std::function<bool(const std::string&)> loaded; // what the loaded path must be
        bool warned;
    };
    const std::vector<SCase> cases = {
        {"every copy loads", [](const std::string&) { return false; }, under(cache), false},
        {"the cache folder forbids programs", under(cache), under(temporary), false},
        {"no folder allows programs",
         [&](const std::string& path) { return path != original && !inMemory(path); }, inMemory, false},
        {"no copy loads", [&](const std::string& path) { return path != original; },
         [&](const std::string& path) { return path == original; }, true},
        {"nothing loads", [](const std::string&) { return true; }, nullptr, false},
    };
    static int handle = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> tried;
        const CPrivateLibraryCopy::Opener open = [&](const std::string& path, std::string& reason) -> void*
        {
            tried.push_back(path);
            std::string bytes;
            std::getline(std::ifstream(path), bytes);
            EXPECT_EQ("library bytes", bytes) << path;
            if (!c.refused(path))
                return &handle;
            reason = "refused " + path;
            return nullptr;
        };
        CPrivateLibraryCopy copy;
        std::string warning;
        std::string reason;
        void* loaded = copy.Load(original, open, warning, reason);
        ASSERT_FALSE(tried.empty());
        EXPECT_EQ(c.loaded != nullptr, loaded != nullptr);
        if (c.loaded)
        {
            EXPECT_TRUE(c.loaded(tried.back())) << tried.back();
            EXPECT_EQ(tried.back() == original ? "" : tried.back(), copy.GetPath());
            EXPECT_EQ("", reason);
        }
        else
        {
            EXPECT_EQ("refused " + original, reason);
        }
        EXPECT_EQ(c.warned, !warning.empty()) << warning;
        for (std::size_t i = 0; c.warned && i + 1 < tried.size(); ++i)
            EXPECT_NE(std::string::npos, warning.find("refused " + tried[i])) << warning;
        copy.Remove();
        EXPECT_TRUE(IsEmptyOrMissing(cache)) << "a copy that did not load, or was removed, leaves nothing";
        EXPECT_TRUE(IsEmptyOrMissing(temporary));
    }
}

// A cache folder that is a link to a folder every user may write is passed over: the copy goes to the next
// place, nothing is left in the shared folder, and when no copy loads the warning gives the reason.
TEST(PrivateLibraryCopyTest, APlaceOthersCanWriteIsPassedOverWithTheReason)
{
    StreamTest::TempFolder folder;
    const fs::path scratch = folder.File("");
    const fs::path shared = scratch / "shared";
    const fs::path temporary = scratch / "tmp";
    fs::create_directories(temporary);
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all);
    fs::create_directories(scratch / "cache");
    fs::create_directory_symlink(shared, scratch / "cache" / "Tessorel");
    const CScopedEnvironment environment{{"TMPDIR", temporary.string()},
                                         {"XDG_CACHE_HOME", (scratch / "cache").string()}};
    const std::string original = (scratch / "Lib.so").string();
    std::ofstream(original) << "library bytes";
    static int handle = 0;
    for (const bool copiesLoad : {true, false})
    {
        SCOPED_TRACE(copiesLoad ? "copies load" : "no copy loads");
        std::vector<std::string> tried;
        const CPrivateLibraryCopy::Opener open = [&](const std::string& path, std::string& reason) -> void*
        {
            tried.push_back(path);
            reason = "refused";
            return copiesLoad || path == original ? &handle : nullptr;
        };
        CPrivateLibraryCopy copy;
        std::string warning;
        std::string reason;
        ASSERT_EQ(&handle, copy.Load(original, open, warning, reason));
        EXPECT_EQ(temporary, fs::path(tried.front()).parent_path().parent_path()) << tried.front();
        EXPECT_TRUE(IsEmptyOrMissing(shared));
        EXPECT_EQ(copiesLoad ? std::string::npos : 0u,
                  warning.find((scratch / "cache" / "Tessorel").string() + ": " + shared.string() +
                               " (where the link " + (scratch / "cache" / "Tessorel").string() +
                               " leads) can be written by every user ("))
            << warning;
    }
}

// Plug-ins loaded one after another from copies in memory, each copy closed once loaded (as the host does):
// every one runs its own code, though the later copies get the descriptor numbers of the earlier ones.
TEST(PrivateLibraryCopyTest, EachPluginLoadedFromMemoryRunsItsOwnCode)
{
    const CPrivateLibraryCopy::Opener inMemoryOnly = [](const std::string& path, std::string& reason) -> void*
    {
        if (path.rfind("/proc/self/fd/", 0) != 0)
        {
            reason = "no folder allows programs";
            return nullptr;
        }
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        reason = module == nullptr ? dlerror() : "";
        return module;
    };
    struct SLoaded
    {
        const char* file;
        const char* name;
        void* module = nullptr;
    };
    std::vector<SLoaded> plugins = {{"HostServicesPlugin.so", "Host Services Test"},
                                    {"CompletePlugin.so", "Complete Test Plugin"},
                                    {"ManyOperationsPlugin.so", "Many Operations Test"}};
    for (SLoaded& plugin : plugins)
    {
        CPrivateLibraryCopy copy;
        std::string warning;
        std::string reason;
        plugin.module = copy.Load(std::string(TESSOREL_TEST_PLUGIN_DIR) + "/" + plugin.file, inMemoryOnly,
                                  warning, reason);
        ASSERT_NE(nullptr, plugin.module) << plugin.file << ": " << reason;
        EXPECT_EQ("", warning);
    }
    for (const SLoaded& plugin : plugins)
    {
        const auto name = reinterpret_cast<const char* (*)()>(dlsym(plugin.module, "GetPluginName"));
        ASSERT_NE(nullptr, name) << plugin.file;
        EXPECT_STREQ(plugin.name, name()) << plugin.file;
    }
    for (const SLoaded& plugin : plugins)
        dlclose(plugin.module);
}

// A tmpfs mounted for one test; Mounted() is false where this process may not mount.
class CScratchMount
{
public:
    CScratchMount(const fs::path& at, unsigned long flags, const std::string& options) : m_at(at)
    {
        fs::create_directories(at);
        m_mounted = ::mount("tmpfs", at.c_str(), "tmpfs", flags, options.c_str()) == 0;
        if (!m_mounted)
            m_reason = std::strerror(errno);
    }
    ~CScratchMount()
    {
        if (m_mounted)
            ::umount2(m_at.c_str(), MNT_DETACH);
    }
    CScratchMount(const CScratchMount&) = delete;
    CScratchMount& operator=(const CScratchMount&) = delete;
    bool Mounted() const { return m_mounted; }
    const std::string& Reason() const { return m_reason; }

private:
    fs::path m_at;
    bool m_mounted = false;
    std::string m_reason;
};

// Fills the file system of folder until no byte more fits.
void Fill(const fs::path& folder)
{
    std::ofstream file(folder / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (file.write(block.data(), static_cast<std::streamsize>(block.size())) && file.flush())
    {
    }
}

// The test plug-in loads cleanly from a file that is then overwritten in place by another library, as cp
// does with a rebuilt one: the loaded plug-in goes on answering with its own code.
void ExpectLoadsAndSurvivesAnOverwrite(const fs::path& folder)
{
    const fs::path path = folder / "HostServicesPlugin.so";
    fs::copy_file(fs::path(TESSOREL_TEST_PLUGIN_DIR) / "HostServicesPlugin.so", path,
                  fs::copy_options::overwrite_existing);
    CPluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(path.string(), "HostServicesPlugin.so", false)) << plugin.GetErrorText();
    EXPECT_EQ("", plugin.GetErrorText());
    EXPECT_EQ("Host Services Test", plugin.GetDisplayName());
    EXPECT_LT(0u, plugin.GetOperationCount());
    {
        std::ifstream other(fs::path(TESSOREL_TEST_PLUGIN_DIR) / "CompletePlugin.so", std::ios::binary);
        std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc)
            << other.rdbuf();
    }
    EXPECT_EQ("Host Services Test", plugin.GetPluginName());
}

TEST(PrivateLibraryCopyTest, PluginsLoadWhereverTheTemporaryFolderCannotBeUsed)
{
    StreamTest::TempFolder folder;
    const fs::path scratch = folder.File("");
    const fs::path plugins = scratch / "Plugins";
    fs::create_directories(plugins);
    {
        SCOPED_TRACE("TMPDIR names a folder that does not exist, the cache folder cannot be made");
        std::ofstream(scratch / "file") << "a file where the cache folder's parent should be";
        const CScopedEnvironment environment{{"TMPDIR", (scratch / "missing").string()},
                                             {"XDG_CACHE_HOME", (scratch / "file" / "cache").string()}};
        ExpectLoadsAndSurvivesAnOverwrite(plugins);
    }
    const CScratchMount noexec(scratch / "noexec", MS_NOEXEC | MS_NOSUID | MS_NODEV, "size=16m,mode=0700");
    if (!noexec.Mounted())
        GTEST_SKIP() << "no file system can be mounted here (" << noexec.Reason()
                     << "): the noexec, read-only and full-cache cases are not run";
    const CScratchMount readOnly(scratch / "readonly", MS_RDONLY, "size=1m");
    const CScratchMount full(scratch / "full", 0, "size=64k,mode=0700");
    ASSERT_TRUE(readOnly.Mounted() && full.Mounted());
    Fill(scratch / "full");
    const std::string cache = (scratch / "cache").string();
    struct SCase
    {
        const char* what;
        std::string tmpdir;
        std::string cacheHome;
    };
    const std::vector<SCase> cases = {
        {"TMPDIR forbids programs", (scratch / "noexec").string(), cache},
        {"TMPDIR is read-only", (scratch / "readonly").string(), cache},
        {"the cache folder is full, TMPDIR forbids programs", (scratch / "noexec").string(),
         (scratch / "full").string()},
        {"the cache folder forbids programs, TMPDIR does not exist", (scratch / "missing").string(),
         (scratch / "noexec").string()},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CScopedEnvironment environment{{"TMPDIR", c.tmpdir}, {"XDG_CACHE_HOME", c.cacheHome}};
        ExpectLoadsAndSurvivesAnOverwrite(plugins);
    }
}

// A plug-in file is run only where no one but the user and the system can change it: a library in a
// Plugins folder every user may write, one others may write in a folder of the user's, one of another
// user, one on a file system mounted noexec are each refused with the reason, and none of their code runs.
TEST(PrivateLibraryCopyTest, APluginFileOthersCouldChangeOrOnANoexecMountIsNotRun)
{
    StreamTest::TempFolder folder;
    const fs::path scratch = folder.File("");
    const fs::path library = fs::path(TESSOREL_TEST_PLUGIN_DIR) / "HostServicesPlugin.so";
    const auto place = [&](const fs::path& in, fs::perms folderMode, fs::perms fileMode)
    {
        fs::create_directories(in);
        fs::permissions(in, folderMode);
        fs::copy_file(library, in / "HostServicesPlugin.so", fs::copy_options::overwrite_existing);
        fs::permissions(in / "HostServicesPlugin.so", fileMode);
        return in / "HostServicesPlugin.so";
    };
    const fs::perms own = fs::perms::owner_all;
    const fs::perms shared = fs::perms::all;
    const fs::perms othersWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
    const fs::path another = place(scratch / "another", own, own);
    const bool chowned = ::geteuid() == 0 && ::chown(another.c_str(), 54321, 54321) == 0;
    const CScratchMount noexec(scratch / "noexec", MS_NOEXEC | MS_NOSUID | MS_NODEV, "size=16m,mode=0700");
    struct SCase
    {
        const char* what;
        fs::path path;
        std::string reason; // empty: loaded
    };
    std::vector<SCase> cases = {
        {"the user's own", place(scratch / "mine", own, own), ""},
        {"a Plugins folder every user may write", place(scratch / "open", shared, own),
         (scratch / "open").string() + " can be written by every user"},
        {"a file others may write", place(scratch / "loose", own, othersWrite),
         (scratch / "loose" / "HostServicesPlugin.so").string() + " can be written by every user"},
    };
    if (chowned)
        cases.push_back(
            {"another user's file", another, another.string() + " belongs to the user of id 54321"});
    if (noexec.Mounted())
        cases.push_back({"a Plugins folder mounted noexec", place(scratch / "noexec", own, own),
                         "mounted so that no program may run from it"});
    const CScopedEnvironment environment{{"TMPDIR", (scratch / "tmp").string()},
                                         {"XDG_CACHE_HOME", (scratch / "cache").string()}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CPluginLibrary plugin;
        EXPECT_EQ(c.reason.empty(), plugin.Load(c.path.string(), "HostServicesPlugin.so", false));
        if (c.reason.empty())
            EXPECT_EQ("Host Services Test", plugin.GetPluginName());
        else
        {
            EXPECT_NE(std::string::npos, plugin.GetErrorText().find(c.reason)) << plugin.GetErrorText();
            EXPECT_EQ(0u, plugin.GetOperationCount());
        }
    }
}

// A copy kept for a debugger goes when the program is terminated: a child keeps one and gets SIGTERM.
TEST(PrivateLibraryCopyTest, ATerminatedProgramRemovesTheCopyItKept)
{
    StreamTest::TempFolder folder;
    const fs::path scratch = folder.File("");
    const CScopedEnvironment environment{{"TMPDIR", (scratch / "tmp").string()},
                                         {"XDG_CACHE_HOME", (scratch / "cache").string()}};
    const std::string original = (scratch / "Lib.so").string();
    std::ofstream(original) << "library bytes";
    int pipe[2] = {-1, -1};
    ASSERT_EQ(0, ::pipe(pipe));
    const pid_t child = ::fork();
    ASSERT_LE(0, child);
    if (child == 0)
    {
        static int handle = 0;
        CPrivateLibraryCopy copy;
        std::string warning;
        std::string reason;
        copy.Load(
            original, [](const std::string&, std::string&) -> void* { return &handle; }, warning, reason);
        const std::string path = copy.GetPath() + "\n";
        if (::write(pipe[1], path.data(), path.size()) != static_cast<ssize_t>(path.size()))
            ::_exit(2);
        ::raise(SIGTERM);
        ::_exit(3);
    }
    ::close(pipe[1]);
    std::string path;
    char c = 0;
    while (::read(pipe[0], &c, 1) == 1 && c != '\n')
        path += c;
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    ASSERT_EQ(scratch / "cache" / "Tessorel", fs::path(path).parent_path().parent_path()) << path;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
}

// A helper library the plug-in links by its run path is loaded by the system from its own file, not from
// a copy: the Plugin Manager's information names it and says how to replace it safely.
TEST(PrivateLibraryCopyTest, HelpersRunFromTheirOwnFilesAreNamed)
{
    CPluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(std::string(TESSOREL_TEST_PLUGIN_DIR) + "/HelperLinkingPlugin.so",
                            "HelperLinkingPlugin.so", false))
        << plugin.GetErrorText();
    EXPECT_EQ("Helper Linking Test", plugin.GetPluginName());
    const std::string helper = std::string(TESSOREL_TEST_PLUGIN_DIR) + "/helper/libPluginHelper.so";
    EXPECT_EQ(std::vector<std::string>{helper}, plugin.GetHelperFiles());
    const std::string text = PluginManagerTexts::Information(plugin);
    EXPECT_NE(std::string::npos,
              text.find("move a new file into its place; never copy over it):\r\n" + helper))
        << text;
}

} // namespace
