#pragma once

#include <string>

// The largest "Ticks per year" the tree processor accepts: steps per million years of branch length.
constexpr float kMaxTicksPerYear = 100.0f;

// Reads the tree processor's "Ticks per year" text: the whole text (surrounding blanks aside) must be a
// number from 0 to kMaxTicksPerYear; an empty text reads as 0 (two steps per edge).
// Out: ticks - the value when the answer is true; error - one sentence when it is false.
bool ParseTicksPerYear(const std::string& text, float& ticks, std::string& error);
