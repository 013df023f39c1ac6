#pragma once

#include <string>

// True for a file name that stays in the folder it is joined to: not empty, not "." or "..", and without
// a path separator or a NUL character. Names read from files (tree files name meshes and blobs) must pass
// before they are joined to a folder.
bool IsPlainFileName(const std::string& name);
