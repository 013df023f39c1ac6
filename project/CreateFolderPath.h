#pragma once

#include <string>

// Creates the folders of a path: for every separator '/' after the first character, the folder named by
// the path up to it (existing folders are left alone, failures are ignored); the whole path too unless it
// ends with a file name.
// In:  path; endsWithFileName - the last part of path is a file, not a folder.
// Returns whether the folder that should hold the file (or the folder path itself) exists afterwards.
bool CreateFolderPath(const std::string& path, bool endsWithFileName);
