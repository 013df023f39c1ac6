#include "platform/OnlyTheUsersPath.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Ids no account of the machine is expected to use, for entries given to other users and groups.
constexpr uid_t kBob = 54321;
constexpr gid_t kLab = 54400;  // a lab's group: alice and the user
constexpr gid_t kSolo = 54401; // the user's private group: the user alone
constexpr gid_t kBobs = 54402; // bob's private group
constexpr gid_t kNoMember = 54403;

// The test's users and groups: the user ("me", or "root" when the test runs as root), bob, and the groups
// above; the files the test makes with its own group belong to the user's private group.
class CTestAccounts : public Platform::CUserAccounts
{
public:
    std::string GetUserName(uid_t user) const override
    {
        return user == ::geteuid() ? Me() : user == 0 ? "root" : user == kBob ? "bob" : "";
    }
    std::string GetGroupName(gid_t group) const override
    {
        const auto found = Groups().find(group);
        return found != Groups().end() ? found->second.first : "";
    }
    std::vector<std::string> GetGroupMembers(gid_t group) const override
    {
        const auto found = Groups().find(group);
        return found != Groups().end() ? found->second.second : std::vector<std::string>();
    }
    static std::string Me() { return ::geteuid() == 0 ? "root" : "me"; }

private:
    static const std::map<gid_t, std::pair<std::string, std::vector<std::string>>>& Groups()
    {
        static const std::map<gid_t, std::pair<std::string, std::vector<std::string>>> groups = {
            {::getegid(), {"mine", {Me()}}},
            {kLab, {"lab", {"alice", Me()}}},
            {kSolo, {"solo", {Me()}}},
            {kBobs, {"bobs", {"bob"}}},
            {kNoMember, {"nobody", {}}}};
        return groups;
    }
};

// A scratch folder of the user's own, removed at the end.
struct SScratch
{
    std::string path;
    SScratch()
    {
        std::string pattern = (fs::temp_directory_path() / "only-the-users-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~SScratch()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// Folders and plug-in files by owner, group (and its members) and mode, and links to them: each is accepted
// or refused with words that name the entry at fault (a link by where it leads), who can write it, its
// owner, group and mode, and the change the rule would accept. Rows that give an entry to another user or
// group need root; without it they are passed over.
TEST(OnlyTheUsersPathTest, WordsNameTheEntryWhoCanWriteItAndTheFix)
{
    const SScratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string s = scratch.path;
    const bool root = ::geteuid() == 0;
    const uid_t me = ::geteuid();
    // Makes an entry; false when the test may not give it that owner or group.
    const auto make = [&](const std::string& name, bool folder, uid_t owner, gid_t group, mode_t mode)
    {
        const std::string path = s + "/" + name;
        if (folder)
            fs::create_directory(path);
        else
            std::ofstream(path) << "code";
        const bool given =
            (owner == me && group == ::getegid()) || (root && ::chown(path.c_str(), owner, group) == 0);
        ::chmod(path.c_str(), mode);
        return given;
    };
    struct SRow
    {
        std::string name;
        bool folder;
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    const std::vector<SRow> rows = {
        {"mine", true, me, ::getegid(), 0700},
        {"mine/plugin.so", false, me, ::getegid(), 0644},
        {"private", true, me, kSolo, 02775}, // under umask 002 with a user-private group
        {"private/plugin.so", false, me, kSolo, 0664},
        {"share", true, 0, kLab, 02775}, // a lab's group share
        {"share/plugin.so", false, 0, kLab, 0664},
        {"bobs", true, me, kBobs, 0770},
        {"nomember", true, me, kNoMember, 0770},
        {"everyones", true, 0, kLab, 0777},
        {"sticky", true, 0, ::getegid(), 01777},
        {"mine/bobs.so", false, kBob, kBobs, 0755},
        {"mine/open.so", false, me, ::getegid(), 0666},
    };
    std::map<std::string, bool> made;
    for (const SRow& row : rows)
        made[row.name] = make(row.name, row.folder, row.owner, row.group, row.mode);
    fs::create_symlink(s + "/mine/open.so", s + "/mine/link.so");
    fs::create_directory_symlink(s + "/mine", s + "/everyones/to-mine");
    const std::string self = "\"" + CTestAccounts::Me() + "\"";
    const std::string selfOwner = "owner " + self + ", group \"mine\"";
    struct SCase
    {
        std::string path;
        std::string reason; // empty when accepted
        std::vector<std::string> needs;
    };
    const std::vector<SCase> cases = {
        {"mine/plugin.so", "", {}},
        {"private/plugin.so", "", {"private", "private/plugin.so"}},
        {"share/plugin.so",
         s + "/share can be written by the group \"lab\", whose members are alice and " +
             CTestAccounts::Me() +
             " (owner \"root\", group \"lab\", mode 2775): take away the group's write permission (chmod "
             "g-w " +
             s + "/share); a group may write it only where you are the group's only member",
         {"share"}},
        {"bobs",
         s + "/bobs can be written by the group \"bobs\", whose only member is bob (owner " + self +
             ", group \"bobs\", mode 0770): take away the group's write permission "
             "(chmod g-w " +
             s + "/bobs); a group may write it only where you are the group's only member",
         {"bobs"}},
        {"nomember",
         s + "/nomember can be written by the group \"nobody\", which lists no member (owner " + self +
             ", group \"nobody\", mode 0770): take away the group's write permission (chmod g-w " + s +
             "/nomember); a group may write it only where you are the group's only member",
         {"nomember"}},
        {"everyones/to-mine/plugin.so",
         s +
             "/everyones can be written by every user (owner \"root\", group \"lab\", mode 0777): take away "
             "their write permission (chmod go-w " +
             s + "/everyones)",
         {"everyones"}},
        {"sticky",
         root ? ""
              : s + "/sticky can be written by every user (" + selfOwner +
                    ", mode 1777): take away their write permission (chmod o-w " + s + "/sticky)",
         {}},
        {"mine/bobs.so",
         s +
             "/mine/bobs.so belongs to the user \"bob\" (owner \"bob\", group \"bobs\", mode 0755), "
             "who can change it: the rule accepts only what belongs to you or to root (chown root " +
             s + "/mine/bobs.so)",
         {"mine/bobs.so"}},
        {"mine/link.so",
         s + "/mine/open.so (where the link " + s + "/mine/link.so leads) can be written by every user (" +
             selfOwner + ", mode 0666): take away their write permission (chmod o-w " + s + "/mine/open.so)",
         {}},
        {"missing", s + "/missing: No such file or directory", {}},
    };
    const CTestAccounts accounts;
    for (const SCase& c : cases)
    {
        bool ready = true;
        for (const std::string& need : c.needs)
            ready = ready && made[need];
        if (!ready)
            continue;
        SCOPED_TRACE(c.path);
        std::string reason;
        EXPECT_EQ(c.reason.empty(), Platform::IsOnlyTheUsersPath(s + "/" + c.path, reason, accounts));
        EXPECT_EQ(c.reason, reason);
    }
}

// A group counts as the user's own only when the user is its only member, counting the users whose primary
// group it is: the system's accounts name the user among the members of its own primary group.
TEST(OnlyTheUsersPathTest, TheSystemCountsAUsersPrimaryGroupAmongItsMembers)
{
    const Platform::CUserAccounts& system = Platform::CUserAccounts::System();
    const std::string user = system.GetUserName(::geteuid());
    ASSERT_FALSE(user.empty());
    const std::vector<std::string> members = system.GetGroupMembers(::getegid());
    EXPECT_NE(members.end(), std::find(members.begin(), members.end(), user));
    EXPECT_TRUE(system.GetGroupMembers(kNoMember).empty());
}

// A plug-in file on a file system mounted noexec is not run, where the machine lets this test mount one.
TEST(OnlyTheUsersPathTest, CodeOnANoexecMountIsNotRun)
{
    const SScratch scratch;
    const std::string s = scratch.path;
    std::ofstream(s + "/mine.so") << "code";
    std::string reason;
    EXPECT_TRUE(Platform::IsOnlyTheUsersCode(s + "/mine.so", reason)) << reason;
    fs::create_directory(s + "/noexec");
    if (::geteuid() != 0 || ::mount("tmpfs", (s + "/noexec").c_str(), "tmpfs", MS_NOEXEC, "size=64k") != 0)
        GTEST_SKIP() << "no noexec file system can be mounted here";
    ::chmod((s + "/noexec").c_str(), 0700);
    std::ofstream(s + "/noexec/mine.so") << "code";
    EXPECT_FALSE(Platform::IsOnlyTheUsersCode(s + "/noexec/mine.so", reason));
    EXPECT_EQ(s + "/noexec/mine.so lies on a file system mounted so that no program may run from it (noexec)",
              reason);
    ::umount((s + "/noexec").c_str());
}

} // namespace
