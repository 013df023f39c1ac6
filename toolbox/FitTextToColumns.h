#pragma once

#include <string>

// Fitting overlay text of a fixed-advance font into a width of `columns` characters (UTF-8 characters are
// counted once each; "\r\n" and "\n" end lines, and the lines come back ended by "\r\n", which starts
// the next line of DrawBitmapText at the left again; a tab becomes the four spaces DrawBitmapText moves by).

// Each line that is longer than columns is shortened so that it says so: cut after its last whole word that
// leaves room for "...", or mid-word when no word boundary lies in its second half, then "..." appended.
// Lines that fit come back as they are. Columns below 4 leave only "..." (or nothing for 0 or less).
std::string ShortenToColumns(const std::string& text, int columns);

// Each line that is longer than columns is broken at spaces into lines of at most columns characters; a
// single word longer than columns is shortened as ShortenToColumns does. Nothing of a line that fits
// changes. Columns below 4 shorten every line as ShortenToColumns does.
std::string WrapToColumns(const std::string& text, int columns);

// WrapToColumns kept to at most rows lines: when the wrapped text needs more, its first rows - 1 lines and
// then "... and N more" ("... N more" where that does not fit), N the lines of the text (before wrapping;
// empty ones not counted) that are not shown whole. Empty lines at the end are dropped before cutting.
// Rows of 0 or less give "".
std::string WrapToRows(const std::string& text, int columns, int rows);
