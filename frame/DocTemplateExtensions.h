#pragma once

#include <string>

// Helpers for document templates that list their extensions as ".ply;.stl;.obj".

// True when the extension of `path` (its text from the last '.') equals one entry of `extensionList`,
// ignoring case. Each ';'-separated entry is cut to its text from its last '.'. A path without '.' and an
// empty list match nothing.
bool MatchesExtensionList(const std::string& path, const std::string& extensionList);

// The file-dialog pattern of an extension list: every entry with a leading '*', ".ply;.stl;.obj" giving
// "*.ply;*.stl;*.obj".
std::string FilterFromExtensionList(const std::string& extensionList);
