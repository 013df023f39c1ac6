#include "platform/OnlyTheUsersPath.h"

#include "platform/AccessAcl.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <array>
#include <cstdint>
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

// An access ACL in its stored form: version 2, then (tag, permissions, id) entries.
std::vector<std::uint8_t> AclBytes(const std::vector<std::array<std::uint32_t, 3>>& entries)
{
    std::vector<std::uint8_t> bytes = {2, 0, 0, 0};
    for (const auto& [tag, rights, id] : entries)
        for (const auto& [value, width] : {std::pair{tag, 2}, std::pair{rights, 2}, std::pair{id, 4}})
            for (int i = 0; i < width; ++i)
                bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}

constexpr std::uint32_t kOwner = 0x01, kUser = 0x02, kOwningGroup = 0x04, kGroup = 0x08, kMask = 0x10,
                        kOther = 0x20, kNoId = 0xffffffff;

// Write granted by an access ACL is judged as the mode's: a named user or group that may write (within the
// mask) refuses the file or folder, named in setfacl's words with the setfacl that removes it; the mode's
// group bits (the mask) no longer count for the owning group, so a user-private group lets no ACL entry
// through, and a root-owned file's grant is named as the ACL it is.
TEST(OnlyTheUsersPathTest, WriteAnAccessAclGrantsIsJudgedAsTheModesIs)
{
    const SScratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string s = scratch.path;
    const uid_t me = ::geteuid();
    const bool root = me == 0;
    struct SCase
    {
        std::string name;
        bool folder; // the ACL is on the folder holding plugin.so, else on the file
        uid_t owner; // the ACL'd entry's owner (root's rows need root)
        gid_t group; // its group
        std::vector<std::array<std::uint32_t, 3>> acl;
        std::string refusal; // the part of the reason after the entry's path; empty when accepted
    };
    const std::string self = "\"" + CTestAccounts::Me() + "\"";
    // clang-format off
    const std::vector<SCase> cases = {
        {"named-user", false, me, kSolo,
         {{kOwner, 7, kNoId}, {kUser, 7, kBob}, {kOwningGroup, 5, kNoId}, {kMask, 7, kNoId}, {kOther, 5, kNoId}},
         " can be written by the user \"bob\" through its access ACL (entry user:bob:rwx; owner " + self +
             ", group \"solo\", mode 0775): remove the entry (setfacl -x u:bob "},
        {"named-user-folder", true, me, kSolo,
         {{kOwner, 7, kNoId}, {kUser, 7, kBob}, {kOwningGroup, 7, kNoId}, {kMask, 7, kNoId}, {kOther, 5, kNoId}},
         " can be written by the user \"bob\" through its access ACL (entry user:bob:rwx; owner " + self +
             ", group \"solo\", mode 0775): remove the entry (setfacl -x u:bob "},
        {"masked-user", false, me, kSolo,
         {{kOwner, 7, kNoId}, {kUser, 7, kBob}, {kOwningGroup, 5, kNoId}, {kMask, 5, kNoId}, {kOther, 5, kNoId}},
         ""},
        {"named-group", true, me, kSolo,
         {{kOwner, 7, kNoId}, {kOwningGroup, 5, kNoId}, {kGroup, 6, kLab}, {kMask, 7, kNoId}, {kOther, 5, kNoId}},
         " can be written by the group \"lab\", whose members are alice and " + CTestAccounts::Me() +
             ", through its access ACL (entry group:lab:rw-; owner " + self +
             ", group \"solo\", mode 0775): remove the entry (setfacl -x g:lab "},
        {"own-group", false, me, kSolo,
         {{kOwner, 7, kNoId}, {kOwningGroup, 5, kNoId}, {kGroup, 7, kSolo}, {kMask, 7, kNoId}, {kOther, 5, kNoId}},
         ""},
        {"readers", false, me, kSolo,
         {{kOwner, 7, kNoId}, {kUser, 5, kBob}, {kOwningGroup, 5, kNoId}, {kGroup, 5, kLab}, {kMask, 7, kNoId},
          {kOther, 5, kNoId}},
         ""},
        {"owning-group", false, me, kLab,
         {{kOwner, 7, kNoId}, {kUser, 5, kBob}, {kOwningGroup, 7, kNoId}, {kMask, 7, kNoId}, {kOther, 5, kNoId}},
         " can be written by the group \"lab\", whose members are alice and " + CTestAccounts::Me() +
             " (owner " + self + ", group \"lab\", mode 0775): take away the group's write permission (chmod g-w "},
        {"roots", false, 0, 0,
         {{kOwner, 7, kNoId}, {kUser, 6, kBob}, {kOwningGroup, 5, kNoId}, {kMask, 7, kNoId}, {kOther, 5, kNoId}},
         " can be written by the user \"bob\" through its access ACL (entry user:bob:rw-; owner \"root\", group \"" +
             std::string(root ? "mine" : "") + "\", mode 0775): remove the entry (setfacl -x u:bob "},
    };
    // clang-format on
    const CTestAccounts accounts;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string folder = s + "/" + c.name;
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0755);
        const std::string file = folder + "/plugin.so";
        std::ofstream(file) << "code";
        ::chmod(file.c_str(), 0755);
        const std::string judged = c.folder ? folder : file;
        if ((c.owner != me || c.group != ::getegid()) && ::chown(judged.c_str(), c.owner, c.group) != 0)
            continue; // the test may not give it that owner or group
        const std::vector<std::uint8_t> acl = AclBytes(c.acl);
        if (::setxattr(judged.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        {
            ASSERT_TRUE(errno == ENOTSUP || errno == EOPNOTSUPP) << std::strerror(errno);
            GTEST_SKIP() << "the file system here keeps no ACLs";
        }
        std::string reason;
        EXPECT_EQ(c.refusal.empty(), Platform::IsOnlyTheUsersPath(file, reason, accounts)) << reason;
        EXPECT_EQ(c.refusal.empty() ? ""
                                    : judged + c.refusal + judged + ")" +
                                          (c.name == "named-group" || c.name == "owning-group"
                                               ? "; a group may write it only where you are the group's "
                                                 "only member"
                                               : ""),
                  reason);
    }
}

// An ACL in a form this program does not know is no ACL it can vouch for: the entry is refused.
TEST(OnlyTheUsersPathTest, AccessAclsAreParsedOnlyInTheirKnownForm)
{
    std::vector<Platform::SAclEntry> entries;
    const std::vector<std::uint8_t> good =
        AclBytes({{kOwner, 7, kNoId}, {kUser, 6, 1000}, {kMask, 7, kNoId}});
    ASSERT_TRUE(Platform::ParseAccessAcl(good, entries));
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(Platform::SAclEntry::Kind::User, entries[1].kind);
    EXPECT_EQ(1000u, entries[1].id);
    EXPECT_EQ("user:u2:rw-", Platform::DescribeAclEntry(entries[1], "u2"));
    std::vector<std::uint8_t> otherVersion = good;
    otherVersion[0] = 3;
    std::vector<std::uint8_t> cut = good;
    cut.pop_back();
    const std::vector<std::uint8_t> unknownTag = AclBytes({{kOwner, 7, kNoId}, {0x40, 7, kNoId}});
    for (const auto& bad : {otherVersion, cut, unknownTag, std::vector<std::uint8_t>{2, 0}})
    {
        EXPECT_FALSE(Platform::ParseAccessAcl(bad, entries));
        EXPECT_TRUE(entries.empty());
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
    EXPECT_EQ(s + "/noexec/mine.so lies on the file system mounted at " + s +
                  "/noexec, which is mounted so that no program may run from it (noexec)",
              reason);
    // A link is judged by the file system of where it leads, and said so.
    fs::create_symlink(s + "/noexec/mine.so", s + "/link.so");
    EXPECT_FALSE(Platform::IsOnlyTheUsersCode(s + "/link.so", reason));
    EXPECT_EQ(s + "/noexec/mine.so (where the link " + s +
                  "/link.so leads) lies on the file system mounted at " + s +
                  "/noexec, which is mounted so that no program may run from it (noexec)",
              reason);
    ::umount((s + "/noexec").c_str());
}

} // namespace
