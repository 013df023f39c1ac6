#include "platform/OnlyTheUsersPath.h"

#include "platform/AccessAcl.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// The folders of an absolute path from the root down: "/", "/a", "/a/b", ... A relative path is taken
// from the current folder.
std::vector<std::string> FoldersDownTo(const std::string& path)
{
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/')
    {
        const std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
        absolute = std::string(current ? current.get() : "") + "/" + absolute;
    }
    std::vector<std::string> folders{"/"};
    for (std::size_t start = 1; start < absolute.size();)
    {
        std::size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        if (end > start)
            folders.push_back(absolute.substr(0, end));
        start = end + 1;
    }
    return folders;
}

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

std::string UserWord(const Platform::CUserAccounts& accounts, uid_t user)
{
    const std::string name = accounts.GetUserName(user);
    return name.empty() ? "of id " + std::to_string(user) : Quoted(name);
}

std::string GroupWord(const Platform::CUserAccounts& accounts, gid_t group)
{
    const std::string name = accounts.GetGroupName(group);
    return name.empty() ? "of id " + std::to_string(group) : Quoted(name);
}

// "owner "root", group "lab", mode 2775".
std::string Ownership(const Platform::CUserAccounts& accounts, const struct stat& status)
{
    char mode[8] = {};
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    const std::string user = accounts.GetUserName(status.st_uid);
    const std::string group = accounts.GetGroupName(status.st_gid);
    return "owner " + (user.empty() ? std::to_string(status.st_uid) : Quoted(user)) + ", group " +
           (group.empty() ? std::to_string(status.st_gid) : Quoted(group)) + ", mode " + mode;
}

// "alice and bob", "alice, bob and carol".
std::string ListNames(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// Whether this user is the group's only member: the group is the user's own.
bool IsTheUsersGroup(const Platform::CUserAccounts& accounts, gid_t group)
{
    const std::string user = accounts.GetUserName(::geteuid());
    const std::vector<std::string> members = accounts.GetGroupMembers(group);
    return !user.empty() && members.size() == 1 && members[0] == user;
}

// The group's members, as its words say them.
std::string DescribeMembers(const Platform::CUserAccounts& accounts, gid_t group)
{
    const std::vector<std::string> members = accounts.GetGroupMembers(group);
    if (members.empty())
        return "which lists no member";
    return members.size() == 1 ? "whose only member is " + members[0]
                               : "whose members are " + ListNames(members);
}

// A link another user owns: that user may point it elsewhere where the folder holding it is sticky, and
// says what it leads to in any case. "" when path is no link, or one of this user's or root's.
std::string DescribeForeignLink(const std::string& path, const Platform::CUserAccounts& accounts)
{
    struct stat link = {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) || link.st_uid == 0 ||
        link.st_uid == ::geteuid())
        return {};
    return path + " is a link that belongs to the user " + UserWord(accounts, link.st_uid) +
           ", who chose where it leads and can point it elsewhere: the rule accepts only links that belong "
           "to you or to root (remove it: rm " +
           path + ")";
}

// The rights an ACL entry gives, as far as its mask lets them through (the mask bounds named entries and
// the owning group).
std::uint32_t EffectiveRights(const Platform::SAclEntry& entry, const std::vector<Platform::SAclEntry>& acl)
{
    std::uint32_t mask = 7u;
    for (const Platform::SAclEntry& other : acl)
        if (other.kind == Platform::SAclEntry::Kind::Mask)
            mask = other.permissions;
    return entry.permissions & mask;
}

// A named user or group of the ACL other than this user, root or the user's own group that may write:
// the first such entry in words, with the setfacl that removes it. "" when there is none.
std::string DescribeAclWriter(const std::vector<Platform::SAclEntry>& acl, const std::string& named,
                              const std::string& target, const std::string& ownership,
                              const Platform::CUserAccounts& accounts)
{
    using Kind = Platform::SAclEntry::Kind;
    for (const Platform::SAclEntry& entry : acl)
    {
        if ((EffectiveRights(entry, acl) & 2u) == 0)
            continue;
        if (entry.kind == Kind::User && entry.id != 0 && entry.id != ::geteuid())
        {
            const std::string name = accounts.GetUserName(entry.id);
            const std::string who = name.empty() ? std::to_string(entry.id) : name;
            return named + " can be written by the user " + UserWord(accounts, entry.id) +
                   " through its access ACL (entry " + Platform::DescribeAclEntry(entry, name) + ownership +
                   "): remove the entry (setfacl -x u:" + who + " " + target + ")";
        }
        if (entry.kind == Kind::Group && !IsTheUsersGroup(accounts, entry.id))
        {
            const std::string name = accounts.GetGroupName(entry.id);
            const std::string who = name.empty() ? std::to_string(entry.id) : name;
            return named + " can be written by the group " + GroupWord(accounts, entry.id) + ", " +
                   DescribeMembers(accounts, entry.id) + ", through its access ACL (entry " +
                   Platform::DescribeAclEntry(entry, name) + ownership +
                   "): remove the entry (setfacl -x g:" + who + " " + target +
                   "); a group may write it only where you are the group's only member";
        }
    }
    return {};
}

// Whether the owning group may write: by its ACL entry within the mask where the file has an extended
// ACL (the mode's group bits then show the mask), else by the mode's group bits.
bool OwningGroupWrites(const struct stat& status, const std::vector<Platform::SAclEntry>& acl)
{
    for (const Platform::SAclEntry& entry : acl)
        if (entry.kind == Platform::SAclEntry::Kind::OwningGroup)
            return (EffectiveRights(entry, acl) & 2u) != 0;
    return (status.st_mode & S_IWGRP) != 0;
}

// Whether the entry at path (its links followed) may be changed only by this user or the system; when not,
// reason says who can change it and what the rule would accept. stickyCounts: a system folder with the
// sticky bit counts as safe though others may write it (they cannot rename or remove what is not theirs).
bool IsSafeEntry(const std::string& path, const Platform::CUserAccounts& accounts, std::string& reason,
                 bool stickyCounts = true)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
    {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    if (reason = DescribeForeignLink(path, accounts); !reason.empty())
        return false;
    // A link is said by where it leads: the change is made there.
    std::string target = path;
    std::string named = path;
    struct stat link = {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        if (const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                                   &std::free);
            real)
        {
            target = real.get();
            named = target + " (where the link " + path + " leads)";
        }
    const std::string ownership = " (" + Ownership(accounts, status) + ")";
    const bool system = status.st_uid == 0;
    if (!system && status.st_uid != ::geteuid())
    {
        reason = named + " belongs to the user " + UserWord(accounts, status.st_uid) + ownership +
                 ", who can change it: the rule accepts only what belongs to you or to root (chown root " +
                 target + ")";
        return false;
    }
    // The sticky bit of a system folder keeps every user to the entries of its own (as /tmp).
    if (stickyCounts && system && S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0)
        return true;
    std::vector<Platform::SAclEntry> acl;
    if (!Platform::ReadAccessAcl(path, acl, reason))
        return false;
    if (reason = DescribeAclWriter(acl, named, target, "; " + Ownership(accounts, status), accounts);
        !reason.empty())
        return false;
    const bool groupWrites = OwningGroupWrites(status, acl) && !IsTheUsersGroup(accounts, status.st_gid);
    if ((status.st_mode & S_IWOTH) != 0)
    {
        reason = named + " can be written by every user" + ownership +
                 ": take away their write permission (chmod " + (groupWrites ? "go-w " : "o-w ") + target +
                 ")";
        return false;
    }
    if (groupWrites)
    {
        reason = named + " can be written by the group " + GroupWord(accounts, status.st_gid) + ", " +
                 DescribeMembers(accounts, status.st_gid) + ownership +
                 ": take away the group's write permission (chmod g-w " + target +
                 "); a group may write it only where you are the group's only member";
        return false;
    }
    return true;
}

// The folder on which the file system holding path is mounted: the highest folder above it on the same
// device.
std::string MountPointOf(const std::string& path)
{
    std::string folder = path;
    struct stat here = {};
    if (::stat(folder.c_str(), &here) != 0)
        return path;
    while (folder != "/")
    {
        const std::size_t slash = folder.find_last_of('/');
        const std::string parent = slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
        struct stat above = {};
        if (::stat(parent.c_str(), &above) != 0 || above.st_dev != here.st_dev)
            break;
        folder = parent;
    }
    return folder;
}

} // namespace

namespace Platform
{

bool IsOnlyTheUsersPath(const std::string& path, std::string& reason, const CUserAccounts& accounts)
{
    // The folders as written decide who may swap a link on the way; the real folders, where the links
    // lead.
    std::vector<std::string> folders = FoldersDownTo(path);
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real)
    {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    for (const std::string& folder : FoldersDownTo(real.get()))
        folders.push_back(folder);
    for (const std::string& folder : folders)
        if (!IsSafeEntry(folder, accounts, reason))
            return false;
    return true;
}

bool IsOnlyTheUsersCode(const std::string& path, std::string& reason, const CUserAccounts& accounts)
{
    if (!IsOnlyTheUsersPath(path, reason, accounts))
        return false;
    struct statvfs system = {};
    if (::statvfs(path.c_str(), &system) != 0)
    {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    if ((system.f_flag & ST_NOEXEC) != 0)
    {
        // A link is said by where it leads: the mount that forbids programs is the target's.
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        const std::string target = real ? real.get() : path;
        const std::string named = target == path ? path : target + " (where the link " + path + " leads)";
        reason = named + " lies on the file system mounted at " + MountPointOf(target) +
                 ", which is mounted so that no program may run from it (noexec)";
        return false;
    }
    return true;
}

bool IsOnlyTheUsersFolder(const std::string& folder, std::string& reason, const CUserAccounts& accounts)
{
    if (!IsOnlyTheUsersPath(folder, reason, accounts))
        return false;
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    if (!real)
    {
        reason = folder + ": " + std::strerror(errno);
        return false;
    }
    if (IsSafeEntry(real.get(), accounts, reason, false))
        return true;
    struct stat status = {};
    if (::stat(real.get(), &status) == 0 && (status.st_mode & S_ISVTX) != 0)
        reason += "; its sticky bit keeps others from replacing what is yours, not from adding entries of "
                  "their own";
    return false;
}

} // namespace Platform
