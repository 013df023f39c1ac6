#pragma once

#include <string>

// True when two paths name the same specimen: the file name without folder and without a known mesh or
// landmark extension (".ply", ".stl", ".obj", ".corr", ".dta", ".nts", ".pts"; ".ply.corr" as a whole),
// compared without regard to ASCII case. Both '/' and '\' separate folders; a drive prefix ("C:") is
// dropped. Any other dot belongs to the name, so "AMNH.1001" and "AMNH.1002" are two specimens, while
// ".../Skull.ply" and "skull.stl" are one.
bool SameFileTitle(const std::string& a, const std::string& b);
