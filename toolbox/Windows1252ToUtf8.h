#pragma once

#include <string>
#include <string_view>

// Text in Windows-1252 (the "ANSI" text that spreadsheets and editors on Windows save in Western Europe
// and the Americas) as UTF-8: bytes below 0x80 stay, 0x80..0x9F become the characters Windows gives them
// (the euro sign, typographic quotes, dashes, ...), 0xA0..0xFF the Latin-1 characters of the same code.
// The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the replacement mark
// U+FFFD.
std::string Windows1252ToUtf8(std::string_view text);

// text as it is when it is valid UTF-8 (IsValidUtf8), else read as Windows-1252 (Windows1252ToUtf8).
// Out: converted - true when the text was read as Windows-1252.
std::string Utf8OrWindows1252(std::string_view text, bool& converted);
