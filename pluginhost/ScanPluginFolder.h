#pragma once

#include "platform/UserAccounts.h"

#include <string>
#include <vector>

// One entry of the plug-in folder that names a plug-in ("*.so", not hidden): the file to load, or why
// it is not loaded.
struct SPluginFolderEntry
{
    std::string path;    // the folder + the entry's name
    std::string name;    // the entry's name, as the file label
    std::string refusal; // empty when the entry is to be loaded; else why not, in one sentence
};

// Lists the entries of the plug-in folder that name a plug-in, by name. An entry is refused, with its
// reason, when the folder is not the user's and root's alone (Platform::IsOnlyTheUsersFolder: no one else
// may add an entry, sticky bit or not), when it is a link that leads nowhere (as to a share not mounted),
// a folder, or anything but a regular file. Whether a file may run (its owner and writers, a link's owner
// included, and its mount) is the load's rule (CPrivateLibraryCopy: Platform::IsOnlyTheUsersCode).
// A folder that is not there gives no entries; one that cannot be read gives one entry, path the folder,
// with the system's reason.
std::vector<SPluginFolderEntry>
ScanPluginFolder(const std::string& folder,
                 const Platform::CUserAccounts& accounts = Platform::CUserAccounts::System());
