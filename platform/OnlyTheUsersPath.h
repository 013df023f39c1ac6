#pragma once

#include <string>

namespace Platform
{

// Whether no one but this user (and the system) can change what path names, a folder or a file: every
// folder from the root down to path (and path itself), along the path as written and along the real folders
// its links lead to, belongs to this user or to the system (root), and no one else may write it. A folder of
// the system's that others may write is accepted only with the sticky bit (as /tmp), where no one renames or
// removes another's entries. Out: reason - when not, the first folder at fault and why (another user's,
// written by others, or the
//      system's reason it could not be examined).
bool IsOnlyTheUsersPath(const std::string& path, std::string& reason);

// Whether the program may run code read from path: IsOnlyTheUsersPath, and its file system allows
// programs to run (a file system mounted so that none may is not run from, whatever a copy would allow).
// Out: reason - when not, why.
bool IsOnlyTheUsersCode(const std::string& path, std::string& reason);

} // namespace Platform
