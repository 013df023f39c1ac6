#pragma once

#include <cstdio>
#include <string>

// Temporary files beside a target file, for writes that replace the target as a whole. The file has no
// name while it is written where the file system allows it, so that a process killed in the middle leaves
// nothing behind; it gets a name ("target.tmpN", the first free N) only to be renamed over the target.

// Creates the temporary file for path, opened for writing ("wb") or, with readable, for reading and
// writing ("w+b"): unnamed when unnamed is set and the file system can make one (named stays empty), else
// a new file "path.tmpN" that did not exist before (named is that name).
// Out: error - why no file could be made. Returns null then.
std::FILE* CreateTemporaryBeside(const std::string& path, bool unnamed, bool readable, std::string& named,
                                 std::string& error);

// Gives the unnamed file open as fd the first free name "path.tmpN". Out: named - that name (empty on
// failure). Returns false when it cannot be named.
bool NameUnnamedFile(int fd, const std::string& path, std::string& named);
