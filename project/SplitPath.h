#pragma once

#include <string>

// Splits a path into its folder (with the trailing separator, empty when there is none), its file title
// (the name without extension) and its extension (from the last dot of the name, dot included; empty when
// the name has no dot). Both '/' and '\' separate folders, so that names stored on other systems split too.
void SplitPath(const std::string& path, std::string& folder, std::string& title, std::string& extension);

// The file title of path (SplitPath).
std::string GetFileTitle(const std::string& path);
// The extension of path, dot included (SplitPath).
std::string GetFileExtension(const std::string& path);
