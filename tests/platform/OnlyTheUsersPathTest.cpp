#include "platform/OnlyTheUsersPath.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Folders of every kind beside each other in a private scratch folder: whether each may hold code, and the
// folder its reason names when not.
TEST(OnlyTheUsersPathTest, OnlyFoldersNoOneElseCanChangeAreAccepted)
{
    std::string pattern = (fs::temp_directory_path() / "only-the-users-XXXXXX").string();
    ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
    const fs::path scratch = pattern;
    const auto make = [&](const std::string& name, mode_t mode, uid_t owner = ::geteuid())
    {
        const fs::path folder = scratch / name;
        fs::create_directory(folder);
        ::chmod(folder.c_str(), mode);
        return owner == ::geteuid() || ::chown(folder.c_str(), owner, owner) == 0;
    };
    const bool root = ::geteuid() == 0;
    ASSERT_TRUE(make("mine", 0700));
    ASSERT_TRUE(make("everyones", 0777));
    ASSERT_TRUE(make("groups", 0770));
    ASSERT_TRUE(make("sticky", 01777));
    const bool othersMade = root && make("others", 0700, 54321);
    fs::create_directory(scratch / "mine" / "inside");
    fs::create_directory(scratch / "everyones" / "inside");
    fs::create_directory_symlink(scratch / "everyones", scratch / "mine" / "to-everyones");
    fs::create_directory_symlink(scratch / "mine", scratch / "everyones" / "to-mine");
    fs::create_directory_symlink(scratch / "others", scratch / "mine" / "to-others");
    const std::string s = scratch.string();
    struct SCase
    {
        std::string path;
        std::string faulty; // the folder the reason names; empty when accepted
        bool needsOthers = false;
    };
    const std::vector<SCase> cases = {
        {s + "/mine", ""},
        {s + "/mine/inside", ""},
        {"/tmp", ""},
        {s + "/everyones", s + "/everyones can be written by other users"},
        {s + "/everyones/inside", s + "/everyones can be written by other users"},
        {s + "/groups", s + "/groups can be written by other users"},
        // A sticky folder is safe only when it is the system's.
        {s + "/sticky", root ? "" : s + "/sticky can be written by other users"},
        {s + "/mine/to-everyones", s + "/mine/to-everyones can be written by other users"},
        // A link in a folder others may write could be swapped for another.
        {s + "/everyones/to-mine", s + "/everyones can be written by other users"},
        {s + "/others", s + "/others belongs to another user", true},
        {s + "/mine/to-others", s + "/mine/to-others belongs to another user", true},
        {s + "/missing", s + "/missing: No such file or directory"},
    };
    for (const SCase& c : cases)
    {
        if (c.needsOthers && !othersMade)
            continue;
        SCOPED_TRACE(c.path);
        std::string reason;
        EXPECT_EQ(c.faulty.empty(), Platform::IsOnlyTheUsersPath(c.path, reason));
        EXPECT_EQ(c.faulty, reason);
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

// Plug-in files by owner, mode and link, in a folder of the user's own and in one every user may write, and
// on a file system mounted noexec where the machine lets this test mount one: only files no one else can
// change, in such folders, on a file system that runs programs, are code the program runs.
TEST(OnlyTheUsersPathTest, OnlyFilesNoOneElseCanChangeAreRunAsCode)
{
    std::string pattern = (fs::temp_directory_path() / "only-the-users-XXXXXX").string();
    ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
    const std::string s = pattern;
    const auto file = [&](const std::string& name, mode_t mode, uid_t owner = ::geteuid())
    {
        std::ofstream(s + "/" + name) << "code";
        ::chmod((s + "/" + name).c_str(), mode);
        return owner == ::geteuid() || ::chown((s + "/" + name).c_str(), owner, owner) == 0;
    };
    const bool root = ::geteuid() == 0;
    ASSERT_TRUE(file("mine.so", 0700));
    ASSERT_TRUE(file("everyones.so", 0666));
    const bool othersMade = root && file("others.so", 0755, 54321);
    fs::create_symlink(s + "/everyones.so", s + "/to-everyones.so");
    fs::create_directory(s + "/open");
    ::chmod((s + "/open").c_str(), 0777);
    std::ofstream(s + "/open/mine.so") << "code";
    fs::create_directory(s + "/noexec");
    const bool noexec =
        root && ::mount("tmpfs", (s + "/noexec").c_str(), "tmpfs", MS_NOEXEC, "size=64k") == 0;
    if (noexec)
    {
        ::chmod((s + "/noexec").c_str(), 0700);
        std::ofstream(s + "/noexec/mine.so") << "code";
    }
    struct SCase
    {
        std::string path;
        std::string reason; // empty when accepted
        bool skip = false;
    };
    const std::vector<SCase> cases = {
        {s + "/mine.so", ""},
        {s + "/everyones.so", s + "/everyones.so can be written by other users"},
        {s + "/to-everyones.so", s + "/to-everyones.so can be written by other users"},
        {s + "/others.so", s + "/others.so belongs to another user", !othersMade},
        {s + "/open/mine.so", s + "/open can be written by other users"},
        {s + "/noexec/mine.so",
         s + "/noexec/mine.so lies on a file system mounted so that no program may run from it (noexec)",
         !noexec},
    };
    for (const SCase& c : cases)
    {
        if (c.skip)
            continue;
        SCOPED_TRACE(c.path);
        std::string reason;
        EXPECT_EQ(c.reason.empty(), Platform::IsOnlyTheUsersCode(c.path, reason));
        EXPECT_EQ(c.reason, reason);
    }
    if (noexec)
        ::umount((s + "/noexec").c_str());
    std::error_code ignored;
    fs::remove_all(s, ignored);
}

} // namespace
