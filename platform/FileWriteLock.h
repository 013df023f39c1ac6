#pragma once

#include <string>

namespace Platform
{

// Who holds the write lock of a file (OpenLockedForWriting).
struct CLockHolder
{
    bool held = false;        // another open of the file holds the lock now
    bool thisProcess = false; // the holder is this program (another window of it)
    int processId = 0;        // the holding process where the system names it, else 0
    std::string program;      // that process's program name where the system names it
};

// Opens path for reading and writing (created when missing, never truncated by the open) and takes an
// advisory lock on it that no other open of the file can take while this one holds it, in this program or
// another on the same machine. The system drops the lock when its holder ends, however it ends (kill -9
// too), so a lock never outlives the program that took it. The lock is taken on the file that path names
// when it is taken: a file renamed or removed meanwhile is let go and path opened again.
// In:  path - the file.
// Out: holder - who holds the lock when the answer is -1 for that reason (holder.held); reason - the
//      errno of any other failure (0 when the lock was held).
// Returns the descriptor (close it with CloseLockedFile), or -1. Where the file system keeps no locks the
// file is opened without one.
int OpenLockedForWriting(const std::string& path, CLockHolder& holder, int& reason);

// Who holds the write lock of the file at path now; nothing held when there is no such file.
CLockHolder FindLockHolder(const std::string& path);

// Releases the lock of a descriptor OpenLockedForWriting answered, and closes it. Nothing for -1.
void CloseLockedFile(int descriptor);

// "another window of this program", "another program on this machine (Tessorel, process 1234)" or
// "another program on this machine".
std::string DescribeLockHolder(const CLockHolder& holder);

} // namespace Platform
