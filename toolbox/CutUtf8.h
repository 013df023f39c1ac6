#pragma once

#include <cstddef>
#include <string>

// The longest start of text that takes at most maxBytes bytes and does not end inside a UTF-8 character:
// a cut that would fall between a lead byte and its continuation bytes moves back to the lead byte.
// Text of at most maxBytes comes back whole.
std::string CutUtf8(const std::string& text, std::size_t maxBytes);
