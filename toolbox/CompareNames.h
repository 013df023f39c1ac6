#pragma once

#include <string_view>

// Compares two names in the order a person lists them: runs of decimal digits by their value, so that
// "skull 2" comes before "skull 10", and everything else byte by byte without regard to the case of ASCII
// letters ("bunnyc" before "Model1"; other UTF-8 text in code point order). Names that differ only in
// letter case or in how a number is written ("07", "7") are ordered by their bytes. Answers a negative number
// when a comes first, 0 when the names are the same, a positive number when b comes first.
int CompareNames(std::string_view a, std::string_view b);
