#include "platform/UserAccounts.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace
{
// getpwent walks one list shared by the whole process.
std::mutex g_userListLock;

// The buffer size the system suggests for one entry, or a generous one.
std::size_t EntrySize(int name)
{
    const long size = ::sysconf(name);
    return size > 0 ? static_cast<std::size_t>(size) : std::size_t{16384};
}

// The group database's entry of group, its texts in buffer; null when there is none.
const ::group* FindGroup(gid_t group, ::group& entry, std::vector<char>& buffer)
{
    buffer.resize(EntrySize(_SC_GETGR_R_SIZE_MAX));
    ::group* found = nullptr;
    // A group with many members needs more room than the system suggests.
    for (int grow = 0; grow < 8; ++grow)
    {
        if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) != ERANGE)
            return found;
        buffer.resize(buffer.size() * 4);
    }
    return nullptr;
}

void AddOnce(std::vector<std::string>& names, const std::string& name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}
} // namespace

namespace Platform
{

std::string CUserAccounts::GetUserName(uid_t user) const
{
    std::vector<char> buffer(EntrySize(_SC_GETPW_R_SIZE_MAX));
    passwd entry = {};
    passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};
    return found->pw_name;
}

std::string CUserAccounts::GetGroupName(gid_t group) const
{
    std::vector<char> buffer;
    ::group entry = {};
    const ::group* found = FindGroup(group, entry, buffer);
    return found != nullptr ? found->gr_name : std::string();
}

std::vector<std::string> CUserAccounts::GetGroupMembers(gid_t group) const
{
    std::vector<std::string> members;
    std::vector<char> buffer;
    ::group entry = {};
    const ::group* found = FindGroup(group, entry, buffer);
    for (char** member = found != nullptr ? found->gr_mem : nullptr; member != nullptr && *member != nullptr;
         ++member)
        AddOnce(members, *member);
    // A user is a member of its primary group whether the group's entry lists it or not.
    const std::lock_guard<std::mutex> hold(g_userListLock);
    ::setpwent();
    while (const passwd* user = ::getpwent())
        if (user->pw_gid == group)
            AddOnce(members, user->pw_name);
    ::endpwent();
    return members;
}

const CUserAccounts& CUserAccounts::System()
{
    static const CUserAccounts system;
    return system;
}

} // namespace Platform
