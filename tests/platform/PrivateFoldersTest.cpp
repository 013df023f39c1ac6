#include "platform/PrivateFolders.h"

#include "common/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <grp.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A fresh folder for one test, removed with everything in it.
struct SScratch
{
    SScratch()
    {
        std::string pattern = (fs::temp_directory_path() / "private-folders-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~SScratch()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

TEST(PrivateFoldersTest, PlacesAreTriedInOrderForTheirUse)
{
    struct SCase
    {
        const char* tmpdir;
        const char* cacheHome;
        const char* home;
        std::vector<std::string> working;
        std::vector<std::string> program;
    };
    const std::vector<SCase> cases = {
        {"/t", "/c", "/h", {"/t", "/tmp", "/c/Tessorel"}, {"/c/Tessorel", "/t", "/tmp"}},
        {"", "", "/h", {"/tmp", "/h/.cache/Tessorel"}, {"/h/.cache/Tessorel", "/tmp"}},
        {"/tmp", "", "", {"/tmp"}, {"/tmp"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string("TMPDIR=") + c.tmpdir + " XDG_CACHE_HOME=" + c.cacheHome +
                     " HOME=" + c.home);
        const CScopedEnvironment environment{
            {"TMPDIR", c.tmpdir}, {"XDG_CACHE_HOME", c.cacheHome}, {"HOME", c.home}};
        EXPECT_EQ(c.working, Platform::GetPrivateFolderPlaces(Platform::PrivateUse::Working));
        EXPECT_EQ(c.program, Platform::GetPrivateFolderPlaces(Platform::PrivateUse::Program));
    }
}

// A TMPDIR that does not exist is passed over with its reason; the cache folder is made for the user alone.
TEST(PrivateFoldersTest, AnUnusablePlaceIsPassedOverAndSaidWithTheSystemsReason)
{
    SScratch scratch;
    const std::string missing = (scratch.path / "missing").string();
    const std::string cacheHome = (scratch.path / "cache").string();
    const CScopedEnvironment environment{{"TMPDIR", missing}, {"XDG_CACHE_HOME", cacheHome}};
    std::string error;
    EXPECT_EQ("", Platform::MakePrivateFolderIn(missing, "Average", error));
    EXPECT_EQ(missing + ": No such file or directory", error);

    const std::string program = Platform::MakePrivateFolder(Platform::PrivateUse::Program, "Plugin", error);
    ASSERT_NE("", program) << error;
    EXPECT_EQ(fs::path(cacheHome + "/Tessorel"), fs::path(program).parent_path());
    EXPECT_EQ(fs::perms::owner_all, fs::status(program).permissions() & fs::perms::all);
    EXPECT_EQ(fs::perms::owner_all, fs::status(cacheHome + "/Tessorel").permissions() & fs::perms::all);
    const std::string name = fs::path(program).filename().string();
    EXPECT_EQ(0u, name.rfind("Tessorel-Plugin-" + Platform::GetPrivateFolderMachine() + "-" +
                                 std::to_string(::getpid()) + "-",
                             0))
        << name;
    EXPECT_EQ("", Platform::MakePrivateFolderIn(cacheHome, "Study", error)) << "no purpose of the program's";

    const std::string working = Platform::MakePrivateFolder(Platform::PrivateUse::Working, "Average", error);
    ASSERT_NE("", working) << error;
    EXPECT_EQ(fs::path("/tmp"), fs::path(working).parent_path()) << "the missing TMPDIR is passed over";
    fs::remove(working);
}

// A folder whose program was killed, or whose process id now belongs to another program, goes at the next
// start; the folders of running programs, of other users, of another machine or process namespace, links,
// folders of another mode and names that only look like the program's stay.
TEST(PrivateFoldersTest, OnlyThisMachinesFoldersOfProgramsThatNoLongerRunAreRemoved)
{
    SScratch scratch;
    const CScopedEnvironment environment{{"TMPDIR", scratch.path.string()},
                                         {"XDG_CACHE_HOME", (scratch.path / "cache").string()}};
    std::string error;
    // Programs that made a folder for a plug-in copy and were killed, as kill -9 does.
    std::vector<std::string> killed;
    for (const Platform::PrivateUse use : {Platform::PrivateUse::Program, Platform::PrivateUse::Working})
    {
        int pipe[2];
        ASSERT_EQ(0, ::pipe(pipe));
        const pid_t child = ::fork();
        if (child == 0)
        {
            const std::string folder = Platform::MakePrivateFolder(use, "Plugin", error);
            (void)!::write(pipe[1], folder.c_str(), folder.size());
            ::raise(SIGKILL);
        }
        ::close(pipe[1]);
        char buffer[4096] = {};
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer - 1);
        ::close(pipe[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_GT(got, 0);
        killed.emplace_back(buffer);
        ASSERT_TRUE(fs::is_directory(killed.back()));
    }
    const std::string running = Platform::MakePrivateFolder(Platform::PrivateUse::Program, "Plugin", error);
    const std::string machine = Platform::GetPrivateFolderMachine();
    const auto named = [&](const std::string& name) { return (scratch.path / name).string(); };
    // This process's id with another start time: the id was reused by a later program.
    const std::string reused =
        named("Tessorel-Average-" + machine + "-" + std::to_string(::getpid()) + "-1-abcdef");
    const std::string otherUser = named("Tessorel-Plugin-" + machine + "-999999999-1-ghijkl");
    const std::string link = named("Tessorel-Plugin-" + machine + "-999999999-1-mnopqr");
    const std::vector<std::string> kept = {
        named("Tessorel-Study-" + machine + "-999999999-1-stuvwx"),   // not a purpose of the program's
        named("Tessorel-Study-2024-05-skulls"),                       // a user's folder of that look
        named("Tessorel-Plugin-0123456789abcdef-999999999-1-yzABCD"), // another machine's
        named("Tessorel-Plugin-999999999-1-EFGHIJ"),                  // no machine in the name
        named("Tessorel-Open-" + machine + "-999999999-1-KLM-OP"),    // a dash too many
    };
    const std::string wideOpen = named("Tessorel-Open-" + machine + "-999999999-1-QRSTUV");
    for (const std::string& folder : kept)
        fs::create_directory(folder);
    for (const std::string& folder : {reused, otherUser, wideOpen})
        fs::create_directory(folder);
    for (const std::string& folder : kept)
        fs::permissions(folder, fs::perms::owner_all);
    fs::permissions(reused, fs::perms::owner_all);
    fs::permissions(otherUser, fs::perms::owner_all);
    fs::permissions(wideOpen, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    fs::create_directory_symlink(running, link);
    const bool chowned = ::geteuid() == 0 && ::chown(otherUser.c_str(), 65534, 65534) == 0;

    EXPECT_EQ(chowned ? 3 : 4, Platform::RemoveAbandonedPrivateFolders());
    for (const std::string& folder : killed)
        EXPECT_FALSE(fs::exists(folder)) << folder;
    EXPECT_FALSE(fs::exists(reused));
    EXPECT_TRUE(fs::is_directory(running));
    EXPECT_TRUE(fs::is_symlink(link));
    for (const std::string& folder : kept)
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_TRUE(fs::is_directory(wideOpen)) << "a folder of another mode is not the program's";
    EXPECT_EQ(chowned, fs::is_directory(otherUser)) << "another user's folder is left to that user";
}

// Under umask 002 the cache folder and its missing parents are still the user's alone, so the next check
// of the place passes them; and a working folder is made only in a place no one else can write, else the
// next place is taken and the failure names the one passed over.
TEST(PrivateFoldersTest, OwnFoldersAreTheUsersAloneWhateverTheUmaskAndSharedPlacesArePassedOver)
{
    SScratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    const fs::path shared = scratch.path / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all);
    const CScopedEnvironment environment{{"TMPDIR", shared.string()},
                                         {"XDG_CACHE_HOME", (scratch.path / "home" / "cache").string()}};
    const mode_t umask = ::umask(002);
    std::string error;
    const std::string program = Platform::MakePrivateFolder(Platform::PrivateUse::Program, "Plugin", error);
    const std::string working = Platform::MakePrivateFolder(Platform::PrivateUse::Working, "Average", error);
    ::umask(umask);
    for (const fs::path& folder : {scratch.path / "home", scratch.path / "home" / "cache",
                                   scratch.path / "home" / "cache" / "Tessorel"})
    {
        struct stat status = {};
        ASSERT_EQ(0, ::stat(folder.c_str(), &status)) << folder;
        EXPECT_EQ(0700u, status.st_mode & 07777) << folder;
    }
    EXPECT_EQ(scratch.path / "home" / "cache" / "Tessorel", fs::path(program).parent_path());
    EXPECT_NE(shared, fs::path(working).parent_path()) << "the shared TMPDIR is passed over";
    EXPECT_TRUE(fs::is_empty(shared));
    std::string none;
    EXPECT_EQ("", Platform::MakePrivateFolderIn(shared.string(), "Average", none));
    EXPECT_EQ(0u, none.rfind(shared.string() + ": " + shared.string() + " can be written by every user (", 0))
        << none;
    std::error_code ignored;
    fs::remove_all(program, ignored);
    fs::remove_all(working, ignored);
}

// A folder of this machine made in another process namespace, of which no process is left, goes where this
// start sees every namespace of the machine (else it cannot be told and stays); another machine's stays.
TEST(PrivateFoldersTest, FoldersOfANamespaceThatIsGoneAreRemovedWhereThatCanBeTold)
{
    SScratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    const CScopedEnvironment environment{{"TMPDIR", scratch.path.string()},
                                         {"XDG_CACHE_HOME", (scratch.path / "cache").string()}};
    const std::string machine = Platform::GetPrivateFolderMachine();
    ASSERT_EQ(16u, machine.size());
    const fs::path gone = scratch.path / ("Tessorel-Plugin-" + machine.substr(0, 8) + "fffffffe-1-1-abcdef");
    const fs::path otherMachine = scratch.path / "Tessorel-Plugin-0000000100000001-1-1-ghijkl";
    for (const fs::path& folder : {gone, otherMachine})
    {
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::owner_all);
    }
    char ns[128] = {};
    const bool seesAll =
        ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1) > 0 && std::string(ns) == "pid:[4026531836]";
    Platform::RemoveAbandonedPrivateFolders();
    EXPECT_EQ(!seesAll, fs::exists(gone)) << (seesAll ? "its namespace is gone" : "cannot be told here");
    EXPECT_TRUE(fs::exists(otherMachine));
}

// A program in a sandbox of its own process namespace, marked non-dumpable so that its user may not examine
// it (as a set-id start or a hardened sandbox makes it), runs while another start of the same user cleans
// up: its folder is left, as its namespace cannot be told from one that is gone; a folder of a namespace
// that is gone goes. Needs root, to start the sandbox and to be that user.
TEST(PrivateFoldersTest, ARunningProgramThisUserMayNotExamineKeepsItsFolders)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process namespace and to become another user";
    SScratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    constexpr uid_t kUser = 54321;
    const fs::path tmp = scratch.path / "tmp";
    fs::create_directory(tmp);
    ::chmod(scratch.path.c_str(), 0755);
    ASSERT_EQ(0, ::chown(tmp.c_str(), kUser, kUser));
    ::chmod(tmp.c_str(), 0700);
    const CScopedEnvironment environment{{"TMPDIR", tmp.string()},
                                         {"XDG_CACHE_HOME", (tmp / "cache").string()}};
    const auto become = []
    { return ::setgroups(0, nullptr) == 0 && ::setgid(kUser) == 0 && ::setuid(kUser) == 0; };
    int ready[2];
    int release[2];
    ASSERT_EQ(0, ::pipe(ready));
    ASSERT_EQ(0, ::pipe(release));
    const pid_t sandbox = ::fork();
    if (sandbox == 0)
    {
        if (::unshare(CLONE_NEWPID) != 0)
            ::_exit(2);
        const pid_t first = ::fork(); // the first process of the new namespace
        if (first == 0)
        {
            std::string error;
            const std::string folder =
                become() && ::prctl(PR_SET_DUMPABLE, 0) == 0
                    ? Platform::MakePrivateFolder(Platform::PrivateUse::Working, "Open", error)
                    : std::string();
            char go = 0;
            if (::write(ready[1], folder.c_str(), folder.size() + 1) < 0 || ::read(release[0], &go, 1) < 0)
                ::_exit(3);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(first, &status, 0);
        ::_exit(0);
    }
    ASSERT_GT(sandbox, 0);
    char made[512] = {};
    const ssize_t got = ::read(ready[0], made, sizeof made - 1);
    const fs::path running = got > 0 ? fs::path(made) : fs::path();
    const std::string machine = Platform::GetPrivateFolderMachine();
    const fs::path gone = tmp / ("Tessorel-Open-" + machine.substr(0, 8) + "fffffffe-77-1-abcdef");
    fs::create_directory(gone);
    ::chmod(gone.c_str(), 0700);
    ::chown(gone.c_str(), kUser, kUser);
    const pid_t cleaner = ::fork();
    if (cleaner == 0)
        ::_exit(become() ? Platform::RemoveAbandonedPrivateFolders() : 100);
    int status = 0;
    ::waitpid(cleaner, &status, 0);
    const bool runningKept = !running.empty() && fs::exists(running);
    ::write(release[1], "x", 1);
    ::waitpid(sandbox, nullptr, 0);
    ASSERT_FALSE(running.empty()) << "the sandbox made no folder";
    EXPECT_TRUE(runningKept) << running;
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_EQ(1, WEXITSTATUS(status)) << "one folder removed";
    for (const int end : {ready[0], ready[1], release[0], release[1]})
        ::close(end);
}

} // namespace
