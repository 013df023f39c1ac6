#pragma once

#include <string>
#include <string_view>

// The text as valid UTF-8: every byte that starts no valid sequence becomes the replacement mark U+FFFD
// (as DecodeUtf8 reads it), so that text from outside (a plug-in's name or message) is shown with marks
// where it cannot be read instead of not at all. Valid text comes back unchanged.
std::string ValidUtf8(std::string_view text);

// True when every byte of text belongs to a valid UTF-8 sequence (as DecodeUtf8 reads it).
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 bytes of the character c (at most U+10FFFF) to text.
void AppendUtf8(char32_t c, std::string& text);
