#pragma once

#include <string>

// The project files this program has open. Nothing the program writes may replace one of them, nor a
// project another copy of the program has open: that project would go on writing into the replaced file,
// which no longer has a name, and every later save would be lost. Every place that writes a file a user
// named asks CheckNotOpenProject first.

// Records that owner (a project database) has path open as its project file, replacing what owner had
// recorded; an empty path forgets owner. Safe from any thread.
void SetOpenProjectFile(const void* owner, const std::string& path);

// The open project file that path resolves to: the same file through another spelling, a symbolic link
// or a hard link (same device and inode where the file exists, else the same absolute path with links
// resolved). Empty when path is no open project file.
std::string FindOpenProjectFile(const std::string& path);

// Empty when path may be written; otherwise the message that refuses it: path is a project this program
// has open, or a file another copy of the program holds locked as its open project.
std::string CheckNotOpenProject(const std::string& path);
