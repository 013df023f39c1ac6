#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Platform
{

// The system's users and groups as the rule for trusted paths asks about them (Platform::
// IsOnlyTheUsersPath): names for its words, and who belongs to a group. A test gives its own.
class CUserAccounts
{
public:
    virtual ~CUserAccounts() = default;

    // The user's name; "" when the system knows no user of that id.
    virtual std::string GetUserName(uid_t user) const;
    // The group's name; "" when the system knows no group of that id.
    virtual std::string GetGroupName(gid_t group) const;
    // Every member of the group, by name, each once: the users its entry in the group database lists
    // and the users whose primary group it is. Empty when it has none or is unknown.
    virtual std::vector<std::string> GetGroupMembers(gid_t group) const;

    // The system's own databases (passwd and group, through the name services).
    static const CUserAccounts& System();
};

} // namespace Platform
