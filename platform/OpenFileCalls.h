#pragma once

#include <cstddef>
#include <string>

// System calls on an open file, by its descriptor: its advisory lock, whether it is still the file at a
// path, and cutting it to a length; and whether a file at a path is locked by another.
namespace Platform
{

enum class FileLockResult
{
    kLocked,        // this open file now holds the exclusive lock
    kHeldElsewhere, // another open file (another process, or another window of this one) holds it
    kUnsupported    // the file system keeps no such locks: the file is used without one
};

// Takes the exclusive advisory lock of the open file descriptor fd without waiting. The lock belongs to the
// open file: closing it releases the lock, and so does the system when the process ends in any way. Other
// programs are not kept out (the lock is advisory); two copies of this program that both ask for it are.
// The descriptor is also marked to be closed when the process starts another program, so that no child
// keeps the lock alive.
FileLockResult TryLockFileExclusive(int fd);

// Whether the file at path is locked by another open file (another copy of the program with it open as its
// project): the file is opened read-only and asked for a shared lock without waiting, then closed. False
// when the file is missing, cannot be opened or its file system keeps no locks.
bool IsFileLockedElsewhere(const std::string& path);

// Empty while the file open as fd is the file at path (same device and inode). Otherwise why not: "the file
// was deleted, or its folder removed, while the project was open"; "the file or its folder was moved while
// the project was open: the project file is now at <path>" when the system names where the open file is
// now; "the file was moved or deleted while the project was open" when it is still somewhere but cannot be
// found; or "another file was put in its place while the project was open". Empty too when fd cannot be
// looked at.
std::string DescribeFileNotAtPath(int fd, const std::string& path);

// What changes whenever a file is written: its size and the times of its last change, with its identity.
struct FileStamp
{
    unsigned long long device = 0, inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0, modifiedNanoseconds = 0;
    long long changedSeconds = 0, changedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the open file fd. False when it cannot be looked at.
bool GetFileStamp(int fd, FileStamp& stamp);

// Reads up to size bytes of the open file fd at offset into buffer, leaving the file's position alone.
// Answers the bytes read (0 at the end of the file), or -1 when the system refuses.
long long ReadOpenFileAt(int fd, long long offset, void* buffer, std::size_t size);

// Writes size bytes from buffer into the open file fd at offset, leaving the file's position alone; a write
// the system takes in parts is carried on. False (errno set) when the system refuses part of it.
bool WriteOpenFileAt(int fd, long long offset, const void* buffer, std::size_t size);

// Cuts (or extends with zero bytes) the open file to length bytes. False when the system refuses.
bool TruncateOpenFile(int fd, long length);

} // namespace Platform
