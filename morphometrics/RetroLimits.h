#pragma once

#include <array>
#include <cstdint>
#include <string>

// The limits of the Motani variables I, J, K (degrees) and A, B (percent), ten integers in the order
// minimum I, maximum I, minimum J, ... maximum B, as the simplex search takes them.

// What each variable's limits may span.
struct CRetroLimitRange
{
    char letter;
    int lowest;
    int highest;
};
constexpr std::array<CRetroLimitRange, 5> kRetroLimitRanges = {
    {{'I', -180, 180}, {'J', -180, 180}, {'K', -180, 180}, {'A', 100, 300}, {'B', 100, 300}}};

// Reads ten typed limits (surrounding blanks allowed).
// Out: limits - all ten on success; unchanged on failure.
// Returns false with one sentence in error for the first text that is not a whole number within its
// variable's range, or the first variable whose minimum is above its maximum.
bool ParseRetroLimits(const std::array<std::string, 10>& texts, std::array<std::int32_t, 10>& limits,
                      std::string& error);

// The variables whose minimum equals their maximum, so that a search cannot move them, with their values:
// "K (0), A (121) and B (100)"; empty when none is held.
std::string DescribeHeldRetroVariables(const std::array<std::int32_t, 10>& limits);

// The variables among K, A and B (those a user most often knows: the turn about the midline normal and the
// stretches) that the limits leave free (minimum below maximum), as a choice: "K, A or B", "A"; empty
// when all three are held.
std::string DescribeFreeRetroStretchVariables(const std::array<std::int32_t, 10>& limits);

// The variables whose found value lies at one of their limits (min below max) that the user could widen, so
// that the best value may lie beyond: "A (150) and B (150)"; empty when none. An angle free over 180 degrees
// or more (half a turn gives the same stretch) and a stretch at 100% (none at all) are not counted; a
// stretch at 300%, the most the search may try, is.
// values: I, J, K, A, B as the search found them.
std::string DescribeRetroVariablesAtLimits(const std::array<std::int32_t, 10>& limits,
                                           const std::array<float, 5>& values);
