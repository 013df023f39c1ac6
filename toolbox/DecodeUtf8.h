#pragma once

#include <string>
#include <string_view>

// The replacement mark that stands for a character that cannot be read or drawn.
constexpr char32_t kReplacementCharacter = 0xFFFD;

// The characters of UTF-8 text, in order. A byte that starts no valid sequence (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate or a code past U+10FFFF) gives one
// kReplacementCharacter and reading goes on with the next byte, so that no character is silently lost.
std::u32string DecodeUtf8(std::string_view text);
