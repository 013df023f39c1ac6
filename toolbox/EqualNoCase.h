#pragma once

#include <string>
#include <string_view>

// Compares two texts character by character after tolower.
// Returns true when both end together with all characters equal; false at the first difference or when
// one text is a proper prefix of the other.
bool EqualNoCase(std::string_view a, std::string_view b);

// text with every character passed through tolower: the key under which EqualNoCase texts meet.
std::string ToLowerCase(std::string_view text);
