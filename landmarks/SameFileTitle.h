#pragma once

#include <string>

// True when two paths have the same file title: the file name without folder and extension, compared
// without regard to ASCII case. Both '/' and '\' separate folders; a drive prefix ("C:") is dropped.
// So ".../Skull.ply" and "skull.stl" have the same title.
bool SameFileTitle(const std::string& a, const std::string& b);
