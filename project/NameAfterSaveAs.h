#pragma once

#include <string>

// The name a project carries once Save As made newPath its file: a name that is the file title of
// oldPath (ignoring case), as File New names a project, follows the file and becomes newPath's title; a
// name the user gave it otherwise stays.
std::string NameAfterSaveAs(const std::string& name, const std::string& oldPath, const std::string& newPath);
