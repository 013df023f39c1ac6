#pragma once

#include <string>

// Shows text in the first field of the program's main frame status bar: the last word of a piece of work
// started from a tree window or dialog. Nothing when there is no main frame or status bar. UI thread only.
void ShowStatusWord(const std::string& text);

// The text of that field ("" without a status bar).
std::string GetStatusWord();
