#pragma once

#include <string>
#include <vector>

// Folders of this user's own for the program's working files and private library copies. Each is new,
// made with mode 0700, and named "Tessorel-<purpose>-<machine>-<pid>-<start>-XXXXXX" after the process
// that made it (its machine and process namespace, id and start time), so that a later start on the same
// machine can tell whether that program still runs and remove the folder when it does not: a program that
// is killed removes nothing itself. Every call answers the system's reason instead of throwing; none ends
// the program.
namespace Platform
{

// What a folder is for: Working - files the program writes and reads, or hands to another program;
// Program - code the program loads, so its file system must allow programs to run.
enum class PrivateUse
{
    Working,
    Program
};

// The <machine> word of this process's private folders: 16 hexadecimal digits, 8 that tell this machine
// from others that share the folders (a home folder on a network), then 8 that tell its process namespace
// (a container's) from the machine's others.
std::string GetPrivateFolderMachine();

// The user's cache folder of this program: $XDG_CACHE_HOME/Tessorel, else $HOME/.cache/Tessorel; "" when
// neither variable is set. Not made here.
std::string GetCacheFolder();

// The places a private folder is made in, in the order they are tried, without repeats: for Working
// $TMPDIR (when set and not empty), /tmp, then the cache folder; for Program the cache folder first (a
// temporary folder is often mounted so that no program may run from it), then $TMPDIR and /tmp.
std::vector<std::string> GetPrivateFolderPlaces(PrivateUse use);

// Makes a new private folder in place; the cache folder (and its parents) is made, mode 0700 whatever the
// umask, when it is missing. A place is used only where no one but the user and the system can change it
// (Platform::IsOnlyTheUsersPath): one that fails is passed over with that rule's reason. purpose: one word
// of the folder's name, "Plugin", "Average" or "Open" (the clean-up knows no other; any other fails).
// Returns the folder's path (no trailing '/'); "" on failure, with error = place + ": " + the reason.
std::string MakePrivateFolderIn(const std::string& place, const std::string& purpose, std::string& error);

// Makes a new private folder in the first place for use where one can be made.
// Returns its path; "" when none could be made, with error naming every place tried and its reason,
// separated by "; ".
std::string MakePrivateFolder(PrivateUse use, const std::string& purpose, std::string& error);

// Removes the private folders, in every place of either use, that this machine made and whose program is
// known to be gone: made in this process namespace by a process of which none of that id and start runs,
// or in another namespace of which no process is left, where this start sees every process of the machine
// (it runs in the machine's first namespace, and /proc hides no process from it; in a container it cannot
// tell, and leaves them). A process this user may not examine (another user's, or one marked non-dumpable)
// counts as a process of every nested namespace with its id: a folder of that id is left. Only folders of
// the exact name, this user's own with mode 0700, are touched, never a link.
// Returns the number removed.
int RemoveAbandonedPrivateFolders();

} // namespace Platform
