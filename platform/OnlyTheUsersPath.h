#pragma once

#include "platform/UserAccounts.h"

#include <string>

namespace Platform
{

// Whether no one but this user (and the system) can change what path names, a folder or a file: every
// folder from the root down to path (and path itself), along the path as written and along the real folders
// its links lead to, belongs to this user or to the system (root), and no one else may write it. A group
// may write it only where this user is the group's only member (a user-private group: the group's entry
// lists no other user, and no other user has it as primary group). Write granted by an access ACL counts
// as the mode bits' does: a named user other than this user or root, or a named group not the user's own,
// that may write (within the ACL's mask) refuses it; the owning group is judged by its ACL entry, not by
// the mode's group bits, which then show the mask. A link on the path that another user owns is refused. A
// folder of the system's that others may write is accepted only with the sticky bit (as /tmp), where no one
// renames or removes another's entries. accounts: the users and groups asked about (the system's unless a
// test gives others). Out: reason - when not, the first folder or file at fault (for a link, where it leads),
// who can change
//      it (the other owner, or the group and its members, or every user) with its owner, group and mode,
//      and the change the rule would accept; or the system's reason it could not be examined.
bool IsOnlyTheUsersPath(const std::string& path, std::string& reason,
                        const CUserAccounts& accounts = CUserAccounts::System());

// Whether no one but this user (and the system) can add, replace or remove the entries of folder:
// IsOnlyTheUsersPath, and the folder itself is written by no one else even where it has the sticky bit
// (which keeps others from removing what is not theirs, not from adding entries of their own).
// Out: reason - when not, why (as IsOnlyTheUsersPath's).
bool IsOnlyTheUsersFolder(const std::string& folder, std::string& reason,
                          const CUserAccounts& accounts = CUserAccounts::System());

// Whether the program may run code read from path: IsOnlyTheUsersPath, and its file system allows
// programs to run (a file system mounted so that none may is not run from, whatever a copy would allow).
// Out: reason - when not, why.
bool IsOnlyTheUsersCode(const std::string& path, std::string& reason,
                        const CUserAccounts& accounts = CUserAccounts::System());

} // namespace Platform
