#pragma once

#include <string>
#include <string_view>

// The key of a path's file title: the file name without folder, without a drive prefix and without a
// known mesh or landmark extension (as SameFileTitle describes), in lower case. Two paths name the same
// specimen exactly when their keys are equal, so names can be grouped or looked up by it.
std::string FileTitleKey(const std::string& path);

// True when extension (dot included, any letter case) is that of a specimen's mesh or point file:
// ".ply", ".stl", ".obj", ".dta", ".nts" or ".pts".
bool IsSpecimenFileExtension(std::string_view extension);
